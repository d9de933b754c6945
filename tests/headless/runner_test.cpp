// The scenario runner and its base verbs, on a tiny scene built in code.

#include <gtest/gtest.h>

#include <sstream>

#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "platform/frontend/headless/scenario.h"

namespace engine {
namespace {

// Gives the scripts something to call whose effect shows from outside: a changed field, a log
// line, an error line or a stopped clock.
class RunnerCounter : public Component {
 public:
  int32_t count = 0;
  std::string label = "start";
  void Bump() { ++count; }
  void Add(int32_t n) { count += n; }
  void Log() { engine().log().info("counter at " + std::to_string(count)); }
  void Fail() { engine().log().error("counter failed"); }
  // Stops scaled time, which lets a script show that the wait verb goes by unscaled time.
  void Freeze() { engine().time().setTimeScale(0); }
};

// These strings are the names the scripts use, as in "call /Root#RunnerCounter Add 5", and the
// ones that print shows for fields. Changing one here breaks the cases that spell it out.
RC_REGISTER_COMPONENT(RunnerCounter, [](auto& k) {
  k.field("count", &RunnerCounter::count);
  k.field("label", &RunnerCounter::label);
  k.operation("Bump", &RunnerCounter::Bump);
  k.operation("Add", &RunnerCounter::Add);
  k.operation("Log", &RunnerCounter::Log);
  k.operation("Fail", &RunnerCounter::Fail);
  k.operation("Freeze", &RunnerCounter::Freeze);
});

// Counts the frames its object has lived through. Printing it is how the cases learn how many
// frames a verb really ran, and it goes on counting at time scale 0.
class RunnerTicker : public Component {
 public:
  int32_t frames = 0;
  void onFrame() override { ++frames; }
};

RC_REGISTER_COMPONENT(RunnerTicker, [](auto& k) { k.field("frames", &RunnerTicker::frames); });

// Two scenes, "Yard" and "Barn": /Root (counter, ticker) with an inactive child /Root/Hidden.
class RunnerScenes : public SceneProvider {
 public:
  // Has to agree with indexOf(), which is the same table read the other way round.
  std::optional<std::string> nameAt(int i) const override {
    if (i == 0) return "Yard";
    if (i == 1) return "Barn";
    return std::nullopt;
  }
  int indexOf(const std::string& name) const override {
    return name == "Yard" ? 0 : name == "Barn" ? 1 : -1;
  }
  // Fills the error and returns null for an unknown name, which is the path "load Nowhere" takes.
  // For a known name each call builds a new scene, so counts start again from zero.
  std::unique_ptr<Scene> build(const std::string& name, std::string& error) override {
    if (indexOf(name) < 0) {
      error = "no scene " + name;
      return nullptr;
    }
    auto scene = std::make_unique<Scene>(name, indexOf(name));
    GameObject& root = scene->createObject({.name = "Root"});
    root.addComponent<RunnerCounter>();
    // The second component on the same object is what makes "call /Root Bump" ambiguous, so
    // scripts have to add #RunnerCounter.
    root.addComponent<RunnerTicker>();
    root.addChild({.name = "Hidden", .active = false});
    return scene;
  }
};

// The code is 0 when the script passes, 1 when a line fails while running and 2 when the text is
// malformed and nothing is run.
struct RunResult {
  int code;
  std::string out;
};

// Every script gets its own engine and scenes, so nothing it loads or freezes carries over to
// another case.
RunResult run(const std::string& text) {
  Engine engine;
  engine.setSceneProvider(std::make_unique<RunnerScenes>());
  std::ostringstream out;
  int code;
  {
    // The inner block ends the runner before the output is read, while the engine and stream it
    // was given still exist. At 60 steps a second, "wait 1" comes to 60 frames and "wait 0.5" to
    // 30.
    scenario::Runner runner(engine, out, 1.0 / 60);
    code = runner.runText(text, "test.scenario");
  }
  return {code, out.str()};
}

struct VerbCase {
  const char* name;
  const char* script;
  int code;
  const char* output;  // a piece of the output that must be there ("" for none)
};

class RunnerVerbs : public ::testing::TestWithParam<VerbCase> {};

TEST_P(RunnerVerbs, GivesTheExitCodeAndOutput) {
  const VerbCase& c = GetParam();
  RunResult r = run(c.script);
  EXPECT_EQ(r.code, c.code) << r.out;
  // Looks for a piece of the output, so a case can name the one line it cares about and ignore the
  // rest.
  EXPECT_NE(r.out.find(c.output), std::string::npos) << r.out;
}

// Add 5 and then Bump make the count 6. The frame totals show that loading adds none of its own:
// "frames 10" right after a load prints exactly 10. An error line in the log doesn't fail a
// script, so that case still ends with 0. The names become part of the test names, so they must be
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunnerVerbs,
    ::testing::Values(
        VerbCase{"set_and_expect_setting", "set HLevel 3\nexpect setting HLevel 3\n", 0, ""},
        VerbCase{"expect_setting_absent_reads_0", "expect setting Nothing 0\n", 0, ""},
        VerbCase{"expect_setting_fails", "set HLevel 3\nexpect setting HLevel 4\n", 1,
                 "FAIL line 2: setting HLevel = 4, found 3"},
        VerbCase{"load_prints_scene", "load Yard\nexpect scene Yard\n", 0, "scene Yard\n"},
        VerbCase{"load_unknown_scene_fails", "load Nowhere\n", 1, "FAIL line 1: scene Nowhere"},
        VerbCase{"expect_scene_fails", "load Yard\nexpect scene Barn\n", 1,
                 "FAIL line 2: scene Barn, found Yard"},
        VerbCase{"frames_run_frames", "load Yard\nframes 10\nexpect setting X 0\nprint /Root\n", 0,
                 "frames = 10\n"},
        VerbCase{"wait_runs_unscaled_time", "load Yard\nwait 1\nprint /Root\n", 0, "frames = 60\n"},
        VerbCase{"wait_runs_at_timescale_0",
                 "load Yard\ncall /Root#RunnerCounter Freeze\nwait 0.5\nprint /Root\n", 0,
                 "frames = 30\n"},
        VerbCase{"call_with_argument",
                 "load Yard\ncall /Root#RunnerCounter Add 5\ncall /Root#RunnerCounter Bump\n"
                 "print /Root\n",
                 0, "count = 6"},
        VerbCase{"call_unknown_operation_fails", "load Yard\ncall /Root#RunnerCounter Jump\n", 1,
                 "FAIL line 2: a call of Jump on /Root#RunnerCounter"},
        VerbCase{"call_without_kind_is_ambiguous", "load Yard\ncall /Root Bump\n", 1,
                 "has several components"},
        VerbCase{"call_missing_object_fails", "load Yard\ncall /Nope#RunnerCounter Bump\n", 1,
                 "no object at /Nope"},
        VerbCase{"expect_active", "load Yard\nexpect active /Root\nexpect inactive /Root/Hidden\n",
                 0, ""},
        VerbCase{"expect_active_fails", "load Yard\nexpect active /Root/Hidden\n", 1,
                 "FAIL line 2: /Root/Hidden active, found it inactive"},
        VerbCase{"expect_inactive_fails", "load Yard\nexpect inactive /Root\n", 1,
                 "FAIL line 2: /Root inactive, found it active"},
        VerbCase{"expect_active_missing_object", "load Yard\nexpect active /Ghost\n", 1,
                 "found no such object"},
        VerbCase{"log_lines_printed_and_expected",
                 "load Yard\ncall /Root#RunnerCounter Log\nexpect log \"counter at 0\"\n", 0,
                 "log counter at 0\n"},
        VerbCase{"error_lines_printed", "load Yard\ncall /Root#RunnerCounter Fail\n", 0,
                 "error counter failed\n"},
        VerbCase{"expect_log_fails", "load Yard\nexpect log \"never written\"\n", 1,
                 "FAIL line 2: log line \"never written\""},
        VerbCase{"expect_timescale", "expect timescale 1\n", 0, ""},
        VerbCase{"expect_timescale_fails",
                 "load Yard\ncall /Root#RunnerCounter Freeze\nexpect timescale 1\n", 1,
                 "FAIL line 3: time scale 1, found 0"},
        VerbCase{"print_shows_fields_and_children", "load Yard\nprint /Root\n", 0,
                 "    label = \"start\"\n"},
        VerbCase{"comments_and_blank_lines",
                 "# a comment\n\n   \nset A 1 # trailing comment\nexpect setting A 1\n", 0, ""},
        VerbCase{"failure_stops_the_run", "expect setting A 1\nset B 2\nexpect setting B 3\n", 1,
                 "FAIL line 1:"}),
    [](const auto& param) { return std::string(param.param.name); });

// The bad line must be the third one of the script, because the test looks for that line number in
// the message.
struct MalformedCase {
  const char* name;
  const char* script;
};

class RunnerMalformed : public ::testing::TestWithParam<MalformedCase> {};

// A malformed line is found before anything runs: nothing is printed and the exit code is 2.
TEST_P(RunnerMalformed, IsRefusedBeforeAnythingRuns) {
  // Complaints about malformed text go to the error stream and not to the runner's output, so they
  // are captured separately. The capture has to start before the run.
  testing::internal::CaptureStderr();
  RunResult r = run(GetParam().script);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(r.code, 2);
  // Each script begins with "load Yard", which prints a scene line when it runs. That makes this
  // check proof that the good lines before the bad one were held back too.
  EXPECT_EQ(r.out, "");
  EXPECT_NE(err.find("test.scenario:3:"), std::string::npos) << err;
}

// At 60 steps a second, 4e7 seconds would be 2,400,000,000 frames, more than the 2,147,483,647 a
// 32-bit signed integer can hold. The drive time is refused in the same way as a wait.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunnerMalformed,
    ::testing::Values(MalformedCase{"unknown_verb", "load Yard\nset A 1\njump 3\n"},
                      MalformedCase{"too_few_arguments", "load Yard\n\nset A\n"},
                      MalformedCase{"too_many_arguments", "load Yard\n#\nframes 1 2\n"},
                      MalformedCase{"not_a_number", "load Yard\nset A 1\nwait soon\n"},
                      MalformedCase{"negative_frames", "load Yard\nset A 1\nframes -1\n"},
                      MalformedCase{"integer_too_big", "load Yard\nset A 1\nset A 9999999999\n"},
                      MalformedCase{"unclosed_quote", "load Yard\nset A 1\nexpect log \"open\n"},
                      MalformedCase{"path_without_slash", "load Yard\nset A 1\nprint Root\n"},
                      // Waits whose frame count would not fit, which once ran a frame and passed.
                      MalformedCase{"wait_too_long", "load Yard\nset A 1\nwait 1e12\n"},
                      MalformedCase{"wait_past_the_limit", "load Yard\nset A 1\nwait 4e7\n"},
                      MalformedCase{"frames_too_many", "load Yard\nset A 1\nframes 9999999999\n"},
                      MalformedCase{"drive_too_long", "load Yard\nset A 1\ndrive-to /Root 1e12\n"}),
    [](const auto& param) { return std::string(param.param.name); });

