// The player's settings file: what it holds, what a broken one does, and that a change is
// kept for the next start.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/preferences/player_preferences.h"
#include "platform/preferences/preferences.h"

namespace {

namespace fs = std::filesystem;
using engine::Action;
using engine::Preferences;

// Returns the bytes unchanged, so two files can be compared exactly. A file that can't be opened
// reads as an empty string, not as a failure.
std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Makes the parent folders first, since an output stream doesn't create them. The stream is a
// temporary, so it is flushed and closed when the statement ends and a load right after sees the
// whole text.
void writeFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Writes a set of preferences to JSON and parses it again. 0.3 has no exact binary form, so the
// text must carry enough digits to give back the same float, and 0 checks the lower end of the
// volume range.
TEST(PreferencesFile, WhatIsWrittenReadsBackTheSame) {
  Preferences p;
  p.master = 0.3f;
  p.music = 0;
  p.fullscreen = true;
  p.vsync = false;
  p.bindKey(Action::Forward, "I");
  p.bindButton(Action::Pause, "back");
  std::string problem;
  EXPECT_EQ(engine::parsePreferences(engine::preferencesJson(p), problem), p);
  EXPECT_EQ(problem, "");
}

// Defaults are kept inside a binding too: "run" names only a gamepad button here, so its keys stay
// as they were.
TEST(PreferencesFile, WhatAFileLeavesOutKeepsItsDefault) {
  std::string problem;
  Preferences p = engine::parsePreferences(
      R"({"effectsVolume": 0.5, "bindings": {"run": {"gamepad": "x"}}})", problem);
  EXPECT_EQ(problem, "");
  EXPECT_FLOAT_EQ(p.effects, 0.5f);
  EXPECT_FLOAT_EQ(p.master, 1);
  EXPECT_TRUE(p.vsync);
  EXPECT_EQ(p.binding(Action::Run).button, "x");
  EXPECT_EQ(p.binding(Action::Run).keys, Preferences{}.binding(Action::Run).keys);
}

// One fault rejects the whole file. The first case holds a good masterVolume of 0.5 before the bad
// line, yet the result must equal a default Preferences.
TEST(PreferencesFile, ABrokenFileNamesWhatIsWrongAndGivesTheDefaults) {
  struct Case {
    const char* text;
    const char* problem;
  };
  // Lines and columns count from 1 and point at the start of the offending token. In the second
  // case the brace is column 1, the quoted key takes columns 2 to 15, then come the colon and a
  // space, so 1e400 starts at column 18.
  const Case cases[] = {
      {"{\"masterVolume\": 0.5,\n  oops}", "not valid JSON at line 2, column 3"},
      {"{\"masterVolume\": 1e400}",
       "not valid JSON at line 1, column 18: number 1e400 is out of range"},
      {"{\"musicVolume\": -1e999}",
       "not valid JSON at line 1, column 17: number -1e999 is out of range"},
      {"{\"vsync\": true,\n \"vsync\": false}",
       "not valid JSON at line 2, column 2: duplicate key \"vsync\" (first at line 1)"},
      {"{\"bindings\": {\"run\": {\"keys\": [\"A\"],\n  \"keys\": [\"B\"]}}}",
       "not valid JSON at line 2, column 3: duplicate key \"keys\" (first at line 1)"},
      {"[1, 2]", "the file holds no object"},
      {R"({"masterVolume": "loud"})", "\"masterVolume\" must be a number from 0 to 1"},
      {R"({"musicVolume": 1.5})", "\"musicVolume\" must be a number from 0 to 1"},
      {R"({"fullscreen": 1})", "\"fullscreen\" must be true or false"},
      {R"({"bindings": []})", "\"bindings\" must be an object"},
      {R"({"bindings": {"jump": {}}})", "\"bindings\".\"jump\" is no action"},
      {R"({"bindings": {"forward": {"keys": "W"}}})",
       "\"bindings\".\"forward\".\"keys\" must be a list of key names"},
      {R"({"bindings": {"forward": {"keys": ["W", ""]}}})",
       "\"bindings\".\"forward\".\"keys\" must be a list of key names"},
      {R"({"bindings": {"pause": {"gamepad": 7}}})",
       "\"bindings\".\"pause\".\"gamepad\" must be a gamepad button name"},
  };
  for (const Case& c : cases) {
    std::string problem;
    Preferences p = engine::parsePreferences(c.text, problem);
    // Looks for the expected text anywhere in the message, so a parser may say more around it.
    EXPECT_NE(problem.find(c.problem), std::string::npos) << c.text << "\n  got: " << problem;
    EXPECT_EQ(p, Preferences{}) << c.text;
  }
}

// A key or button belongs to one action at a time. The steps build on each other: each bind starts
// from the bindings the previous ones left, so their order matters.
TEST(PreferencesFile, ABindingIsTakenAwayFromTheActionThatHadIt) {
  Preferences p;
  p.bindKey(Action::Forward, "I");  // the first key is replaced, the second stays
  EXPECT_EQ(p.binding(Action::Forward).keys, (std::vector<std::string>{"I", "Up"}));
  p.bindKey(Action::TurnLeft, "Up");  // Up was forward's; A was turn left's first key
  EXPECT_EQ(p.binding(Action::TurnLeft).keys, std::vector<std::string>{"Up"});
  EXPECT_EQ(p.binding(Action::Forward).keys, std::vector<std::string>{"I"});
  p.bindKey(Action::Back, "Down");  // already its own: it moves first, nothing is lost
  EXPECT_EQ(p.binding(Action::Back).keys, (std::vector<std::string>{"Down", "S"}));
  p.bindKey(Action::Left, "A");  // a key no action has any more
  EXPECT_EQ(p.binding(Action::Left).keys, std::vector<std::string>{"A"});
  // Buttons move in the same way, but an action has just one, so the action that loses it is left
  // with an empty name.
  p.bindButton(Action::Run, "start");
  EXPECT_EQ(p.binding(Action::Run).button, "start");
  EXPECT_EQ(p.binding(Action::Pause).button, "");
}

TEST(PreferencesFile, TheFileLivesInTheUsersConfigFolder) {
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  const char* oldHome = std::getenv("HOME");
  // The values are copied before the first setenv, which may invalidate what getenv returned.
  std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
  setenv("HOME", "/home/player", 1);
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(engine::defaultPreferencesFile(), fs::path("/cfg/ranch-courier/settings.json"));
  setenv("XDG_CONFIG_HOME", "relative/cfg", 1);  // only absolute ones count
  EXPECT_EQ(engine::defaultPreferencesFile(),
            fs::path("/home/player/.config/ranch-courier/settings.json"));
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(engine::defaultPreferencesFile(),
            fs::path("/home/player/.config/ranch-courier/settings.json"));
  // The old pointers serve only as a sign of whether the variable was set, so one that was unset
  // is unset again and not left as an empty string. The checks above are EXPECT, which carries on
  // after a failure, so this restoring still runs.
  oldXdg ? setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
  oldHome ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
}

// Gives each test a temporary folder of its own, named after the test, with the settings file one
// level below it. The file and its parent are not created here, so a test starts with no settings
// unless it writes some.
class PlayerPreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("rc_prefs_" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an earlier run may have left if it ended before TearDown.
    fs::remove_all(folder);
    file = folder / "ranch-courier" / "settings.json";
  }
  void TearDown() override { fs::remove_all(folder); }
  /// The files in the settings folder, by name.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    // With an error code, a missing folder gives an empty list instead of an exception.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(file.parent_path(), ec))
      names.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted to compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path folder, file;
};

