// The verbs that change objects and fields by hand, hold keys and restart the game: what they
// refuse before a run, how they fail, and what a restart keeps.

#include <gtest/gtest.h>

#include <sstream>

#include "platform/core/registry.h"
#include "platform/core/settings.h"
#include "platform/engine/engine.h"
#include "platform/frontend/headless/scenario.h"
#include "platform/physics/physics.h"
#include "platform/services/services.h"
#include "platform/ui/text.h"
#include "tests/support/one_scene.h"

namespace engine {
namespace {

// A component with a field of each kind a scenario writes.
class VerbProbe : public Component {
 public:
  // The starting values are part of the tests. The scripts read them back unchanged, failure
  // messages quote them ("found 0", "found 1.5"), and the restart test takes a count of 0 after
  // setting 9 as its sign that the object was built anew.
  int32_t count = 0;
  float speed = 1.5f;
  bool on = true;
  std::string label = "start";
  Vec3 offset{1, 2, 3};
  // Both references start unset, which scripts read back as "none". A value for target is a bare
  // path such as /Other, while caption refers to a component and needs the kind as well, as in
  // /Other#Text.
  ObjectRef target;
  Ref<Text> caption;
  // No case expects these contents. The field lets a script name an array and be refused with exit
  // code 2.
  std::vector<int32_t> list{1, 2};
  // Counts the frames this component was given, which shows whether it is enabled: five frames
  // while disabled leave it at 0, and two more after enabling bring it to 2.
  int32_t frames = 0;
  void onFrame() override { ++frames; }
  // The case that calls this runs one frame before it expects the object to be absent, so it does
  // not depend on the object being gone as soon as the call returns.
  void Vanish() { gameObject().destroy(); }
  // Sends through the Services of the engine that owns this component, so a call made after a
  // restart goes out from the new engine and not from the one the runner was given at first.
  void Announce() { engine().system<Services>().sendEvent("probe_announced"); }
};

// The names given here are the ones scripts must write: the kind after the # in a path, then a
// field, or an operation for the call verb. Renaming one breaks the scripts below, although the
// C++ still compiles.
RC_REGISTER_COMPONENT(VerbProbe, [](auto& k) {
  // The order matters: the unknown_field case expects the message to list the fields as "count,
  // speed", so these two must stay first.
  k.field("count", &VerbProbe::count);
  k.field("speed", &VerbProbe::speed);
  k.field("on", &VerbProbe::on);
  k.field("label", &VerbProbe::label);
  k.field("offset", &VerbProbe::offset);
  k.field("target", &VerbProbe::target);
  k.field("caption", &VerbProbe::caption);
  k.field("list", &VerbProbe::list);
  k.field("frames", &VerbProbe::frames);
  // Operations are registered apart from the fields and are reached with the call verb, as in
  // "call /Probe#VerbProbe Vanish".
  k.operation("Vanish", &VerbProbe::Vanish);
  k.operation("Announce", &VerbProbe::Announce);
});

// "Pen": /Probe (VerbProbe, Text, a dynamic RigidBody) and /Other (Text).
std::unique_ptr<SceneProvider> penScenes() {
  // The lambda builds the objects afresh whenever the scene is made, so changes made by one script
  // or one game do not carry over into the next load.
  return std::make_unique<test_support::OneScene>("Pen", [](Scene& scene) {
    GameObject& probe = scene.createObject({.name = "Probe"});
    probe.addComponent<VerbProbe>();
    // The colour and alignment cases write to this Text. The alignment_differs case also relies on
    // its alignment being Center when nothing has set it.
    probe.addComponent<Text>();
    // The move test gives this body a velocity and then checks that the move took it away.
    probe.addComponent<RigidBody>();
    probe.addComponent<BoxCollider>();
    // Other goes without a VerbProbe on purpose. The enable_missing_kind case expects the message
    // "it has: Text", so a further component here would change the text it looks for.
    GameObject& other = scene.createObject({.name = "Other"});
    other.addComponent<Text>();
  });
}

// The code is what runText returned: 0 when the script passed, 1 when a line failed as it ran, 2
// when the script was refused. Failures are looked for in out and refusals in err.
struct RunResult {
  int code;
  std::string out;
  std::string err;
};

// Runs one script on an engine of its own, so cases share no state and can run in any order. With
// the default null launcher, restart has nothing to make a new game with and fails with exit code
// 1.
RunResult run(const std::string& text, scenario::GameLauncher* launcher = nullptr) {
  Engine engine;
  engine.setSceneProvider(penScenes());
  std::ostringstream out;
  int code;
  // GoogleTest allows one stderr capture at a time, so this call must stay paired with
  // GetCapturedStderr() below. A return added between the two would leave the capture open for the
  // next case.
  testing::internal::CaptureStderr();
  {
    // The inner block ends the runner before out and the captured stderr are read, so anything it
    // writes while being destroyed is part of the result.
    scenario::Runner runner(engine, out, 1.0 / 60);
    runner.setLauncher(launcher);
    code = runner.runText(text, "test.scenario");
  }
  return {code, out.str(), testing::internal::GetCapturedStderr()};
}

// One script and what it must give. The name becomes part of the GoogleTest test name, so it has
// to be unique and made of letters, digits and underscores.
struct VerbCase {
  const char* name;
  const char* script;
  int code;
  const char* output;  // a piece of stdout (exit 0 or 1) or stderr (exit 2)
};

class SceneEditVerbs : public ::testing::TestWithParam<VerbCase> {};

// Compares the exit code, then looks for the expected piece in the stream that belongs to that
// code. Both streams are printed on failure, since a wrong code usually means the message went to
// the other one.
TEST_P(SceneEditVerbs, GiveTheExitCodeAndMessage) {
  const VerbCase& c = GetParam();
  RunResult r = run(c.script);
  EXPECT_EQ(r.code, c.code) << r.out << r.err;
  const std::string& where = c.code == 2 ? r.err : r.out;
  // An empty expected piece is found at position 0 of any string, so the cases that give "" test
  // the exit code alone.
  EXPECT_NE(where.find(c.output), std::string::npos) << r.out << r.err;
}

// Scripts that expect exit code 2 leave out "load Pen": a bad name or value must be refused from
// the text and the registered kinds, with no scene loaded. Limits to keep in mind: a tolerance
// includes its edge, so 7 passes for 6 within 1, while 1.5 misses 1.4 within 0.05 because they
// differ by 0.1. The values 1e39 and 1e308 fit a double but not a float, whose largest value is
// about 3.4e38. A colour written with three numbers reads back with an alpha of 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneEditVerbs,
    ::testing::Values(
        // Fields read back in each kind; a tolerance only where numbers are compared.
        VerbCase{"fields_of_each_kind",
                 "load Pen\nexpect field /Probe#VerbProbe count 0\n"
                 "expect field /Probe#VerbProbe speed 1.5\n"
                 "expect field /Probe#VerbProbe on true\n"
                 "expect field /Probe#VerbProbe label start\n"
                 "expect field /Probe#VerbProbe offset 1,2,3\n"
                 "expect field /Probe#VerbProbe target none\n"
                 "expect field /Probe#VerbProbe caption none\n",
                 0, ""},
        VerbCase{"set_and_expect_references",
                 "load Pen\nset-field /Probe#VerbProbe target /Other\n"
                 "set-field /Probe#VerbProbe caption /Other#Text\n"
                 "expect field /Probe#VerbProbe target /Other\n"
                 "expect field /Probe#VerbProbe caption /Other#Text\n",
                 0, ""},
        VerbCase{"set_text_with_blanks",
                 "load Pen\nset-field /Probe#VerbProbe label \"Take horse to truck.\"\n"
                 "expect field /Probe#VerbProbe label \"Take horse to truck.\"\n",
                 0, ""},
        // Text written into a field is printed with its control bytes escaped.
        VerbCase{"printed_text_is_printable",
                 "load Pen\nset-field /Probe#VerbProbe label \"red\x1b[31m\"\nprint /Probe\n", 0,
                 "label = \"red\\x1B[31m\""},
        VerbCase{"integer_within_tolerance",
                 "load Pen\nset-field /Probe#VerbProbe count 7\n"
                 "expect field /Probe#VerbProbe count 6 1\n",
                 0, ""},
        VerbCase{"expect_field_fails_with_found_value",
                 "load Pen\nexpect field /Probe#VerbProbe count 5\n", 1,
                 "FAIL line 2: /Probe#VerbProbe count = 5, found 0"},
        VerbCase{"expect_field_outside_tolerance",
                 "load Pen\nexpect field /Probe#VerbProbe speed 1.4 0.05\n", 1,
                 "speed = 1.4 (within 0.05), found 1.5"},
        VerbCase{"expect_vector_fails", "load Pen\nexpect field /Probe#VerbProbe offset 1,2,4\n", 1,
                 "offset = (1, 2, 4), found (1, 2, 3)"},
        VerbCase{"expect_reference_fails",
                 "load Pen\nexpect field /Probe#VerbProbe target /Other\n", 1,
                 "target = /Other, found none"},
        VerbCase{"reference_to_missing_object_fails",
                 "load Pen\nset-field /Probe#VerbProbe target /Ghost\n", 1,
                 "FAIL line 2: target set to /Ghost, found no object at /Ghost"},
        VerbCase{"reference_to_missing_component_fails",
                 "load Pen\nset-field /Probe#VerbProbe caption /Other#Text\n"
                 "set-field /Probe#VerbProbe caption /Probe/Nope#Text\n",
                 1, "found no object at /Probe/Nope"},
        VerbCase{"field_of_missing_component_fails",
                 "load Pen\nset-field /Other#VerbProbe count 1\n", 1,
                 "a component at /Other#VerbProbe, found /Other has no VerbProbe"},
        VerbCase{"unknown_kind", "set-field /Probe#Nonesuch count 1\n", 2,
                 "no component kind \"Nonesuch\""},
        VerbCase{"unknown_field", "expect field /Probe#VerbProbe cuont 1\n", 2,
                 "VerbProbe has no field \"cuont\" (its fields: count, speed"},
        VerbCase{"path_without_kind", "set-field /Probe count 1\n", 2, "PATH#Kind"},
        VerbCase{"value_of_wrong_form", "set-field /Probe#VerbProbe count 1.5\n", 2,
                 "count: \"1.5\" is not a 32-bit integer"},
        VerbCase{"number_out_of_range", "set-field /Probe#VerbProbe speed 1e39\n", 2,
                 "out of range"},
        VerbCase{"vector_of_two", "set-field /Probe#VerbProbe offset 1,2\n", 2,
                 "not a vector of three numbers"},
        VerbCase{"boolean_spelt_otherwise", "set-field /Probe#VerbProbe on yes\n", 2,
                 "a boolean is true or false"},
        VerbCase{"reference_of_the_wrong_kind",
                 "set-field /Probe#VerbProbe caption /Other#RigidBody\n", 2,
                 "a RigidBody is not one"},
        VerbCase{"object_reference_with_kind", "set-field /Probe#VerbProbe target /Other#Text\n", 2,
                 "an object reference is a path without #Kind"},
        VerbCase{"array_field", "set-field /Probe#VerbProbe list 1\n", 2, "arrays are not written"},
        VerbCase{"tolerance_on_a_boolean", "expect field /Probe#VerbProbe on true 1\n", 2,
                 "a tolerance is for numbers and vectors"},
        VerbCase{"negative_tolerance", "expect field /Probe#VerbProbe speed 1 -1\n", 2,
                 "TOL must be a number, 0 or more"},
        // Colours and enums are written as scene data writes them.
        VerbCase{"colour_and_alignment",
                 "load Pen\nset-field /Probe#Text color \"#ff000080\"\n"
                 "expect field /Probe#Text color \"#ff000080\"\n"
                 "set-field /Probe#Text color \"(0, 0.5, 1)\"\n"
                 "expect field /Probe#Text color 0,0.5,1,1\n"
                 "set-field /Probe#Text alignment Left\nexpect field /Probe#Text alignment Left\n",
                 0, ""},
        VerbCase{"colour_of_the_wrong_form", "set-field /Probe#Text color red\n", 2,
                 "color: \"red\" is not a colour"},
        VerbCase{"colour_out_of_range", "set-field /Probe#Text color 1,2,0\n", 2,
                 "color: a colour holds numbers from 0 to 1, not number 2"},
        VerbCase{"alignment_of_no_name", "set-field /Probe#Text alignment Middle\n", 2,
                 "alignment: \"Middle\" is not a text alignment (write \"Left\", \"Center\" or "
                 "\"Right\")"},
        VerbCase{"alignment_differs", "load Pen\nexpect field /Probe#Text alignment Right\n", 1,
                 "alignment = Right, found Center"},

        // Objects and components.
        VerbCase{"hide_missing_object", "load Pen\nhide /Ghost\n", 1,
                 "FAIL line 2: an object at /Ghost, found none"},
        VerbCase{"disable_stops_the_frames",
                 "load Pen\ndisable /Probe#VerbProbe\nframes 5\nexpect field /Probe#VerbProbe "
                 "frames 0\nenable /Probe#VerbProbe\nframes 2\n"
                 "expect field /Probe#VerbProbe frames 2\n",
                 0, ""},
        VerbCase{"enable_missing_kind", "load Pen\nenable /Other#VerbProbe\n", 1,
                 "/Other has no VerbProbe (it has: Text)"},
        VerbCase{"enable_needs_a_kind", "enable /Probe\n", 2, "PATH#Kind"},
        VerbCase{"expect_absent_fails_for_a_hidden_object",
                 "load Pen\nhide /Other\nexpect absent /Other\n", 1,
                 "FAIL line 3: no object at /Other, found one (inactive)"},
        VerbCase{"expect_absent_after_destroy",
                 "load Pen\ncall /Probe#VerbProbe Vanish\nframes 1\nexpect absent /Probe\n", 0, ""},
        VerbCase{"move_missing_object", "load Pen\nmove /Ghost 1 2 3\n", 1, "found none"},
        VerbCase{"move_not_a_number", "move /Probe 1 two 3\n", 2, "\"two\" is not a number"},
        VerbCase{"move_out_of_range", "move /Probe 1e308 0 0\n", 2, "1e308 is out of range"},

        // Axes: a name of no axis would hold nothing and test nothing.
        VerbCase{"axis_unknown_name", "axis Vertcal 1\n", 2,
                 "unknown axis \"Vertcal\" (axes: Vertical, Horizontal, run)"},
        VerbCase{"axis_name_in_the_wrong_case", "axis vertical 1\n", 2,
                 "unknown axis \"vertical\""},
        VerbCase{"axis_known_names", "axis Vertical 1\naxis Horizontal -1\naxis run 0.5\n", 0, ""},

        // Keys.
        VerbCase{"hold_unknown_key", "hold Tab\n", 2, "unknown key \"Tab\""},
        VerbCase{"release_a_key_not_held", "release Up\n", 1,
                 "FAIL line 1: key Up held, found it up"},
        VerbCase{"hold_twice", "hold Up\nhold Up\n", 1, "FAIL line 2: key Up up, found it held"},

        // A runner that did not make the game can't make it again.
        VerbCase{"restart_without_launcher", "restart\n", 1, "FAIL line 1: this runner cannot"},
        VerbCase{"restart_takes_no_arguments", "restart now\n", 2, "usage: restart"}),
    [](const auto& param) { return std::string(param.param.name); });

// Three scripts go through one runner, so the scene loaded by the first is still there for the two
// that move the object.
TEST(MoveVerb, PlacesTheObjectTurnsItAndStopsItsBody) {
  Engine engine;
  engine.setSceneProvider(penScenes());
  std::ostringstream out;
  scenario::Runner runner(engine, out, 1.0 / 60);
  ASSERT_EQ(runner.runText("load Pen\n", "a.scenario"), 0) << out.str();
  // This pointer is used until the end of the test, which works because neither of the later
  // scripts loads a scene or destroys the object.
  GameObject* probe = engine.scene().findPath("/Probe");
  // Without this velocity the test could not tell a move that stops the body from one that merely
  // places it. At 5 units a second, ten frames of 1/60 s would carry the object about 0.83 along
  // x, far outside the 1e-4 allowed below.
  probe->getComponent<RigidBody>()->setVelocity({5, 0, 0});
  // A step with the velocity set gets the body moving before the move verb is tried.
  engine.step(1.0 / 60);

  // The fourth number is the heading in degrees about the y axis. The ten frames give any leftover
  // velocity time to show in the position.
  ASSERT_EQ(runner.runText("move /Probe 10 0.5 -4 90\nframes 10\n", "b.scenario"), 0) << out.str();
  Vec3 p = probe->position();
  EXPECT_NEAR(p.x, 10, 1e-4);
  EXPECT_NEAR(p.y, 0.5, 1e-4);
  EXPECT_NEAR(p.z, -4, 1e-4);
  EXPECT_NEAR(probe->eulerAngles().y, 90, 1e-3);

  // Without a yaw the heading stays.
  ASSERT_EQ(runner.runText("move /Probe 0 0 0\n", "c.scenario"), 0) << out.str();
  EXPECT_NEAR(probe->eulerAngles().y, 90, 1e-3);
}

// A launcher as a front end would give: a new engine on the same (in-memory) settings.
class PenLauncher : public scenario::GameLauncher {
 public:
  std::string unsavedAtEnd;  // what `end` reports as not saved
  // Lets a test check that one restart ends the old game exactly once.
  int ends = 0;

