// Feeds arbitrary bytes to the scene loader as a scene file. Whatever the input, loading must
// end in either a scene or at least one error line, never both, and never a crash, a leak or
// undefined behaviour.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/data/scene_file.h"

namespace {

const engine::SceneFileOptions& options() {
  static const engine::SceneFileOptions o = [] {
    engine::SceneFileOptions made;
    made.root = RC_SOURCE_DIR;
    made.prefabDirs = {std::filesystem::path(RC_SOURCE_DIR) / "tests/data/fixtures/scenes/prefabs",
                       std::filesystem::path(RC_SOURCE_DIR) / "scenes/prefabs"};
    made.sceneName = "Fuzz";
    return made;
  }();
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  engine::SceneFileResult result = engine::loadSceneText(text, "fuzz.json", options());
  if ((result.scene == nullptr) == result.errors.empty()) std::abort();
  for (const std::string& line : result.errors)
    if (line.empty() || line.find('\n') != std::string::npos) std::abort();  // one line each
  return 0;
}