// Compares the whole message, so the limit and usage text are fixed here. The longest wait, 100000
// seconds, is 6,000,000 frames at this step and fits easily in 32 bits.
TEST(ScenarioRunner, ALongWaitIsRefusedWithTheLimit) {
  testing::internal::CaptureStderr();
  RunResult r = run("wait 1e12\n");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(err,
            "test.scenario:1: SECONDS must be a number from 0 to 100000 (the longest wait); usage: "
            "wait SECONDS\n");
}

// Scenario text quoted in a message can't drive the terminal.
TEST(ScenarioRunner, ControlBytesOfTheScenarioAreShownEscaped) {
  testing::internal::CaptureStderr();
  // An unknown command is found while the text is read, so the escaped name appears on the error
  // stream and the code is 2.
  RunResult malformed = run("\x1b[2Jjump\n");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(malformed.code, 2);
  EXPECT_EQ(err, "test.scenario:1: unknown command \"\\x1B[2Jjump\"\n");

  // Here the control bytes sit in a valid quoted argument, so the script starts running and fails
  // on its second line. The message then goes through the other path, the runner's own output,
  // which must escape them too.
  RunResult failed = run("load Yard\nexpect scene \"\x1b]0;title\x07\"\n");
  EXPECT_EQ(failed.code, 1);
  EXPECT_NE(failed.out.find("FAIL line 2: scene \\x1B]0;title\\x07, found Yard"), std::string::npos)
      << failed.out;
  // Checks the whole output for the raw byte, in case it slips through somewhere other than the
  // failure line.
  EXPECT_EQ(failed.out.find('\x1b'), std::string::npos);
}