// The first engine is destroyed before the second one loads, so the binding can reach the second
// only through the file.
TEST_F(PlayerPreferencesTest, AChangeIsWrittenAtOnceAndHoldsAtTheNextStart) {
  {
    engine::Engine game;
    engine::LogCapture log(game.log());
    auto& prefs = game.system<engine::PlayerPreferences>();
    prefs.load(file);  // no file yet: the defaults, and nothing written
    EXPECT_EQ(prefs.get(), Preferences{});
    EXPECT_FALSE(fs::exists(file));
    int before = prefs.revision();
    prefs.change([](Preferences& p) { p.bindKey(Action::Forward, "I"); });
    EXPECT_GT(prefs.revision(), before);
    EXPECT_TRUE(log.errors().empty());
  }
  EXPECT_EQ(files(), std::vector<std::string>{"settings.json"});  // no temporary left behind
  engine::Engine next;
  auto& prefs = next.system<engine::PlayerPreferences>();
  prefs.load(file);
  EXPECT_EQ(prefs.get().binding(Action::Forward).keys, (std::vector<std::string>{"I", "Up"}));

  // Changing nothing writes nothing.
  fs::remove(file);
  // The file was removed just before, so any write would show by bringing it back.
  prefs.change([](Preferences&) {});
  EXPECT_FALSE(fs::exists(file));
}

// Follows a broken file through three stages: load leaves it untouched, the first change sets it
// aside and writes a good one, and later changes leave the kept copy alone.
TEST_F(PlayerPreferencesTest, ABrokenFileIsReportedAndKeptUntilTheFirstChange) {
  const std::string broken = "{\"masterVolume\": 7}";
  writeFile(file, broken);
  engine::Engine game;
  engine::LogCapture log(game.log());
  auto& prefs = game.system<engine::PlayerPreferences>();
  prefs.load(file);
  // An ASSERT, because the next check reads the first error and must not run on an empty list.
  ASSERT_EQ(log.errors().size(), 1u);
  EXPECT_EQ(log.errors()[0], "settings file " + file.string() +
                                 ": \"masterVolume\" must be a number from 0 to 1; using the "
                                 "default settings (the file is left as it is until a setting is "
                                 "changed, and then kept as settings.json.broken)");
  EXPECT_EQ(prefs.get(), Preferences{});
  EXPECT_EQ(readFile(file), broken);

  prefs.change([](Preferences& p) { p.music = 0.5f; });
  // Appends to a copy of the path, so file itself is unchanged; += adds the suffix without a
  // separator, where / would name a child.
  EXPECT_EQ(readFile(fs::path(file) += ".broken"), broken);
  std::string problem;
  EXPECT_FLOAT_EQ(engine::parsePreferences(readFile(file), problem).music, 0.5f);
  EXPECT_EQ(problem, "");
  EXPECT_TRUE(log.contains("settings file " + file.string() + ": the broken file is kept as " +
                           file.string() + ".broken"));

  // Later changes write over the new file only.
  prefs.change([](Preferences& p) { p.music = 0.2f; });
  // Had the second change set the file aside again, this copy would now hold the valid settings
  // with music at 0.5.
  EXPECT_EQ(readFile(fs::path(file) += ".broken"), broken);
  EXPECT_EQ(files(), (std::vector<std::string>{"settings.json", "settings.json.broken"}));
}

