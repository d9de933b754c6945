/*
 * Checks a whole scenario against the table of registered verbs, then runs its commands in order
 * on an engine. Verbs are added to the table before a run, and run hooks bracket each game that a
 * Runner drives. The Runner listens to the engine's log and scene loads between attach and detach,
 * and restart repeats that pairing around a new engine. Waiting is done in whole frames through
 * step, and frames, runFor and runUntil stop once the game asks to quit.
 */
#include "platform/frontend/headless/scenario.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "platform/frontend/headless/frame_limits.h"

namespace engine::scenario {
namespace {

// A function-local static is built on first use, so verbs registered by static initialisers in
// other files find it ready, whatever order those run in.
std::vector<Verb>& verbTable() {
  static std::vector<Verb> table;
  return table;
}

struct RunHook {
  std::function<void(Runner&)> start;
  std::function<void(Runner&)> end;
};

std::vector<RunHook>& runHooks() {
  static std::vector<RunHook> hooks;
  return hooks;
}

// Needs at least one word. `nameWords` is set only on a match and tells the caller where the
// arguments begin: "expect text /Canvas" gives 2 if "expect text" is registered, else 1 if
// "expect" is.
const Verb* findVerb(const std::vector<std::string>& words, size_t& nameWords) {
  auto& table = verbTable();
  if (words.size() >= 2) {
    std::string two = words[0] + " " + words[1];
    for (const Verb& v : table)
      if (v.name == two) {
        nameWords = 2;
        return &v;
      }
  }
  for (const Verb& v : table)
    if (v.name == words[0]) {
      nameWords = 1;
      return &v;
    }
  return nullptr;
}

// '\r' counts as a blank because files are read in binary, and a Windows line end would otherwise
// stick to the last word.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

}  // namespace

std::optional<std::vector<std::string>> splitLine(std::string_view line, std::string& error) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isBlank(line[i]))
      ++i;
    if (i >= line.size()) break;
    // A comment begins a word; a '#' inside a word is part of it ("/Canvas#Text").
    if (line[i] == '#') break;
    std::string word;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // Only a quote or another backslash can be escaped; before any other character the
        // backslash stays in the word.
        if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) c = line[i++];
        word += c;
      }
      if (!closed) {
        error = "unclosed quote";
        return std::nullopt;
      }
      if (i < line.size() && !isBlank(line[i])) {
        error = "a quoted argument must be followed by a blank";
        return std::nullopt;
      }
    } else {
      while (i < line.size() && !isBlank(line[i]))
        word += line[i++];
    }
    words.push_back(std::move(word));
  }
  return words;
}

bool addVerb(Verb verb) {
  auto& table = verbTable();
  auto same = [&](const Verb& v) { return v.name == verb.name; };
  // A second verb of the same name could never be reached, because findVerb stops at the first
  // match.
  if (std::find_if(table.begin(), table.end(), same) != table.end()) {
    std::cerr << "scenario verb \"" << verb.name << "\" is registered twice\n";
    std::abort();
  }
  table.push_back(std::move(verb));
  return true;
}

bool addRunHook(std::function<void(Runner&)> start, std::function<void(Runner&)> end) {
  runHooks().push_back({std::move(start), std::move(end)});
  return true;
}

// The pointers lead into the table itself, so they hold only until the next addVerb, which may
// move its elements.
std::vector<const Verb*> verbs() {
  std::vector<const Verb*> out;
  for (const Verb& v : verbTable())
    out.push_back(&v);
  std::sort(out.begin(), out.end(), [](const Verb* a, const Verb* b) { return a->name < b->name; });
  return out;
}

std::string verbHelpText() {
  std::string text;
  for (const Verb* verb : verbs()) {
    text += "  " + verb->usage + "\n";
    if (!verb->help.empty()) text += "      " + verb->help + "\n";
  }
  return text;
}

Runner::Runner(Engine& engine, std::ostream& out, double frameSeconds)
    // Waits count in frames of this length, so it is the length the clock really counts.
    : engine_(&engine), out_(out), frameSeconds_(std::min(frameSeconds, Time::kMaxFrameDelta)) {
  assert(frameSeconds >= kMinFrameSeconds && frameSeconds <= kMaxFrameSeconds &&
         "a frame time the command line refuses");
  attach();
}

Runner::~Runner() {
  detach();
}

