/*
 * Saves the current recording when its button is pressed or the "saveReplay" operation runs; both
 * end in `save()`. That takes the engine's InputRecorder, builds a free file name from the scene
 * and the local time, and lets the recorder write the file. The outcome goes to the log in full
 * and to the label in two words.
 */
#include "platform/replay/save_replay.h"

#include <cctype>
#include <chrono>
#include <ctime>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "platform/replay/input_recorder.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace engine {

namespace {

/// "Gameplay-20250101-120000", free of characters a file name can't hold.
std::string replayName(const std::string& scene) {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string name;
  // Letters, digits, '-' and '_' stay and the rest become '_', so "Level 3/b" gives "Level_3_b"
  // and can't add a folder to the path. The cast matters because `isalnum` is undefined for
  // negative chars.
  for (char c : scene)
    name += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
  return (name.empty() ? "replay" : name) + "-" + stamp;
}

}  // namespace

void SaveReplay::onCreate() {
  if (auto* button = gameObject().getComponent<Button>())
    button->addListener("saveReplay", [this] { save(); });
}

// Enabling the panel again wipes the outcome of an earlier save from the label.
void SaveReplay::onEnable() {
  say("Save replay");
}

void SaveReplay::say(const std::string& text) {
  if (GameObject* label = gameObject().find("Label"))
    if (auto* t = label->getComponent<Text>()) t->text = text;
}

void SaveReplay::save() {
  InputRecorder* recorder = engine().findSystem<InputRecorder>();
  if (!recorder || !recorder->recording() || recorder->folder.empty()) {
    engine().log().info("Save replay: this game is not being recorded");
    say("No replay");
    return;
  }
  std::string base = replayName(engine().scene().name());
  std::filesystem::path file = recorder->folder / (base + ".scenario");
  std::error_code ec;
  // The stamp has whole seconds, so a second save within one second finds its name taken and gets
  // "-2". If `exists` fails it returns false, which ends the search and leaves the error to `save`
  // below.
  for (int n = 2; std::filesystem::exists(file, ec) && n < 1000; ++n)
    file = recorder->folder / (base + "-" + std::to_string(n) + ".scenario");
  if (std::string problem = recorder->save(file); !problem.empty()) {
    engine().log().error("Save replay: " + problem);
    say("Not saved");
    return;
  }
  engine().log().info("replay saved to " + file.string());
  say("Replay saved");
}

RC_REGISTER_COMPONENT(SaveReplay, [](auto& k) { k.operation("saveReplay", &SaveReplay::save); });

}  // namespace engine
