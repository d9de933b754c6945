#pragma once
// A build of one scene made in code, for tests that run a tiny scene through the engine or a
// scenario: `fill` adds its objects each time the scene is loaded.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/core/scene.h"
#include "platform/engine/engine.h"

namespace test_support {

class OneScene : public engine::SceneProvider {
 public:
  OneScene(std::string name, std::function<void(engine::Scene&)> fill)
      : name_(std::move(name)), fill_(std::move(fill)) {}

  std::optional<std::string> nameAt(int i) const override {
    return i == 0 ? std::optional<std::string>(name_) : std::nullopt;
  }
  int indexOf(const std::string& name) const override { return name == name_ ? 0 : -1; }
  std::unique_ptr<engine::Scene> build(const std::string& name, std::string& error) override {
    if (name != name_) {
      error = "no scene " + name;
      return nullptr;
    }
    auto scene = std::make_unique<engine::Scene>(name, 0);
    fill_(*scene);
    return scene;
  }

 private:
  std::string name_;
  std::function<void(engine::Scene&)> fill_;
};

}  // namespace test_support