void Runner::attach() {
  // Both callbacks capture `this`, so detach must remove them before the runner goes away. Lines
  // gathered in logLines_ are kept across a restart.
  logSink_ = engine_->log().addSink([this](LogLevel level, std::string_view line) {
    logLines_.emplace_back(line);
    out_ << (level == LogLevel::Error ? "error " : "log ") << line << '\n';
  });
  sceneListener_ = engine_->onSceneLoaded(
      [this](Scene& scene) { out_ << "scene " << printableLine(scene.name()) << '\n'; });
}

void Runner::detach() {
  // End hooks run while the sink and listener are still in place, so what they log is printed and
  // kept. The flag skips them when no start hook ran, as after a file that fails its check.
  if (hooksStarted_) {
    for (auto& hook : runHooks())
      if (hook.end) hook.end(*this);
    hooksStarted_ = false;
  }
  engine_->log().removeSink(logSink_);
  engine_->removeSceneListener(sceneListener_);
}

void Runner::startHooks() {
  for (auto& hook : runHooks())
    if (hook.start) hook.start(*this);
  hooksStarted_ = true;
}

std::string Runner::restart() {
  if (!launcher_) return "this runner cannot start the game again (no launcher)";
  // The end of the game (the exit-time save) writes its error lines while the run still
  // listens, so they are printed and count for `expect log`.
  std::string unsaved = launcher_->end(*engine_);
  if (!unsaved.empty()) return "progress saved at the end of the game, found " + unsaved;
  // Must come before relaunch, which destroys the engine that the callbacks and hooks are tied to.
  detach();
  std::string error;
  Engine* next = launcher_->relaunch(error);
  if (!next) return "the game started again, found " + error;
  // The new engine is attached before the hooks start and the scene loads, so what those steps log
  // is printed too.
  engine_ = next;
  attach();
  startHooks();
  std::optional<std::string> scene = launcher_->startScene();
  if (!scene) return "the game started again, found no start scene";
  engine_->loadScene(*scene);
  frames(1);
  if (engine_->scene().name() != *scene)
    return "the game started again on scene " + *scene + ", found " + engine_->scene().name();
  return "";
}

int Runner::runFile(const std::filesystem::path& file) {
  std::error_code ec;
  // The error_code form does not throw; a path that cannot be examined falls through to the open
  // below, which reports it.
  if (std::filesystem::is_directory(file, ec)) {
    std::cerr << printableLine(file.string()) << ": a folder, not a scenario file\n";
    return 2;
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  if (in) text << in.rdbuf();
  // The test is on `in`, not on `text`: inserting an empty file sets the fail bit of `text`, yet
  // an empty scenario is accepted and runs no commands.
  if (!in || in.bad()) {
    std::cerr << printableLine(file.string()) << ": cannot read the scenario file\n";
    return 2;
  }
  return runText(text.str(), file.string());
}

int Runner::runText(std::string_view text, const std::string& fileName) {
  fileName_ = fileName;
  struct Planned {
    Command command;
    const Verb* verb;
    size_t nameWords;
  };
  std::vector<Planned> plan;

  // The whole file is checked before anything runs, so a typo on the last line does not
  // surface after a long run.
  int lineNumber = 0;
  size_t pos = 0;
  // Text without a final newline still ends the loop, because `pos` moves one past the end: for
  // "wait 1" it goes from 0 to 7, beyond the size of 6.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    ++lineNumber;
    pos = end + 1;
    std::string error;
    auto words = splitLine(line, error);
    auto malformed = [&](const std::string& message) {
      std::cerr << printableLine(fileName + ":" + std::to_string(lineNumber) + ": " + message)
                << '\n';
      return 2;
    };
    if (!words) return malformed(error);
    if (words->empty()) continue;
    size_t nameWords = 0;
    const Verb* verb = findVerb(*words, nameWords);
    if (!verb) return malformed("unknown command \"" + (*words)[0] + "\"");
    std::span<const std::string> args(words->data() + nameWords, words->size() - nameWords);
    if (static_cast<int>(args.size()) < verb->minArgs ||
        static_cast<int>(args.size()) > verb->maxArgs)
      return malformed("wrong number of arguments; usage: " + verb->usage);
    if (verb->check) {
      std::string problem = verb->check(args);
      if (!problem.empty()) return malformed(problem + "; usage: " + verb->usage);
    }
    // `args` views the words being moved here, so the plan stores the count of name words and the
    // span is rebuilt when the command runs.
    plan.push_back({{lineNumber, std::move(*words)}, verb, nameWords});
  }

  // A second runText on the same runner carries on with the same game, so its hooks are not
  // started again.
  if (!hooksStarted_) startHooks();

  for (size_t i = 0; i < plan.size(); ++i) {
    const Planned& p = plan[i];
    line_ = p.command.line;
    std::span<const std::string> args(p.command.words.data() + p.nameWords,
                                      p.command.words.size() - p.nameWords);
    VerbResult result = p.verb->run(*this, args);
    if (result.outcome == Outcome::Fail) {
      out_ << "FAIL line " << line_ << ": " << printableLine(result.message) << '\n';
      out_.flush();
      return 1;
    }
    if (result.outcome == Outcome::Malformed) {
      std::cerr << printableLine(fileName + ":" + std::to_string(line_) + ": " + result.message)
                << '\n';
      return 2;
    }
    // engine_ is read after each command, because a `restart` points it at a new game.
    if (engine_->quitRequested()) {
      // The game has ended, as a player's quit ends it: nothing but a restart can follow, and
      // a scenario that expects more must fail rather than pass on a game that is gone.
      out_ << "quit\n";
      if (i + 1 < plan.size() && plan[i + 1].verb->name == "restart") continue;
      if (i + 1 < plan.size()) {
        out_ << "FAIL line " << plan[i + 1].command.line
             << ": the game running, found it quit at line " << line_ << '\n';
        out_.flush();
        return 1;
      }
      break;
    }
  }
  out_.flush();
  return 0;
}

