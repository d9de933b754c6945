#pragma once
// The game's command line. A mistake is one message, which main() writes as one line on
// stderr before exiting with code 2.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace app {

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  /// Frames to run headless; without it the game runs until it quits.
  std::optional<int> frames;
  /// The scene to start with; the first scene of the build by default.
  std::optional<std::string> scene;
  /// Seconds of one headless frame.
  double frameSeconds = 1.0 / 60;
  std::optional<std::filesystem::path> scenario;
  std::optional<std::filesystem::path> dataDir;
  /// Folders searched for scenes by name before scenes/ (fixture scenes of tests).
  std::vector<std::filesystem::path> sceneDirs;
  std::optional<std::filesystem::path> root;
  std::optional<std::filesystem::path> logFile;
  /// --map SCENE --mode M --level N FILE: draw the level's map into FILE (an SVG).
  std::optional<std::string> mapScene;
  std::optional<std::string> mapMode;
  std::optional<int32_t> mapLevel;
  std::optional<std::filesystem::path> mapFile;
  bool checkScenes = false;
  /// Scene files to check; every scene of the build when empty.
  std::vector<std::filesystem::path> checkFiles;

  // The window.
  /// Window size in points; the window front end's default when not given.
  std::optional<int> width;
  std::optional<int> height;
  /// --fullscreen (true) or --windowed (false); windowed when not given.
  std::optional<bool> fullscreen;
  /// Render in the window, write the last frame to this PNG, and exit.
  std::optional<std::filesystem::path> screenshot;
  /// Write the game played in the window to this file as a scenario.
  std::optional<std::filesystem::path> record;
};

/// The parsed options, or the message that explains the mistake.
std::variant<Options, std::string> parseCommandLine(const std::vector<std::string>& args);

/// What is wrong with the folders and files the options name ("" when nothing is): a missing
/// --scene-dir folder, a folder given as the scenario.
std::string checkFolders(const Options& options);

/// The text of --help.
std::string usageText();

}  // namespace app
