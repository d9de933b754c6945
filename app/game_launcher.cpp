#include "app/game_launcher.h"

#include <system_error>

#include "platform/core/settings.h"
#include "platform/data/scene_catalog.h"
#include "platform/engine/engine.h"
#include "platform/services/services.h"
#include "platform/storage/sqlite_settings.h"

namespace fs = std::filesystem;

namespace app {

GameLauncher::GameLauncher(GameSetup setup) : setup_(std::move(setup)) {}

GameLauncher::~GameLauncher() = default;

engine::Engine* GameLauncher::launch(std::string& error) {
  game_.reset();
  auto game = std::make_unique<engine::Engine>();
  game->environment().root = setup_.root;
  game->environment().headless = setup_.headless;

  if (setup_.logFile) {
    auto sink = engine::Log::fileSink(setup_.logFile->string(), &error);
    if (!sink) return nullptr;
    game->log().addSink(std::move(sink));
  }
  // What goes wrong while the game is set up (a bad config, an odd stored value) is always
  // shown on stderr, also in a scenario run, whose runner only prints the lines after it.
  const int setupSink = game->log().addSink(engine::Log::stderrSink());

  if (setup_.dataDir) {
    const fs::path& dataDir = *setup_.dataDir;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
      error = dataDir.string() + ": cannot make the data folder: " + ec.message();
      return nullptr;
    }
    auto store = engine::SqliteSettings::open(engine::settingsFile(dataDir), error, &game->log());
    if (!store) return nullptr;
    game->setSettings(std::move(store));
    game->environment().dataDir = dataDir;
  } else {
    auto store = std::make_unique<engine::MemorySettings>();
    for (const auto& [key, value] : memorySettings_)
      store->setInt(key, value);
    game->setSettings(std::move(store));
  }

  engine::installServices(*game, {.headless = setup_.headless,
                                  .dataDir = game->environment().dataDir,
                                  .configFile = setup_.root / "config" / "game.json",
                                  .openOut = nullptr});

  auto catalog = engine::SceneCatalog::open(setup_.root, setup_.sceneDirs, error);
  if (!catalog) return nullptr;
  startScene_ = setup_.startScene ? setup_.startScene : catalog->nameAt(0);
  game->setSceneProvider(std::move(catalog));
  if (!setup_.logToStderr) game->log().removeSink(setupSink);
  game_ = std::move(game);
  return game_.get();
}

std::string GameLauncher::end(engine::Engine& game) {
  std::string unsaved = game.settings().commitAtExit();
  if (!unsaved.empty()) game.log().error(unsaved);
  if (auto* memory = dynamic_cast<engine::MemorySettings*>(&game.settings()))
    memorySettings_ = memory->values();
  return unsaved;
}

engine::Engine* GameLauncher::relaunch(std::string& error) {
  // The old game goes first: its store closes its file before the new one opens it.
  game_.reset();
  return launch(error);
}

}  // namespace app
