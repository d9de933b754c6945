/*
 * Builds a one-scene game in code, plays scenario text on it and hands the log back as a string.
 * The provider builds the scene anew for each load; a component in it turns each frame's input
 * into one log line, and the button reaches that same component through an operation registered by
 * name. A replay creates its own engine, so no setting or scene is carried over and two outputs
 * can be compared as text.
 */
#include "tests/support/replay_yard.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/core/registry.h"
#include "platform/core/settings.h"
#include "platform/engine/engine.h"
#include "platform/frontend/headless/scenario.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/layout.h"

namespace {

// Without a precision, to_chars writes the shortest text that reads back as the same float, so
// 0.1f gives "0.1" and equal values give equal lines. 32 characters hold any float in this form.
std::string shortest(float v) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  return std::string(text, end);
}

class YardReporter : public engine::Component {
 public:
  void onStart() override {
    engine().log().info("stored Coins " + std::to_string(engine().settings().getInt("Coins")));
  }
  void onFrame() override {
    const engine::Input& input = engine().system<engine::Input>();
    std::string line = "frame " + std::to_string(engine().time().frameCount()) +
                       " V=" + shortest(input.axis("Vertical")) +
                       " H=" + shortest(input.axis("Horizontal")) +
                       " run=" + shortest(input.axis("run"));
    static constexpr const char* kKeys[] = {"A",     "D",     "Up",     "Down", "Left",
                                            "Right", "Shift", "Escape", "Space"};
    for (const char* name : kKeys) {
      // The result is dereferenced unchecked, so a name added to kKeys must be one that
      // keyFromName knows.
      engine::Key k = *engine::keyFromName(name);
      if (input.keyDown(k)) line += std::string(" down:") + name;
      if (input.keyHeld(k)) line += std::string(" held:") + name;
    }
    engine().log().info(line);
  }
  void honk() { engine().log().info("honk"); }
};
// The button in buildYard calls this operation by its string, so the two spellings must stay the
// same.
RC_REGISTER_COMPONENT(YardReporter, [](auto& k) { k.operation("honk", &YardReporter::honk); });

class YardProvider : public engine::SceneProvider {
 public:
  std::optional<std::string> nameAt(int index) const override {
    return index == 0 ? std::optional<std::string>("Yard") : std::nullopt;
  }
  int indexOf(const std::string& name) const override { return name == "Yard" ? 0 : -1; }
  std::unique_ptr<engine::Scene> build(const std::string& name, std::string& error) override {
    if (name != "Yard") {
      error = "no scene " + name;
      return nullptr;
    }
    return testsupport::buildYard();
  }
};

}  // namespace

namespace testsupport {

std::unique_ptr<engine::Scene> buildYard() {
  auto scene = std::make_unique<engine::Scene>("Yard");
  auto& reporter = scene->createObject({.name = "Reporter"}).addComponent<YardReporter>();
  engine::GameObject& canvas = scene->createObject({.name = "Canvas"});
  canvas.addComponent<engine::Canvas>().referenceSize = {400, 300};
  engine::GameObject& horn = canvas.addChild({.name = "Horn"});
  auto& rect = horn.addComponent<engine::UiRect>();
  rect.anchor = {0, 0};
  rect.offset = {100, 100};
  rect.size = {80, 60};
  horn.addComponent<engine::Image>();
  horn.addComponent<engine::Button>().onClick = {engine::Call{&reporter, "honk", std::nullopt}};
  return scene;
}

void provideYard(engine::Engine& engine) {
  engine.setSceneProvider(std::make_unique<YardProvider>());
}

std::string replayInYard(const std::string& scenario, int& exitCode) {
  engine::Engine game;
  provideYard(game);
  std::ostringstream out;
  engine::scenario::Runner runner(game, out, 1.0 / 60);
  exitCode = runner.runText(scenario, "replay.scenario");
  return out.str();
}

// For the lines "load Yard", "frames 10" and "frames 5" the total is 1 + 10 + 5 = 16; other lines
// count nothing. Text after "frames " that doesn't start with a number makes stoi throw.
int framesOf(const std::string& recording) {
  std::istringstream lines(recording);
  int total = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("load ")) ++total;
    if (line.starts_with("frames ")) total += std::stoi(line.substr(7));
  }
  return total;
}

std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace testsupport
