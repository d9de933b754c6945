// ranch-courier: picks the front end, sets up the engine's stores and scenes, runs the game.

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "app/command_line.h"
#include "platform/core/engine.h"
#include "platform/data/scene_catalog.h"
#include "platform/frontend/headless/headless_frontend.h"
#include "platform/services/services.h"
#include "platform/storage/settings.h"
#include "platform/storage/sqlite_settings.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgram = "ranch-courier";

int failure(const std::string& message, int code = 1) {
  std::cerr << kProgram << ": " << message << '\n';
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

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = app::parseCommandLine(args);
  if (auto* mistake = std::get_if<std::string>(&parsed)) return failure(*mistake, 2);
  const app::Options& o = std::get<app::Options>(parsed);

  if (o.help) {
    std::cout << app::usageText();
    return 0;
  }
  if (o.version) {
    std::cout << kProgram << " " << RC_VERSION << '\n';
    return 0;
  }

  fs::path root = findRoot(o);
  if (!hasBuildList(root))
    return failure((root / "scenes" / "build.json").string() +
                   ": missing; pass --root with the game's folder");

  if (o.checkScenes) {
    int invalid = engine::checkScenes(root, o.checkFiles, std::cout);
    return invalid == 0 ? 0 : 1;
  }

  if (!o.headless) return failure("this build has no window front end yet; run it with --headless");

  engine::Engine game;
  game.environment().root = root;
  game.environment().headless = true;

  if (o.logFile) {
    std::string problem;
    auto sink = engine::Log::fileSink(o.logFile->string(), &problem);
    if (!sink) return failure(problem);
    game.log().addSink(std::move(sink));
  }
  // A scenario prints every log line itself.
  if (!o.scenario) game.log().addSink(engine::Log::stderrSink());

  // Scenarios keep everything in memory unless a data folder is named, so that test runs
  // never touch the player's progress.
  if (o.dataDir || !o.scenario) {
    fs::path dataDir = o.dataDir ? *o.dataDir : engine::defaultDataDir();
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) return failure(dataDir.string() + ": cannot make the data folder: " + ec.message());
    std::string problem;
    auto store = engine::SqliteSettings::open(engine::settingsFile(dataDir), problem, &game.log());
    if (!store) return failure(problem);
    game.setSettings(std::move(store));
    game.environment().dataDir = dataDir;
  }

  // Headless, an opened address is a line on stdout (a scenario's runner prints it itself).
  engine::installServices(game, {.headless = true,
                                 .dataDir = game.environment().dataDir,
                                 .configFile = root / "config" / "game.json",
                                 .openOut = &std::cout});

  std::string problem;
  auto catalog = engine::SceneCatalog::open(root, o.sceneDirs, problem);
  if (!catalog) return failure(problem);
  std::optional<std::string> startScene = o.scene;
  if (!startScene) startScene = catalog->nameAt(0);
  game.setSceneProvider(std::move(catalog));

  if (!o.scenario && !startScene)
    return failure((root / "scenes" / "build.json").string() + ": lists no scenes");
  engine::HeadlessFrontEnd frontEnd({
      .frameSeconds = o.frameSeconds,
      .frames = o.frames,
      .startScene = o.scenario ? o.scene : startScene,
      .scenario = o.scenario,
      .out = &std::cout,
      .reportFailure = [](const std::string& message) { failure(message); },
  });
  return frontEnd.run(game);
}
