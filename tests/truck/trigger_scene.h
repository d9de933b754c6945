#pragma once
// A tiny scene for the mission triggers: objects made by name, stored keys, and every
// analytics event together with what the game looked like at the moment it was sent, so a
// test can pin down the order of a success or failure (time scale, panel, unlock, sound).

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics.h"
#include "platform/services/services.h"

namespace trigger_test {

struct SentEvent {
  std::string name;
  /// What `TriggerScene::probe` returned when the event was sent.
  std::string state;
  friend bool operator==(const SentEvent&, const SentEvent&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const SentEvent& e) {
  return os << e.name << " [" << e.state << "]";
}

/// Calls back when its object is shown: put on a panel, it tells when the panel came.
class ShownProbe : public engine::Component {
 public:
  std::function<void()> shown;
  void onEnable() override {
    if (shown) shown();
  }
};

/// Derive a scene of its own from this, and a gtest fixture from both; table cases make a
/// fresh scene each.
struct TriggerScene {
  TriggerScene() : log(engine.log()) {
    auto& services = engine.system<engine::Services>();
    services.setAnalytics(std::make_unique<engine::RecordingAnalytics>());
    services.addEventListener([this](const std::string& name) {
      events.push_back({name, probe ? probe() : ""});
    });
  }

  engine::GameObject& object(std::string name, engine::GameObject* parent = nullptr,
                             std::string tag = "Untagged", bool active = true) {
    engine::ObjectDef def{.name = std::move(name), .tag = std::move(tag), .active = active};
    if (parent) return parent->addChild(std::move(def));
    return (scene ? *scene : engine.scene()).createObject(std::move(def));
  }
  /// A trigger volume whose collider the reports hand over.
  engine::BoxCollider& volume(std::string name, std::string tag,
                              engine::GameObject* parent = nullptr) {
    auto& box = object(std::move(name), parent, std::move(tag)).addComponent<engine::BoxCollider>();
    box.isTrigger = true;
    return box;
  }

  /// Notes "shown NAME" with the probe's state in `events` whenever `panel` is shown.
  void watch(engine::GameObject& panel) {
    panel.addComponent<ShownProbe>().shown = [this, &panel] {
      events.push_back({"shown " + panel.name(), probe ? probe() : ""});
    };
  }

  void set(const std::string& key, int32_t value) { engine.settings().setInt(key, value); }
  int32_t get(const std::string& key) { return engine.settings().getInt(key); }
  float timeScale() const { return engine.time().timeScale(); }

  /// Starts the scene: creation steps run now, start-ups in the first frame. Objects made
  /// afterwards join the running scene.
  void start() { engine.runScene(std::move(scene)); }
  void frame() { engine.step(kFrame); }
  /// Runs frames for `seconds` of real time.
  void run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i)
      frame();
  }
  /// The analytics events sent, without the panels shown.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (auto& e : events)
      if (e.name.rfind("shown ", 0) != 0) out.push_back(e.name);
    return out;
  }

  static constexpr double kFrame = 1.0 / 60;

  engine::Engine engine;
  engine::LogCapture log;
  std::unique_ptr<engine::Scene> scene = std::make_unique<engine::Scene>("Test");
  std::function<std::string()> probe;
  /// Analytics events and watched panels shown, in order.
  std::vector<SentEvent> events;
};

inline std::string onOff(bool b) {
  return b ? "on" : "off";
}

}  // namespace trigger_test
