#pragma once
// The scenes of the build: scenes/build.json gives the build order, and each scene is a file
// scenes/NAME.json (prefabs under scenes/prefabs/). Extra scene folders (fixture scenes of
// tests) are searched by name before scenes/.

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/scene_file.h"
#include "platform/engine/engine.h"

namespace engine {

class SceneCatalog : public SceneProvider {
 public:
  /// Reads ROOT/scenes/build.json. On failure returns nullptr and sets `error` (file, line,
  /// column and what is wrong).
  static std::unique_ptr<SceneCatalog> open(const std::filesystem::path& root,
                                            std::vector<std::filesystem::path> extraSceneDirs,
                                            std::string& error);

  std::optional<std::string> nameAt(int buildIndex) const override;
  int indexOf(const std::string& name) const override;
  std::unique_ptr<Scene> build(const std::string& name, std::string& error) override;
  std::unique_ptr<SceneBuild> beginBuild(const std::string& name, std::string& error) override;

  const std::vector<std::string>& buildOrder() const { return buildOrder_; }
  /// The file of a scene name, searching the extra folders first; nullopt when none exists.
  std::optional<std::filesystem::path> fileOf(const std::string& name) const;

 private:
  SceneCatalog() = default;
  /// `fileOf`, with the error line for a name that has no file.
  std::optional<std::filesystem::path> sceneFileFor(const std::string& name,
                                                    std::string& error) const;
  SceneFileOptions optionsFor(const std::string& name) const;
  std::filesystem::path root_;
  std::vector<std::filesystem::path> extraSceneDirs_;
  std::vector<std::string> buildOrder_;
};

/// Validates every scene of the build (or just `files` when given), writing each error on a
/// line of its own to `out`. Returns the number of invalid files; never throws.
int checkScenes(const std::filesystem::path& root, const std::vector<std::filesystem::path>& files,
                std::ostream& out);

}  // namespace engine