TEST(ScenarioSplitLine, HandlesQuotesEscapesAndComments) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  // Quotes keep spaces inside one word, and a backslash inside them takes the next quote or
  // backslash literally. A # starts a comment only at the beginning of a word:
  // "/Canvas/Timer#Text" stays whole, and component paths depend on that.
  const Case cases[] = {
      {"set HLevel 2", {"set", "HLevel", "2"}},
      {"  \tframes   3  ", {"frames", "3"}},
      {"expect log \"Take horse to truck.\"", {"expect", "log", "Take horse to truck."}},
      {"expect log \"say \\\"hi\\\" \\\\ ok\"", {"expect", "log", "say \"hi\" \\ ok"}},
      {"expect text \"\"", {"expect", "text", ""}},
      {"call /Canvas/Timer#Text Show # comment", {"call", "/Canvas/Timer#Text", "Show"}},
      {"# whole line", {}},
  };
  for (const Case& c : cases) {
    std::string error;
    auto words = scenario::splitLine(c.line, error);
    // Tests whether the split worked, not whether it found words: a line holding only a comment
    // succeeds with an empty list.
    ASSERT_TRUE(words) << c.line << ": " << error;
    EXPECT_EQ(*words, c.words) << c.line;
  }
  std::string error;
  EXPECT_FALSE(scenario::splitLine("expect log \"unclosed", error));
  EXPECT_EQ(error, "unclosed quote");
  // Text directly after a closing quote is refused and not joined to the quoted word.
  EXPECT_FALSE(scenario::splitLine("expect log \"a\"b", error));
}

// The engine outlives the runner here. A runner still attached after its end would leave the
// engine calling into a destroyed object.
TEST(ScenarioRunner, StopsPrintingWhenDestroyed) {
  Engine engine;
  engine.setSceneProvider(std::make_unique<RunnerScenes>());
  std::ostringstream out;
  {
    scenario::Runner runner(engine, out, 1.0 / 60);
    EXPECT_EQ(runner.runText("load Yard\n", "a.scenario"), 0);
  }
  // Copied once the runner is gone. The scene change and the log line that follow are both things
  // a live runner would print.
  std::string before = out.str();
  engine.loadScene("Barn");
  engine.step(1.0 / 60);
  engine.log().info("after the runner");
  EXPECT_EQ(out.str(), before);
  // Shows that the engine really did load the scene, so the unchanged output isn't just the result
  // of nothing having happened.
  EXPECT_EQ(engine.scene().name(), "Barn");
}

}  // namespace
}  // namespace engine
