/*
 * Activates the chosen mode's environment at creation, then serves the buttons by changing the
 * time scale, the stored level and the loaded scene. The mode is not cached: creation and Next
 * each look it up in the settings, so the stored flags decide both times. Pausing sets the time
 * scale to 0, and the other buttons each set it back to 1.
 */
#include "progress/MoodManager.h"

#include "analytics/CustomAnalytics.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/settings.h"
#include "platform/engine/engine.h"
#include "progress/animal_modes.h"

RC_REGISTER_COMPONENT(MoodManager, [](auto& k) {
  MoodManager::declareModeFields(k, &AnimalMode::environmentField);
  k.field("_pausepannel", &MoodManager::_pausepannel);
  k.operation("_pause", &MoodManager::_pause);
  k.operation("_resume", &MoodManager::_resume);
  k.operation("_restart", &MoodManager::_restart);
  k.operation("_home", &MoodManager::_home);
  k.operation("_Next", &MoodManager::Next);
});

void MoodManager::onCreate() {
  engine().time().setTimeScale(1);
  const AnimalMode* mode = activeMode(engine().settings());
  // With no mode flag at 1 there is no root to pick, and the scene stays as laid out.
  if (!mode) return;
  if (engine::GameObject* root = wired(ofMode(mode->id))) root->setActive(true);
}

void MoodManager::_pause() {
  recordGameplayEvent("GamePlay_Pause_level");
  engine().time().setTimeScale(0);
  if (engine::GameObject* panel = wired(_pausepannel)) panel->setActive(true);
}

void MoodManager::_resume() {
  engine().time().setTimeScale(1);
  if (engine::GameObject* panel = wired(_pausepannel)) panel->setActive(false);
}

void MoodManager::_restart() {
  recordGameplayEvent("GamePlay_Restart_level");
  engine().time().setTimeScale(1);
  engine().loadScene("Gameplay");
}

void MoodManager::_home() {
  recordGameplayEvent("GamePlay_Home_level");
  engine().time().setTimeScale(1);
  engine().loadScene("MainMenu");
}

void MoodManager::Next() {
  recordGameplayEvent("GamePlay_Next_level");
  // Time restarts before the mode check, so the game runs on even when no mode is found and no
  // scene loads.
  engine().time().setTimeScale(1);
  const AnimalMode* mode = activeMode(engine().settings());
  if (!mode) return;
  std::string_view key = mode->levelKey;
  int32_t level = levelOf(engine().settings(), *mode);
  // A stored 4 becomes 5 and the scene reloads to play it; a stored 5 is left unchanged.
  if (level <= 4) {
    engine().settings().setInt(key, level + 1);
    engine().loadScene("Gameplay");
  } else if (level == 5) {
    engine().loadScene("LevelSelection");
  }
}
