// The on-screen hints promise only keys that work where they are shown: on the game's own
// scenes, every key a driving hint names keeps the truck going or turning while it is held,
// and every key the walking hint names keeps the animal walking or turning while it is held.
// Each named key is also one the default bindings put on the keyboard.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "characters/Human_Controller1.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/preferences/preferences.h"
#include "platform/ui/text.h"
#include "platform/vehicle/truck_driving.h"
#include "tests/support/gameplay_level.h"

namespace {

using engine::GameObject;
using engine::Key;

constexpr double kFrame = 1.0 / 60;

/// The keys a hint names, as the engine calls them: "arrow keys" stand for the four arrows;
/// a lone capital letter, or a key's own word ("Space", "Shift", "Enter", "Esc"), for itself.
std::vector<std::string> keysNamed(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text + ' ') {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  std::vector<std::string> keys;
  for (size_t i = 0; i < words.size(); ++i) {
    std::string lower = words[i];
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "arrow" && i + 1 < words.size() && words[i + 1] == "keys") {
      keys.insert(keys.end(), {"Up", "Down", "Left", "Right"});
      ++i;
    } else if (words[i] == "Esc") {
      keys.push_back("Escape");
    } else if ((words[i].size() == 1 && std::isupper(static_cast<unsigned char>(words[i][0]))) ||
               words[i] == "Space" || words[i] == "Shift" || words[i] == "Enter") {
      keys.push_back(words[i]);
    }
  }
  return keys;
}

/// Whether a default binding puts `key` (an engine key name) on the keyboard.
bool boundByDefault(const std::string& key) {
  for (const engine::Binding& b : engine::Preferences::defaultBindings())
    for (const std::string& name : b.keys)
      if (name == key || (key == "Shift" && name.ends_with(" Shift"))) return true;
  return false;
}

class KeyHints : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::useGameScenes(engine);
    engine.settings().setInt("LeveNo", 1);
  }
  void run(double seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds / kFrame)); ++i)
      engine.step(kFrame);
  }
  GameObject& at(const std::string& path) {
    GameObject* o = engine.scene().findPath(path);
    if (!o) throw std::runtime_error("nothing at " + path + " in " + engine.scene().name());
    return *o;
  }
  std::string hint(const std::string& path) {
    auto* text = at(path).getComponent<engine::Text>();
    if (!text) throw std::runtime_error("no text at " + path);
    EXPECT_TRUE(at(path).activeInHierarchy()) << path << " is not showing";
    return text->text;
  }
  engine::Input& input() { return engine.system<engine::Input>(); }

  struct Motion {
    float distance, turn;
  };
  /// From `start`, with `key` held from the first frame: how far `o` went and how far it
  /// turned in degrees between 0.5 and 1 second in, when any one-off push has passed.
  Motion held(GameObject& o, const char* key, engine::Vec3 start, float startYaw) {
    o.setPosition(start);
    o.setRotation(engine::Quat::fromEuler({0, startYaw, 0}));
    if (auto* body = o.getComponent<engine::RigidBody>()) body->setVelocity({});
    if (key) input().pressKey(*engine::keyFromName(key));
    run(0.5);
    engine::Vec3 from = o.position();
    float yawFrom = engine::yawOf(o.rotation());
    run(0.5);
    if (key) input().releaseKey(*engine::keyFromName(key));
    float turn = std::fabs(engine::yawOf(o.rotation()) - yawFrom);
    return {(o.position() - from).length(), std::min(turn, 360 - turn)};
  }
  /// Every key the hint names is bound and keeps `o` moving otherwise than `without` does.
  void expectEveryKeyWorks(const std::string& text, GameObject& o, Motion without) {
    std::vector<std::string> keys = keysNamed(text);
    EXPECT_FALSE(keys.empty()) << "\"" << text << "\" names no key";
    engine::Vec3 start = o.position();
    float startYaw = engine::yawOf(o.rotation());
    for (const std::string& key : keys) {
      SCOPED_TRACE("\"" + text + "\" names " + key);
      ASSERT_TRUE(engine::keyFromName(key)) << "the game has no key " << key;
      EXPECT_TRUE(boundByDefault(key)) << "no default binding puts " << key << " on the keyboard";
      Motion m = held(o, key.c_str(), start, startYaw);
      EXPECT_TRUE(std::fabs(m.distance - without.distance) > 0.2f ||
                  std::fabs(m.turn - without.turn) > 2.0f)
          << key << " held does nothing: went " << m.distance << " and turned " << m.turn
          << " degrees, as without it " << without.distance << " and " << without.turn;
    }
  }

  engine::Engine engine;
};

TEST(KeyHintWords, ArrowKeysLettersAndKeyWordsAreTheKeysNamed) {
  EXPECT_EQ(keysNamed("Drive to the arrow:\narrow keys or W A S D"),
            (std::vector<std::string>{"Up", "Down", "Left", "Right", "W", "A", "S", "D"}));
  EXPECT_EQ(keysNamed("W and S to walk, Space to kick, Esc"),
            (std::vector<std::string>{"W", "S", "Space", "Escape"}));
  EXPECT_TRUE(keysNamed("Walk with the stick").empty());
}

// At the wheel the script holds half throttle, so a key that speeds up, brakes or steers
// changes how the truck goes.
TEST_F(KeyHints, EveryKeyADrivingHintNamesDrivesTheTruck) {
  struct Case {
    const char* what;
    const char* scene;
    const char* hint;
    const char* truck;
  } cases[] = {
      {"horse level 1", "Gameplay", "/HorseMode/HUD/DriveHint/Label", "/HorseMode/Truck"},
      {"free drive", "VXC AIO Demo", "/Canvas/FreeDriveHud/Help", "/Track/Truck"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.scene) == "Gameplay")
      test_support::loadLevel(engine, "MHorse", "HLevel", 1);
    else
      engine.loadScene(c.scene);
    run(0.1);
    GameObject& truck = at(c.truck);
    auto* driving = truck.getComponent<engine::TruckDriving>();
    ASSERT_NE(driving, nullptr) << c.truck << " has no TruckDriving";
    ASSERT_TRUE(driving->driving()) << "the level does not start at the wheel";
    input().setAxis(engine::InputSource::Script, "Vertical", 0.5f);
    Motion without = held(truck, nullptr, truck.position(), engine::yawOf(truck.rotation()));
    EXPECT_GT(without.distance, 0.5f) << "the truck does not drive at half throttle";
    expectEveryKeyWorks(hint(c.hint), truck, without);
    input().setAxis(engine::InputSource::Script, "Vertical", 0);
  }
}

TEST_F(KeyHints, EveryKeyTheWalkingHintNamesWalksTheAnimal) {
  engine.loadScene("FarmRun");
  run(0.1);
  Human_Controller1* walker = nullptr;
  for (engine::Component* c : engine.scene().components())
    if (auto* w = dynamic_cast<Human_Controller1*>(c); w && w->isActiveAndEnabled()) walker = w;
  ASSERT_NE(walker, nullptr) << "no animal is on foot at the start of the farm run";
  expectEveryKeyWorks(hint("/HUD/WalkHint/Label"), walker->gameObject(), {0, 0});
}

}  // namespace
