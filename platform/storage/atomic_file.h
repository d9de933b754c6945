#pragma once
// Replacing a small file so that a crash or power cut leaves either the old file or the new
// one, never a torn mix: the text goes to a temporary file beside it, is synced, and is then
// renamed over the old one (and the folder synced, so that the rename itself lasts).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Writes `contents` as `file`, making its folder when missing. Returns "" or one line naming
/// the file and what went wrong; on failure the old file is untouched.
std::string writeFileAtomically(const std::filesystem::path& file, std::string_view contents);

/// The step both share: writes `contents` to `temporary` (made or emptied), then renames it
/// over `file`. With `durable` the data and the rename are synced, so they last a power cut;
/// without, a killed process still loses nothing the kernel holds. Returns "" or one line
/// naming `file` and what went wrong; on failure `temporary` is gone and `file` untouched.
std::string replaceThroughTemporary(const std::filesystem::path& file,
                                    const std::filesystem::path& temporary,
                                    std::string_view contents, bool durable);

/// Removes the temporaries that writes of `file` by processes that no longer run left behind
/// (killed mid-write); those of a copy still running are its own and stay. Returns the
/// removed ones.
std::vector<std::filesystem::path> removeStaleTemporaries(const std::filesystem::path& file);

}  // namespace engine
