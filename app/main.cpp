// ranch-courier: picks the front end, sets up the engine's stores and scenes, runs the game.

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "app/command_line.h"
#include "app/game_launcher.h"
#include "app/level_map.h"
#include "platform/data/scene_catalog.h"
#include "platform/engine/engine.h"
#include "platform/frontend/headless/scenario.h"
#include "platform/storage/sqlite_settings.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgram = "ranch-courier";

int failure(const std::string& message, int code = 1) {
  std::cerr << kProgram << ": " << engine::printableLine(message) << '\n';
  return code;
}

bool hasBuildList(const fs::path& root) {
  std::error_code ec;
  return fs::is_regular_file(root / "scenes" / "build.json", ec);
}

/// The game's folder: --root, else the current folder when it holds the game, else the
/// source tree the binary was built from.
fs::path findRoot(const app::Options& o) {
  if (o.root) return *o.root;
  if (hasBuildList(fs::current_path())) return fs::current_path();
  return RC_DEFAULT_ROOT;
}

/// Scenarios keep everything in memory unless a data folder is named, so that test runs
/// never touch the player's progress.
std::optional<fs::path> dataDirFor(const app::Options& o) {
  if (o.dataDir) return *o.dataDir;
  if (o.scenario) return std::nullopt;
  return engine::defaultDataDir();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = app::parseCommandLine(args);
  if (auto* mistake = std::get_if<std::string>(&parsed)) return failure(*mistake, 2);
  const app::Options& o = std::get<app::Options>(parsed);

  if (o.help) {
    std::cout << app::usageText() << "\nscenario commands (--scenario FILE, one a line):\n"
              << engine::scenario::verbHelpText();
    return 0;
  }
  if (o.version) {
    std::cout << kProgram << " " << RC_VERSION << '\n';
    return 0;
  }

  if (std::string mistake = app::checkFolders(o); !mistake.empty()) return failure(mistake, 2);

  fs::path root = findRoot(o);
  if (!hasBuildList(root))
    return failure((root / "scenes" / "build.json").string() +
                   ": missing; pass --root with the game's folder");

  if (o.checkScenes) {
    // The report quotes the files' own text: it is shown line by line, made printable.
    std::ostringstream report;
    int invalid = engine::checkScenes(root, o.checkFiles, report);
    std::istringstream lines(report.str());
    for (std::string line; std::getline(lines, line);)
      std::cout << engine::printableLine(line) << '\n';
    return invalid == 0 ? 0 : 1;
  }

  if (o.mapScene) {
    // A map never touches the player's progress: its keys live in memory.
    app::GameLauncher mapLauncher({.root = root,
                                   .dataDir = std::nullopt,
                                   .sceneDirs = o.sceneDirs,
                                   .startScene = o.mapScene,
                                   .logFile = o.logFile,
                                   .logToStderr = true,
                                   .headless = true});
    std::string problem;
    engine::Engine* game = mapLauncher.launch(problem);
    if (!game) return failure(problem);
    problem = app::drawLevelMap(
        *game,
        {.scene = *o.mapScene, .mode = *o.mapMode, .level = *o.mapLevel, .file = *o.mapFile});
    return problem.empty() ? 0 : failure(problem);
  }

  if (!o.headless) return failure("this build has no window front end yet; run it with --headless");

  app::GameLauncher launcher({.root = root,
                              .dataDir = dataDirFor(o),
                              .sceneDirs = o.sceneDirs,
                              .startScene = o.scene,
                              .logFile = o.logFile,
                              .logToStderr = !o.scenario,
                              .headless = true});
  std::string problem;
  engine::Engine* game = launcher.launch(problem);
  if (!game) return failure(problem);

  if (o.scenario) {
    int code;
    {
      engine::scenario::Runner runner(*game, std::cout, o.frameSeconds);
      runner.setLauncher(&launcher);
      if (o.scene) {
        runner.engine().loadScene(*o.scene);
        runner.frames(1);
        if (runner.engine().scene().name() != *o.scene)
          return failure("cannot start scene " + *o.scene);
      }
      code = runner.runFile(*o.scenario);
      // The exit-time save is part of the run: its failure is printed like any error line.
      std::string unsaved = launcher.end(runner.engine());
      if (!unsaved.empty()) {
        failure(unsaved);
        if (code == 0) code = 1;
      }
    }
    return code;
  }

  std::optional<std::string> startScene = launcher.startScene();
  if (!startScene) return failure((root / "scenes" / "build.json").string() + ": lists no scenes");
  // Headless play shows where it is, as a scenario does.
  game->onSceneLoaded([](engine::Scene& scene) { std::cout << "scene " << scene.name() << '\n'; });
  game->loadScene(*startScene);
  game->step(o.frameSeconds);
  if (game->scene().name() != *startScene) return failure("cannot start scene " + *startScene);
  for (int frame = 1; (!o.frames || frame < *o.frames) && !game->quitRequested(); ++frame)
    game->step(o.frameSeconds);
  // Progress that can't be saved is never dropped in silence: the line names what is lost.
  if (!launcher.end(*game).empty()) return 1;
  return 0;
}
