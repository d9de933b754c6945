#pragma once
// Making the game from the command line's choices, ending it as a quit does, and making it
// again on the same data (the scenario verb `restart`).

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/frontend/headless/scenario.h"

namespace engine {
class Engine;
}

namespace app {

struct GameSetup {
  /// The game's folder (scenes/, assets/, config/).
  std::filesystem::path root;
  /// Where settings and analytics are kept; nullopt keeps them in memory.
  std::optional<std::filesystem::path> dataDir;
  /// Folders searched for scenes by name before scenes/.
  std::vector<std::filesystem::path> sceneDirs;
  /// The scene a game starts with; the first of the build when not given.
  std::optional<std::string> startScene;
  /// A file the debug log is appended to as well.
  std::optional<std::filesystem::path> logFile;
  /// Whether the debug log goes to stderr (not in scenarios, which print it themselves).
  bool logToStderr = true;
  /// Headless: addresses are printed, not opened.
  bool headless = true;
};

class GameLauncher : public engine::scenario::GameLauncher {
 public:
  explicit GameLauncher(GameSetup setup);
  ~GameLauncher() override;

  /// Makes the game; nullptr with `error` set (one line, naming the file) when it can't be.
  engine::Engine* launch(std::string& error);
  /// The game made last, or nullptr.
  engine::Engine* game() { return game_.get(); }

  /// The exit-time save: "" when everything is saved, else the error line (also written to
  /// the game's log).
  std::string end(engine::Engine& game) override;
  engine::Engine* relaunch(std::string& error) override;
  std::optional<std::string> startScene() override { return startScene_; }

 private:
  GameSetup setup_;
  std::optional<std::string> startScene_;
  std::unique_ptr<engine::Engine> game_;
  // Without a data folder the settings live in memory; they stand in for the file across a
  // restart, so that a scenario sees them survive it.
  std::map<std::string, int32_t, std::less<>> memorySettings_;
};

}  // namespace app