void Runner::step() {
  engine_->step(frameSeconds_);
  if (afterFrame_) afterFrame_(*engine_);
}

void Runner::frames(int count) {
  for (int i = 0; i < count && !engine_->quitRequested(); ++i)
    step();
}

void Runner::runFor(double seconds) {
  if (seconds <= 0) return;
  // Whole frames; a tiny tolerance keeps 1.0 / (1/60) from rounding up to 61.
  double count = std::ceil(seconds / frameSeconds_ - 1e-6);
  assert(count <= kMaxFrames && "a wait longer than kMaxWaitSeconds, or a frame too short?");
  // The lower bound gives a tiny wait one frame, where 1e-9 seconds would otherwise round to none.
  // The upper bound keeps the cast within int when asserts are compiled out.
  frames(static_cast<int>(std::clamp(count, 1.0, double(kMaxFrames))));
}

bool Runner::runUntil(const std::function<bool()>& done, double seconds) {
  if (done()) return true;
  double elapsed = 0;
  // The margin absorbs rounding in the sum: ten frames of 0.1 add up to just under 1, and without
  // it an eleventh would run. With `seconds` at 0 only the test above is made.
  while (elapsed + 1e-9 < seconds && !engine_->quitRequested()) {
    step();
    elapsed += frameSeconds_;
    if (done()) return true;
  }
  return false;
}

GameObject* Runner::findObject(std::string_view path) const {
  return engine_->scene().findPath(path);
}

Component* Runner::findComponent(std::string_view pathAndKind, std::string& error) const {
  size_t hash = pathAndKind.find('#');
  std::string_view path = pathAndKind.substr(0, hash);
  GameObject* object = findObject(path);
  if (!object) {
    error = "no object at " + std::string(path);
    return nullptr;
  }
  const Registry& registry = Registry::global();
  // Gathers every match instead of stopping at the first, because more than one is an error. On an
  // object with an Image and a Text, "#Text" gives one candidate, while a bare path gives two and
  // a message naming both.
  std::vector<Component*> candidates;
  std::string kinds;
  for (auto& c : object->components()) {
    const ComponentKind* kind = registry.kindOf(*c);
    if (!kind) continue;
    if (!kinds.empty()) kinds += ", ";
    kinds += kind->name;
    if (hash == std::string_view::npos || kind->name == pathAndKind.substr(hash + 1))
      candidates.push_back(c.get());
  }
  if (candidates.size() == 1) return candidates.front();
  if (candidates.empty()) {
    error = hash == std::string_view::npos
                ? std::string(path) + " has no components"
                : std::string(path) + " has no " + std::string(pathAndKind.substr(hash + 1)) +
                      " (it has: " + (kinds.empty() ? "none" : kinds) + ")";
  } else {
    error = hash == std::string_view::npos
                ? std::string(path) + " has several components (" + kinds + "); name one with #Kind"
                : std::string(path) + " has several " + std::string(pathAndKind.substr(hash + 1)) +
                      " components";
  }
  return nullptr;
}

}  // namespace engine::scenario
