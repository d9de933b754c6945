#pragma once
// The one way the game opens a file that its data names (a scene, a prefab, a mesh, a
// material, a sound): a regular file, not too large for its kind and, where the data must
// stay in a folder, inside it once links are resolved. A FIFO, a device or a folder is
// refused before it is opened, so that nothing blocks and nothing reads without end.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

/// What a kind of file may be: its name in error lines ("a mesh") and its largest size.
struct GameFileKind {
  const char* name;
  uintmax_t maxBytes;
};

inline constexpr GameFileKind kSceneFile{"a scene file", 64u << 20};
inline constexpr GameFileKind kMeshFile{"a mesh", 512u << 20};
inline constexpr GameFileKind kMaterialFile{"a material library", 4u << 20};
inline constexpr GameFileKind kSoundFile{"a sound", 512u << 20};

/// A game file open for reading; closed with the object.
class GameFile {
 public:
  /// Opens `file` of `kind`; when `folder` is not empty the file must lie inside it after
  /// links are resolved. On failure returns nullopt and sets `why` to what an error line says
  /// after the file's name ("is not a regular file (a FIFO)").
  static std::optional<GameFile> open(const std::filesystem::path& file,
                                      const std::filesystem::path& folder, GameFileKind kind,
                                      std::string& why);

  GameFile(GameFile&& other) noexcept;
  GameFile& operator=(GameFile&& other) noexcept;
  GameFile(const GameFile&) = delete;
  GameFile& operator=(const GameFile&) = delete;
  ~GameFile();

  /// The size when it was opened.
  uintmax_t size() const { return size_; }

  /// Reads up to `count` bytes at `offset` into `out`; how many were read (0 at the end or on
  /// a failed read).
  size_t readAt(uintmax_t offset, char* out, size_t count) const;

  /// Reads the whole file into `out`, within the kind's limit even if it grew since opening.
  bool readAll(std::string& out, std::string& why) const;

 private:
  GameFile(int fd, uintmax_t size, GameFileKind kind) : fd_(fd), size_(size), kind_(kind) {}
  int fd_ = -1;
  uintmax_t size_ = 0;
  GameFileKind kind_;
};

/// Opens and reads the whole of a game file: GameFile::open, then readAll.
bool readGameFile(const std::filesystem::path& file, const std::filesystem::path& folder,
                  GameFileKind kind, std::string& out, std::string& why);

}  // namespace engine
