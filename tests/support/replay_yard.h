#pragma once
// A tiny game for replay tests: one scene, "Yard", whose reporter writes a log line each frame
// with what the game sees of the input (the three axes, the keys down and held) and a horn
// button at (100, 100) on a 400 x 300 canvas that writes "honk". Its log is the story a
// replay has to tell again, line for line.

#include <filesystem>
#include <memory>
#include <string>

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace testsupport {

/// Makes `engine` able to load "Yard" by name.
void provideYard(engine::Engine& engine);
std::unique_ptr<engine::Scene> buildYard();

/// Plays `scenario` on a fresh game that knows the yard; the runner's output (scene and log
/// lines, and a FAIL line when it fails) and its exit code.
std::string replayInYard(const std::string& scenario, int& exitCode);

/// The frames a recording plays: one for its load, and those of its `frames` lines.
int framesOf(const std::string& recording);

/// A whole file's text, empty when it can't be read.
std::string readText(const std::filesystem::path& file);

}  // namespace testsupport