// Loading and changing together must log exactly one error, and the new value must hold in memory
// although it can't be saved.
TEST_F(PlayerPreferencesTest, AFileThatCantBeWrittenIsAnErrorAndTheChangeStillHolds) {
  // The settings folder is a file: nothing can be written under it.
  writeFile(folder / "ranch-courier", "not a folder");
  engine::Engine game;
  engine::LogCapture log(game.log());
  auto& prefs = game.system<engine::PlayerPreferences>();
  prefs.load(file);
  prefs.change([](Preferences& p) { p.vsync = false; });
  EXPECT_FALSE(prefs.get().vsync);
  ASSERT_EQ(log.errors().size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the reason after it open.
  EXPECT_EQ(log.errors()[0].rfind("settings file " + file.string() + ": ", 0), 0u)
      << log.errors()[0];
}

}  // namespace

namespace {

/// The process id of a process that ran and is gone.
pid_t goneProcess() {
  pid_t pid = fork();
  // _exit ends the child without running the exit handlers or flushing the output buffers it
  // inherited from the test process.
  if (pid == 0) _exit(0);
  // Until it is waited for, an ended child stays as a zombie and its id still counts as existing.
  waitpid(pid, nullptr, 0);
  return pid;
}

// A temporary's name ends in the id of the process that wrote it. Three are laid out: one from an
// ended process, one from a running process and one whose suffix is no process id. Only the first
// may go, and the real settings must still load.
TEST_F(PlayerPreferencesTest, AStartRemovesWhatKilledWritesLeftButNotALiveCopysTemporary) {
  writeFile(file, R"({"musicVolume": 0.25})");
  pid_t live = fork();
  // The child sleeps until it is killed below, which keeps its id alive throughout the load.
  if (live == 0) {
    pause();
    _exit(0);
  }
  const fs::path stale = fs::path(file) += ".tmp-" + std::to_string(goneProcess());
  const fs::path busy = fs::path(file) += ".tmp-" + std::to_string(live);
  const fs::path other = fs::path(file) += ".tmp-mine";
  for (const fs::path& f : {stale, busy, other})
    writeFile(f, "{\"musicVolume\": 0.");

  engine::Engine game;
  engine::LogCapture log(game.log());
  auto& prefs = game.system<engine::PlayerPreferences>();
  prefs.load(file);
  // The child is ended only after load has run, and before the checks, so it is reaped whatever
  // they find.
  kill(live, SIGKILL);
  waitpid(live, nullptr, 0);

  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(busy));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_FLOAT_EQ(prefs.get().music, 0.25f);
  EXPECT_TRUE(log.errors().empty());
}

}  // namespace

namespace {

// Each case puts something unreadable as settings at the file's path. Load must return, log one
// line with the reason and keep the defaults.
TEST_F(PlayerPreferencesTest, ASettingsFileThatIsNoFileIsOneLineAndTheDefaults) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reason;
  };
  const Case cases[] = {
      {"a folder", [](const fs::path& f) { fs::create_directories(f); }, "is a folder, not a file"},
      // Opened blocking, a FIFO nobody writes to would hold the start for ever.
      {"a FIFO", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0644), 0); },
       "is a FIFO, not a file"},
      {"a link to an endless device", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
       "is a device, not a file"},
      {"too big",
       [](const fs::path& f) {
         // The padding alone equals the limit, and the 20 other characters take the file past it.
         // Spaces are legal there, so the text is valid JSON and size is the only ground for
         // refusing it.
         writeFile(f,
                   "{\"musicVolume\": 0.5" + std::string(engine::kPreferencesFileLimit, ' ') + "}");
       },
       "is larger than 1 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's entry, whether folder, FIFO or link; a link is removed itself,
    // not what it points to.
    fs::remove_all(file);
    fs::create_directories(file.parent_path());
    c.make(file);
    engine::Engine game;
    engine::LogCapture log(game.log());
    auto& prefs = game.system<engine::PlayerPreferences>();
    prefs.load(file);
    // Comparing the whole list also proves that nothing else was logged as an error.
    EXPECT_EQ(log.errors(), std::vector<std::string>{
                                "settings file " + file.string() + ": " + c.reason +
                                "; using the default settings (the file is left as it is until "
                                "a setting is changed, and then kept as settings.json.broken)"});
    EXPECT_EQ(prefs.get(), Preferences{});
  }
}

}  // namespace
