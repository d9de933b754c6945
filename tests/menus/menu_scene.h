#pragma once
// A small running scene for the menu components: objects made by name, a log capture, the
// events sent, the addresses opened and the scenes asked for, with the services set up as a
// headless game sets them up.

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/engine/engine.h"
#include "platform/services/services.h"

namespace menu_test {

/// Builds an empty scene for every name asked for, and remembers the names: a test sees
/// which scene a component loads without any scene files.
class RecordingScenes : public engine::SceneProvider {
 public:
  explicit RecordingScenes(std::vector<std::string>* asked) : asked_(asked) {}
  std::optional<std::string> nameAt(int buildIndex) const override {
    if (buildIndex < 0) return std::nullopt;
    return "Build" + std::to_string(buildIndex);
  }
  int indexOf(const std::string&) const override { return -1; }
  std::unique_ptr<engine::Scene> build(const std::string& name, std::string&) override {
    asked_->push_back(name);
    return std::make_unique<engine::Scene>(name);
  }

 private:
  std::vector<std::string>* asked_;
};

struct MenuScene {
  /// `configFile` is what the game reads as config/game.json ("" for none).
  explicit MenuScene(const std::string& configFile = "") : log(engine.log()) {
    services = &engine::installServices(
        engine, {.headless = true, .configFile = configFile, .openOut = &opened});
    services->addEventListener([this](const std::string& e) { events.push_back(e); });
    engine.setSceneProvider(std::make_unique<RecordingScenes>(&scenesLoaded));
    scene = std::make_unique<engine::Scene>("Menu");
  }

  engine::GameObject& object(std::string name, engine::GameObject* parent = nullptr,
                             bool active = true) {
    engine::ObjectDef def{.name = std::move(name), .active = active};
    if (parent) return parent->addChild(std::move(def));
    return (scene ? *scene : engine.scene()).createObject(std::move(def));
  }
  /// Starts the scene built so far: creation steps run now.
  void run() { engine.runScene(std::move(scene)); }
  void frames(int n = 1) {
    for (int i = 0; i < n; ++i)
      engine.step(1.0 / 60);
  }
  int32_t setting(const char* key) { return engine.settings().getInt(key); }
  void set(const char* key, int32_t value) { engine.settings().setInt(key, value); }

  engine::Engine engine;
  engine::Services* services = nullptr;
  std::ostringstream opened;
  std::vector<std::string> events;
  std::vector<std::string> scenesLoaded;
  engine::LogCapture log;
  std::unique_ptr<engine::Scene> scene;
};

}  // namespace menu_test
