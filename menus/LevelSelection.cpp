/*
 * Runs the level choice screens: opens as many level buttons as the saved unlock count allows,
 * then stores the chosen number and loads the scene named in the screen's traits. The farm screen
 * and one registered kind per animal mode share this code. The lock overlay on each button links
 * the two halves: creation hides it, and a selection is refused while it is active. `lastno`
 * carries the choice from the selection to `OnPlay`.
 */
#include "menus/LevelSelection.h"

#include <string>

#include "analytics/CustomAnalytics.h"
#include "menus/configured_page.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/settings.h"
#include "platform/engine/engine.h"

namespace {

// A template, so that the same list serves the builder of every screen kind.
template <class T>
void declareLevelScreen(engine::KindBuilder<T>& k) {
  k.field("Levels", &LevelScreen::Levels);
  k.field("Loading", &LevelScreen::Loading);
  k.operation("OnLevelSelect", &LevelScreen::OnLevelSelect);
  k.operation("OnPlay", &LevelScreen::OnPlay);
  k.operation("FireBaseCalling", &LevelScreen::FireBaseCalling);
  k.operation("OnBack", &LevelScreen::OnBack);
  k.operation("OnMoreApps", &LevelScreen::OnMoreApps);
}

// Progress is stored under these exact spellings; changing one would lose sight of values already
// saved.
constexpr LevelScreenTraits kFarmRun{
    .levelKey = "LeveNo", .unlockKey = "FUnlockLevels", .scene = "FarmRun"};

template <size_t... I>
bool declareModeScreens(std::index_sequence<I...>) {
  // `add` stands left of `&&`, so a failed registration does not stop the later ones; the result
  // is true only if all succeeded.
  bool added = true;
  ((added = engine::Registry::global().add<ModeLevelScreen<static_cast<AnimalModeId>(I)>>(
                std::string(kAnimalModes[I].screen.kind), [](auto& k) { declareLevelScreen(k); }) &&
            added),
   ...);
  return added;
}

}  // namespace

[[maybe_unused]] static const bool rc_registered_mode_screens =
    declareModeScreens(std::make_index_sequence<kAnimalModeCount>());
RC_REGISTER_COMPONENT(levelselectionfarm, [](auto& k) { declareLevelScreen(k); });

levelselectionfarm::levelselectionfarm() : LevelScreen(kFarmRun) {}

void LevelScreen::onCreate() {
  lastno = 0;
  engine::SettingsStore& settings = engine().settings();
  int32_t unlocked = settings.getInt(traits_.unlockKey);
  // Zero is taken as no progress yet: level 1 is recorded as open and the overlays stay as the
  // scene has them. Otherwise a count of 3 hides the overlays of levels 2 and 3.
  if (unlocked == 0) {
    settings.setInt(traits_.unlockKey, 1);
    return;
  }
  engine::GameObject* levels = wired(Levels);
  if (!levels) return;
  // Levels 2 up to the count; a count above the number of buttons opens them all and no more.
  for (int32_t level = 2; level <= unlocked && static_cast<size_t>(level) <= levels->childCount();
       ++level) {
    if (engine::GameObject* lock = lockOverlay(level))
      lock->setActive(false);
    else
      engine().log().error(levels->child(level - 1)->path() + ": level button " +
                           std::to_string(level) + " of " + gameObject().path() + "#" + kindName() +
                           " has no lock overlay (child 1)");
  }
}

// Level numbers start at 1 and children at 0, so level 3 is child 2. Null stands for a number out
// of range as well as for a missing overlay.
engine::GameObject* LevelScreen::lockOverlay(int32_t no) const {
  engine::GameObject* levels = Levels.get();
  if (!levels || no < 1 || static_cast<size_t>(no) > levels->childCount()) return nullptr;
  return levels->child(static_cast<size_t>(no) - 1)->child(1);
}

void LevelScreen::OnLevelSelect(int32_t no) {
  if (!wired(Levels)) return;
  // A button without an overlay can't show whether it is open: it is never played.
  engine::GameObject* lock = lockOverlay(no);
  if (!lock || lock->activeInHierarchy()) return;
  // Must be set before `OnPlay`, which saves it.
  lastno = no;
  if (traits_.logsInBeforeNo) engine().log().info("in");
  engine().log().info("level No" + std::to_string(no));
  OnPlay();
}

// Also registered as an operation of its own; called before any selection, it saves level 0. The
// number is written before the load is requested, so the new scene can read it.
void LevelScreen::OnPlay() {
  if (engine::GameObject* loading = wired(Loading)) loading->setActive(true);
  if (traits_.logsLevels) engine().log().info("levels");
  engine().settings().setInt(traits_.levelKey, lastno);
  engine().loadScene(std::string(traits_.scene));
}

void LevelScreen::FireBaseCalling(int32_t levelNumber) {
  CustomAnalytics::logLevelStarted("Level", std::to_string(levelNumber));
  engine().settings().setInt("FireBase", levelNumber);
}

// Shows the loading object, then chains two short routines: the first hides it again, the second
// loads the scene. The saved level number is not touched.
void LevelScreen::OnBack() {
  if (engine::GameObject* loading = wired(Loading)) loading->setActive(true);
  startRoutine(loadingwait());
}

engine::Routine LevelScreen::loadingwait() {
  co_await engine::waitSeconds(0.0001f);  // in practice, the next frame
  if (engine::GameObject* loading = wired(Loading)) loading->setActive(false);
  startRoutine(loadingwait1());
}

engine::Routine LevelScreen::loadingwait1() {
  co_await engine::waitSeconds(0.0001f);
  engine().loadScene(std::string(traits_.scene));
}

void LevelScreen::OnMoreApps() {
  configured_page::openMoreApps(*this, "OnMoreApps");
}
