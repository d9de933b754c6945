#pragma once
// The file a recorded game goes to, kept readable while the game grows: each write replaces
// the whole file at once, so a kill at any moment leaves the text of the last write complete.
//
// The temporary it writes first sits in the target's folder under a short name of its own
// (not the target's name plus a suffix), so any name the file system takes for the target
// works. Opening checks the target before the game starts: the folder must exist and take
// files, and the target must not be a folder or a device.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class RecordingFile {
 public:
  /// Checks that `target` can be written and makes the temporary there; nullptr with
  /// `problem` set (one line naming the target and why) when it can't.
  static std::unique_ptr<RecordingFile> open(const std::filesystem::path& target,
                                             std::string& problem);
  /// Removes the temporary if no write has taken its place (the game never started).
  ~RecordingFile();
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  /// Makes `text` the target's whole content; with `durable` it also lasts a power cut.
  /// "" or one line naming the target and what went wrong (the last text written stays).
  std::string write(std::string_view text, bool durable);

  const std::filesystem::path& target() const { return target_; }

 private:
  RecordingFile(std::filesystem::path target, std::filesystem::path temporary, int fd);

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int fd_ = -1;  // the temporary, while one exists that no rename has consumed
};

}  // namespace engine
