#pragma once
// The level screens, one per animal mode. A screen opens as many of its level buttons as the
// mode's stored unlock count allows and, when an open level is pressed, stores it as the
// mode's level and loads "Gameplay".
//
// Layout under `Levels`: its children are the level buttons in level order (child 0 is
// level 1), and child 1 of each button is its lock overlay. A level is locked while its
// overlay is active in the hierarchy. The scene opens with every overlay but level 1's
// showing; the screen only ever hides overlays.
//
// The modes' screens behave alike; they differ in their stored keys and in two debug lines,
// all from the mode's definition.

#include <cstdint>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/time/routine.h"
#include "progress/animal_modes.h"

/// What sets one screen apart from the others.
struct LevelScreenTraits {
  std::string_view levelKey;
  std::string_view unlockKey;
  bool logsLevels = true;       // OnPlay writes "levels"
  bool logsInBeforeNo = false;  // OnLevelSelect writes "in" before "level No"
  std::string_view scene = "Gameplay";
};

/// The screen of an animal mode: its keys and lines as the definition gives them.
constexpr LevelScreenTraits levelScreenTraits(const AnimalMode& mode) {
  return {.levelKey = mode.levelKey,
          .unlockKey = mode.unlockKey,
          .logsLevels = mode.screen.logsLevels,
          .logsInBeforeNo = mode.screen.logsInBeforeNo};
}

class LevelScreen : public engine::Component {
 public:
  /// Parent of the level buttons.
  engine::ObjectRef Levels;
  /// The panel shown while the game moves on to the gameplay scene.
  engine::ObjectRef Loading;

  /// Opens the levels up to the stored unlock count; on a first visit stores 1 instead.
  void onCreate() override;

  /// A level button was pressed: an open level is accepted and played; a locked one, or a
  /// number that names no button, is ignored.
  void OnLevelSelect(int32_t no);
  /// Shows the loading panel, stores the accepted level under the mode's level key and loads
  /// "Gameplay".
  void OnPlay();
  /// Records ("Level", levelNumber) and stores the number under "FireBase"; no lock test.
  void FireBaseCalling(int32_t levelNumber);
  /// Shows the loading panel for a frame, hides it, and a frame later loads "Gameplay" with
  /// the stored level as it is.
  void OnBack();
  /// Opens the more-apps page of the ad mediation service; without one, an error line.
  void OnMoreApps();

 protected:
  explicit LevelScreen(const LevelScreenTraits& traits) : traits_(traits) {}

 private:
  engine::Routine loadingwait();
  engine::Routine loadingwait1();
  /// The lock overlay of level `no`, or nullptr when the number names no button or the
  /// button has no overlay.
  engine::GameObject* lockOverlay(int32_t no) const;

  const LevelScreenTraits& traits_;
  int32_t lastno = 0;
};

template <AnimalModeId Id>
inline constexpr LevelScreenTraits kModeScreenTraits = levelScreenTraits(animalMode(Id));

/// The level screen of one animal mode, registered under the kind its definition names.
template <AnimalModeId Id>
class ModeLevelScreen final : public LevelScreen {
 public:
  ModeLevelScreen() : LevelScreen(kModeScreenTraits<Id>) {}
};

using LevelSelection = ModeLevelScreen<AnimalModeId::Horse>;
using LevelSelection1 = ModeLevelScreen<AnimalModeId::Lion>;
using LevelSelection2 = ModeLevelScreen<AnimalModeId::Sheep>;
using LevelSelection3 = ModeLevelScreen<AnimalModeId::Cow>;
using LevelSelection4 = ModeLevelScreen<AnimalModeId::Deer>;
using levelselectiondog = ModeLevelScreen<AnimalModeId::Dog>;

/// The farm run's screen: ten numbered levels under "LeveNo" and "FUnlockLevels", played in the
/// scene "FarmRun".
class levelselectionfarm final : public LevelScreen {
 public:
  levelselectionfarm();
};
