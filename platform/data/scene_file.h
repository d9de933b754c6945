#pragma once
// Scene and prefab files (docs/scene-format.md) -> a Scene that is ready to run.
//
// Everything is checked before anything is made: the JSON itself, every object, every
// component kind and field, every value against the type its field declares, every reference
// and operation call against the objects and kinds it names, every prefab and every asset.
// Each problem is one line
//
//   FILE:LINE:COLUMN: /Object/Path#Kind field KEY: what is wrong
//
// (the path and field part only where they apply), and when there is any, no scene is made.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/scene.h"

namespace engine {

struct SceneFileOptions {
  /// The game's folder: asset paths are checked under ROOT/assets/, and file names in error
  /// lines are shown relative to it when the file lies inside.
  std::filesystem::path root = ".";
  /// Folders searched in order for a prefab "NAME" as NAME.json.
  std::vector<std::filesystem::path> prefabDirs;
  /// The name the scene gets; the file's stem when empty.
  std::string sceneName;
  int buildIndex = -1;
};

struct SceneFileResult {
  /// The built scene (not running yet); nullptr when there is any error.
  std::unique_ptr<Scene> scene;
  /// Error lines, in file and position order.
  std::vector<std::string> errors;
};

/// Reads, checks and builds the scene in `file`.
SceneFileResult loadSceneFile(const std::filesystem::path& file, const SceneFileOptions& options);
/// The same for a scene held in memory; `fileName` is what error lines call it.
SceneFileResult loadSceneText(std::string_view text, const std::string& fileName,
                              const SceneFileOptions& options);

/// A scene file read and checked at once, as `loadSceneFile` does, then built a piece at a time
/// (for a load in the background that must not hold up a frame).
class SceneFileBuild {
 public:
  /// Reads and checks `file`; nullptr, with the error lines in `errors`, when it has any.
  static std::unique_ptr<SceneFileBuild> start(const std::filesystem::path& file,
                                               const SceneFileOptions& options,
                                               std::vector<std::string>& errors);
  ~SceneFileBuild();
  SceneFileBuild(const SceneFileBuild&) = delete;
  SceneFileBuild& operator=(const SceneFileBuild&) = delete;

  /// Makes about `budget` more objects and fields; true once the scene is all built.
  bool advance(size_t budget);
  /// The share of objects and fields made, 0 to 1.
  float progress() const;
  /// The built scene, once `advance` has returned true.
  std::unique_ptr<Scene> finish();

 private:
  struct Parts;
  explicit SceneFileBuild(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
};

/// Checks a scene file as `loadSceneFile` does, without building it; returns the error lines.
std::vector<std::string> checkSceneFile(const std::filesystem::path& file,
                                        const SceneFileOptions& options);
/// Checks a prefab file on its own: the object it holds, its nested prefabs and references.
std::vector<std::string> checkPrefabFile(const std::filesystem::path& file,
                                         const SceneFileOptions& options);

}  // namespace engine
