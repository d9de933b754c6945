#pragma once
// Scenarios: text files that drive the headless game, one command a line.
//
//   # comment
//   set HLevel 2
//   load Gameplay
//   wait 1.5
//   expect active /Canvas/PausePanel
//
// Arguments are separated by blanks; an argument with blanks is written in double quotes
// ("a b", with \" and \\ inside). Verbs register themselves (RC_SCENARIO_VERB) in
// frontend/headless/verbs/, one file a subsystem, and look the subsystem up; a verb whose name
// has two words ("expect text") is looked up by its first two words, before one-word verbs.

#include <any>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {
class Component;
class Engine;
class GameObject;
}  // namespace engine

namespace engine::scenario {

struct Command {
  int line = 0;
  /// The words of the line, quotes removed; args[0] is the verb's first word.
  std::vector<std::string> words;
};

/// Splits a scenario line into words; nullopt (with `error` set) for an unclosed quote.
std::optional<std::vector<std::string>> splitLine(std::string_view line, std::string& error);

enum class Outcome { Ok, Fail, Malformed };

struct VerbResult {
  Outcome outcome = Outcome::Ok;
  std::string message;
  static VerbResult ok() { return {}; }
  /// A failed expectation: "what was expected, what was found".
  static VerbResult fail(std::string message) { return {Outcome::Fail, std::move(message)}; }
  /// A command that can't mean anything (bad argument, unknown path syntax).
  static VerbResult malformed(std::string message) {
    return {Outcome::Malformed, std::move(message)};
  }
};

class Runner;

/// One scenario command: how it is written, what it checks before a run, and what it does.
struct Verb {
  /// One or two words: "wait", "expect text".
  std::string name;
  /// Arguments after the name.
  int minArgs = 0;
  int maxArgs = 0;
  /// Shown in errors and in --help: "wait SECONDS".
  std::string usage;
  /// What it does or checks, one line, for --help and the README's verb table.
  std::string help;
  /// Checks the arguments before the scenario runs; returns "" when they are fine.
  std::function<std::string(std::span<const std::string> args)> check;
  std::function<VerbResult(Runner& runner, std::span<const std::string> args)> run;
};

/// Adds a verb; returns true so that it can initialise a static.
bool addVerb(Verb verb);
/// Adds hooks that attach observers (such as the printing of analytics events) to the game
/// a run drives: `start` is called when a game starts within the run (before the first
/// command, and after each `restart`), `end` before that game's engine goes away.
bool addRunHook(std::function<void(Runner&)> start, std::function<void(Runner&)> end = {});
/// Every registered verb, sorted by name.
std::vector<const Verb*> verbs();
/// The verbs as --help lists them: each one's usage, then its line of help.
std::string verbHelpText();

/// How `restart` ends the running game and starts it again. Given by the front end that made
/// the game, since it knows how a game is set up (stores, services, scenes).
class GameLauncher {
 public:
  virtual ~GameLauncher() = default;
  /// Ends the game as a quit does, with the exit-time save. Returns "" when everything was
  /// saved, else what was not (the error line has been written to the game's log).
  virtual std::string end(Engine& game) = 0;
  /// Destroys the ended game and makes a new one on the same data (settings, analytics).
  /// Returns nullptr with `error` set when the new game can't be made.
  virtual Engine* relaunch(std::string& error) = 0;
  /// The scene a started game begins with; nullopt when the build lists none.
  virtual std::optional<std::string> startScene() = 0;
};

#define RC_SCENARIO_VERB_CAT2(a, b) a##b
#define RC_SCENARIO_VERB_CAT(a, b) RC_SCENARIO_VERB_CAT2(a, b)
/// Registers a verb from a file of its subsystem: RC_SCENARIO_VERB({.name = "wait", ...});
#define RC_SCENARIO_VERB(...)                                                   \
  [[maybe_unused]] static const bool RC_SCENARIO_VERB_CAT(rc_verb_, __LINE__) = \
      ::engine::scenario::addVerb(::engine::scenario::Verb __VA_ARGS__)

class Runner {
 public:
  /// Runs frames of `frameSeconds` (at most `Time::kMaxFrameDelta`, the longest a frame counts).
  Runner(Engine& engine, std::ostream& out, double frameSeconds);
  ~Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  /// Lets `restart` end and restart the game; without one, `restart` fails. `launcher` must
  /// outlive the runner.
  void setLauncher(GameLauncher* launcher) { launcher_ = launcher; }
  /// Ends the game as a quit does and starts it again on its start scene. Returns "" on
  /// success, else what went wrong (nothing saved at the end, no new game).
  std::string restart();

  /// Reads and checks the whole file, then runs it. Returns the exit code: 0 success,
  /// 1 a failed expectation, 2 a malformed scenario (or a file that can't be read).
  int runFile(const std::filesystem::path& file);
  int runText(std::string_view text, const std::string& fileName);

  /// The game being driven; another one after each `restart`.
  Engine& engine() { return *engine_; }
  std::ostream& out() { return out_; }
  double frameSeconds() const { return frameSeconds_; }
  /// The line being run.
  int line() const { return line_; }

  /// Called after every frame the runner runs, with the game it ran (the window front end
  /// draws here, also after a `restart` has made a new game).
  void setAfterFrame(std::function<void(Engine&)> afterFrame) {
    afterFrame_ = std::move(afterFrame);
  }

  /// Runs `count` frames.
  void frames(int count);
  /// Runs frames until `seconds` of unscaled time have passed (at least one frame unless 0).
  void runFor(double seconds);
  /// Runs frames until `done` returns true or `seconds` of unscaled time have passed;
  /// returns whether `done` became true.
  bool runUntil(const std::function<bool()>& done, double seconds);

  /// Every debug and error line written since the run began.
  const std::vector<std::string>& logLines() const { return logLines_; }
  /// Written on stderr for a malformed command: "FILE:LINE: message".
  const std::string& fileName() const { return fileName_; }

  /// The object at "/Root/Child" in the running scene, or nullptr.
  GameObject* findObject(std::string_view path) const;
  /// The component at "/Root/Child#Kind" (or the object's only registered component when no
  /// kind is given); nullptr with `error` set when there is none or the choice is ambiguous.
  Component* findComponent(std::string_view pathAndKind, std::string& error) const;

  /// Per-run state that a subsystem's verbs keep (made on first use).
  template <class T>
  T& state() {
    auto it = state_.find(typeid(T));
    if (it == state_.end()) it = state_.emplace(typeid(T), std::make_shared<T>()).first;
    return *std::static_pointer_cast<T>(it->second);
  }

 private:
  void attach();
  void detach();
  void step();
  void startHooks();

  Engine* engine_;
  GameLauncher* launcher_ = nullptr;
  std::function<void(Engine&)> afterFrame_;
  bool hooksStarted_ = false;
  std::ostream& out_;
  double frameSeconds_;
  int line_ = 0;
  int logSink_ = 0;
  int sceneListener_ = -1;
  std::vector<std::string> logLines_;
  std::string fileName_;
  std::map<std::type_index, std::shared_ptr<void>> state_;
};

}  // namespace engine::scenario
