/*
 * Keeps the running game's settings in memory and mirrors them to one file. load() sets the path
 * and replaces what was held; later edits go through change(), which calls save() only when the
 * edit made a difference. load() and save() share brokenOnDisk_, which makes save() move a bad
 * file aside before it writes a new one.
 */
#include "platform/preferences/player_preferences.h"

#include "platform/core/log.h"
#include "platform/storage/atomic_file.h"

namespace engine {

void PlayerPreferences::load(const std::filesystem::path& file) {
  file_ = file;
  preferences_ = {};
  brokenOnDisk_ = false;
  ++revision_;
  if (file.empty()) return;
  for (const std::filesystem::path& stale : removeStaleTemporaries(file))
    engine_.log().info("settings file " + file.string() + ": removed " + stale.string() +
                       ", left by a copy of the game that was stopped while writing it");
  std::string problem;
  std::optional<std::string> text = readPreferencesFile(file, problem);
  if (text) preferences_ = parsePreferences(*text, problem);
  // No text and no problem means there is no such file yet, so the defaults stand without an error
  // line.
  if (problem.empty()) return;
  brokenOnDisk_ = true;
  engine_.log().error("settings file " + file.string() + ": " + problem +
                      "; using the default settings (the file is left as it is until a setting "
                      "is changed, and then kept as " +
                      file.filename().string() + ".broken)");
}

void PlayerPreferences::change(const std::function<void(Preferences&)>& edit) {
  Preferences before = preferences_;
  edit(preferences_);
  // Stepping a volume up when it is already 1 ends here: no write, and the revision stays.
  if (preferences_ == before) return;
  ++revision_;
  save();
}

void PlayerPreferences::save() {
  if (file_.empty()) return;
  if (brokenOnDisk_) {
    std::filesystem::path kept = file_;
    kept += ".broken";
    std::error_code ec;
    std::filesystem::rename(file_, kept, ec);
    if (ec) {
      // Writing over the player's file would lose it: keep the change for this run only.
      engine_.log().error("settings file " + file_.string() + ": can't keep the broken file as " +
                          kept.string() + " (" + ec.message() + "); the change is not saved");
      return;
    }
    engine_.log().info("settings file " + file_.string() + ": the broken file is kept as " +
                       kept.string());
    // Cleared only once the rename has worked, so a failed one is tried again at the next change.
    brokenOnDisk_ = false;
  }
  if (std::string problem = writeFileAtomically(file_, preferencesJson(preferences_));
      !problem.empty())
    engine_.log().error("settings file " + problem);
}

}  // namespace engine