  // Makes the game that a runner starts with. The launcher keeps ownership, so the returned
  // pointer dangles once relaunch() has run.
  Engine* first() {
    make();
    return game_.get();
  }
  // Must come before relaunch(), which destroys the game: the settings are copied out here while
  // the engine still exists. An empty result means that everything was saved.
  std::string end(Engine& game) override {
    ++ends;
    // The cast to a reference throws std::bad_cast for any other kind of settings. It holds for
    // games built by make(), which installs MemorySettings.
    kept_ = dynamic_cast<MemorySettings&>(game.settings()).values();
    // The message is logged as well as returned, and the second restart test looks for both: the
    // "error" line from the log and the FAIL line built from the result.
    if (!unsavedAtEnd.empty()) game.log().error(unsavedAtEnd);
    return unsavedAtEnd;
  }
  Engine* relaunch(std::string&) override {
    // The old engine goes first. make() builds the new one before assigning it to game_, so
    // without this reset two engines would exist side by side for a while.
    game_.reset();
    make();
    return game_.get();
  }
  // The restart test expects to be in Pen after a restart without a load of its own, and this is
  // the name that takes it there.
  std::optional<std::string> startScene() override { return "Pen"; }

 private:
  // Serves the first game and the later ones alike. On the first call kept_ is empty, so that game
  // starts without settings; after end() it holds the old game's values.
  void make() {
    game_ = std::make_unique<Engine>();
    auto settings = std::make_unique<MemorySettings>();
    // The values go in before the settings are moved into the engine, because the local pointer is
    // null after the move.
    for (auto& [key, value] : kept_)
      settings->setInt(key, value);
    game_->setSettings(std::move(settings));
    game_->setSceneProvider(penScenes());
  }
  std::unique_ptr<Engine> game_;
  // Carries the settings from end() to the next make(). It belongs to the launcher because the
  // engine's own settings are destroyed with the engine.
  std::map<std::string, int32_t, std::less<>> kept_;
};

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
int occurrences(const std::string& text, const std::string& piece) {
  int n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    ++n;
  return n;
}

// The script leaves two marks before the restart, a setting of 4 and a field of 9. Afterwards the
// setting must still be 4 and the field back at 0, which tells a rebuilt game with kept settings
// from one that merely went on.
TEST(RestartVerb, StartsANewGameThatKeepsTheSettingsAndTheRunsRecords) {
  PenLauncher launcher;
  Engine* first = launcher.first();
  std::ostringstream out;
  int code;
  {
    // The launcher is declared before the runner and so outlives it. The pointer first must not be
    // used after runText, since the restart destroys that engine.
    scenario::Runner runner(*first, out, 1.0 / 60);
    runner.setLauncher(&launcher);
    code = runner.runText(
        "set HLevel 4\nload Pen\ncall /Probe#VerbProbe Announce\nset-field /Probe#VerbProbe count "
        "9\n"
        "restart\nexpect scene Pen\nexpect setting HLevel 4\n"
        "expect field /Probe#VerbProbe count 0\n"
        // Events are counted over the whole run, and the new game's events are heard too.
        "call /Probe#VerbProbe Announce\nexpect event-count probe_announced 2\n",
        "restart.scenario");
  }
  EXPECT_EQ(code, 0) << out.str();
  EXPECT_EQ(launcher.ends, 1);
  // The load and the restart each print the scene; each event is printed once.
  EXPECT_EQ(occurrences(out.str(), "scene Pen\n"), 2) << out.str();
  // One event comes from each game. Had the new game's events been missed this would be 1, and had
  // the runner listened twice it would be 3.
  EXPECT_EQ(occurrences(out.str(), "event probe_announced\n"), 2) << out.str();
}

TEST(RestartVerb, ProgressNotSavedAtTheEndFailsTheScenario) {
  PenLauncher launcher;
  launcher.unsavedAtEnd = "settings file /x/settings.db: not saved (disk full): HLevel = 4";
  Engine* first = launcher.first();
  std::ostringstream out;
  int code;
  {
    scenario::Runner runner(*first, out, 1.0 / 60);
    runner.setLauncher(&launcher);
    code = runner.runText("set HLevel 4\nrestart\nexpect setting HLevel 4\n", "restart.scenario");
  }
  EXPECT_EQ(code, 1);
  EXPECT_NE(out.str().find("error settings file /x/settings.db: not saved (disk full)"),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("FAIL line 2: progress saved at the end of the game, found settings "
                           "file /x/settings.db"),
            std::string::npos)
      << out.str();
}

}  // namespace
}  // namespace engine
