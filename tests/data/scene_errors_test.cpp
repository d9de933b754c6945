// Broken scene data: each kind of mistake is one exact error line with its position and path,
// and no scene is made.

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/data/scene_catalog.h"
#include "platform/data/scene_file.h"
#include "tests/data/data_kinds.h"

namespace {

namespace fs = std::filesystem;

// The root that file names in errors are relative to: a file below it is reported as "broken/..."
// wherever the source tree lies.
const fs::path kRoot = fs::path(RC_SOURCE_DIR) / "tests/data/fixtures";

// Prefabs are looked up in the order given, first beside the broken scenes and then among the
// valid ones. The "prefab_missing" case spells out both places in this order, so swapping them
// changes its expected text.
engine::SceneFileOptions brokenOptions() {
  engine::SceneFileOptions o;
  o.root = kRoot;
  o.prefabDirs = {kRoot / "broken/prefabs", kRoot / "scenes/prefabs"};
  return o;
}

// A fixture and the complete line it must produce: file, line, column, then the object path with
// the component and field where there is one, then the mistake. Moving anything inside a fixture
// file shifts the numbers expected here.
struct BrokenCase {
  const char* file;  // under broken/, without .json
  const char* error;
};

// clang-format off
const BrokenCase kBroken[] = {
  {"invalid_json", "broken/invalid_json.json:3:19: invalid JSON: expected ',' or '}' after an object member, found '\"'"},
  {"duplicate_key", "broken/duplicate_key.json:3:36: invalid JSON: duplicate key \"active\" (first at line 3)"},
  {"not_a_scene", "broken/not_a_scene.json:1:1: a scene file holds an object {\"objects\": [...]}, not array"},
  {"unknown_object_key", "broken/unknown_object_key.json:3:20: /A: unknown key \"postion\" (an object has name, tag, active, position, rotation, components, children)"},
  {"unknown_kind", "broken/unknown_kind.json:3:45: /A: unknown component kind \"DataNoSuchKind\""},
  {"unknown_field", "broken/unknown_field.json:3:70: /A#DataProbe field cuont: DataProbe has no field \"cuont\""},
  {"wrong_type", "broken/wrong_type.json:3:79: /A#DataProbe field count: expected integer, not text \"five\""},
  {"integer_out_of_range", "broken/integer_out_of_range.json:3:79: /A#DataProbe field count: integer 3000000000 is out of range (a 32-bit integer)"},
  {"array_element_type", "broken/array_element_type.json:3:85: /A#DataProbe field numbers: expected number, not boolean true"},
  {"path_names_nothing", "broken/path_names_nothing.json:4:80: /C#DataProbe field target: \"/A/Bee\" names no object (/A has no child \"Bee\")"},
  {"path_not_absolute", "broken/path_not_absolute.json:3:80: /A#DataProbe field target: \"A\" is not a path from the top (write \"/A\")"},
  {"path_ambiguous", "broken/path_ambiguous.json:5:80: /C#DataProbe field target: \"/Twin\" names more than one object (several top-level objects are named \"Twin\")"},
  {"reference_kind_missing", "broken/reference_kind_missing.json:4:79: /C#DataProbe field probe: /Other has no DataProbe component"},
  {"reference_kind_unfit", "broken/reference_kind_unfit.json:4:79: /C#DataProbe field probe: \"/Other#DataOther\" is a DataOther component; the field takes a reference to a DataProbe component"},
  {"reference_kind_unknown", "broken/reference_kind_unknown.json:3:79: /C#DataProbe field probe: unknown component kind \"Probe\" in \"/C#Probe\""},
  {"reference_without_kind", "broken/reference_without_kind.json:3:79: /C#DataProbe field probe: \"/C\" names no component (write \"/Path#Kind\")"},
  {"prefab_missing", "broken/prefab_missing.json:3:48: /Yard/Truck: prefab \"DataNoSuchPrefab\" not found (looked for broken/prefabs/DataNoSuchPrefab.json, scenes/prefabs/DataNoSuchPrefab.json)"},
  {"prefab_cycle", "broken/prefabs/DataLoopB.json:3:60: /LoopB/Inner/DataLoopA: prefab cycle: DataLoopA -> DataLoopB -> DataLoopA"},
  {"prefab_name_escapes", "broken/prefab_name_escapes.json:3:17: \"../scenes/DataFirst\" is not a prefab name (a name or folder/name, without \"..\" or '\\')"},
  {"prefab_path_outside_instance", "broken/prefabs/DataStray.json:3:63: /Stray#DataProbe field target: \"/Manager\" names no object (paths in this prefab start with /Stray)"},
  {"override_path_missing", "broken/override_path_missing.json:3:45: /Crate: override: the prefab has no object \"Lid/Knob\""},
  {"override_kind_missing", "broken/override_kind_missing.json:3:70: /Crate/Lid: the object has no DataOther component to override"},
  {"asset_absolute", "broken/asset_absolute.json:3:78: /A#DataProbe field clip: asset path \"/etc/passwd\" is absolute; asset paths are relative to assets/"},
  {"asset_leaves_assets", "broken/asset_leaves_assets.json:3:78: /A#DataProbe field clip: asset path \"audio/../../scenes/build.json\" leaves assets/ (\"..\")"},
  {"asset_missing", "broken/asset_missing.json:3:78: /A#DataProbe field clip: audio clip \"audio/moo.wav\" not found under assets/"},
  {"call_unknown_operation", "broken/call_unknown_operation.json:4:57: /A#DataProbe field onUse: DataProbe has no operation \"_pong\" (it has _ping, _add, _say)"},
  {"call_bad_argument", "broken/call_bad_argument.json:4:77: /A#DataProbe field onUse: DataProbe._add needs an integer, not text \"two\""},
  {"call_missing_argument", "broken/call_missing_argument.json:4:17: /A#DataProbe field calls: DataProbe._add needs an integer \"argument\""},
  {"call_argument_not_taken", "broken/call_argument_not_taken.json:4:78: /A#DataProbe field onUse: DataProbe._ping takes no argument"},
  {"name_with_slash", "broken/name_with_slash.json:3:48: /Canvas/Pause/Panel: object name \"Pause/Panel\" may not contain '/' or '#' (they separate paths and kinds)"},
  // Escaped control characters in keys and names stay escapes: an error is always one line.
  {"control_characters", "broken/control_characters.json:3:23: /A\\tB: unknown key \"po\\nsition\" (an object has name, tag, active, position, rotation, components, children)"},
  {"name_with_hash", "broken/name_with_hash.json:3:15: /Timer#2: object name \"Timer#2\" may not contain '/' or '#' (they separate paths and kinds)"},
};
// clang-format on

class BrokenSceneFile : public ::testing::TestWithParam<BrokenCase> {};

// Loads one broken fixture and demands both halves of the result: no scene, not even a partial
// one, and a list holding this one line.
TEST_P(BrokenSceneFile, IsOneExactErrorAndNoScene) {
  const BrokenCase& c = GetParam();
  engine::SceneFileResult result =
      engine::loadSceneFile(kRoot / "broken" / (std::string(c.file) + ".json"), brokenOptions());
  EXPECT_EQ(result.scene, nullptr);
  // Comparing with a list of one element also fails when a mistake causes follow-up errors, not
  // just when the text differs.
  EXPECT_EQ(result.errors, std::vector<std::string>{c.error});
}

// The fixture's file name doubles as the test name, so it may hold only letters, digits and
// underscores and must not occur twice in the table.
INSTANTIATE_TEST_SUITE_P(EachKindOfMistake, BrokenSceneFile, ::testing::ValuesIn(kBroken),
                         [](const auto& param) { return std::string(param.param.file); });

// Loading carries on after a mistake: two wrong fields of one component, a bad object name further
// down and an error inside a prefab all arrive from one load. The prefab's error carries the
// prefab's own file and position, not those of the scene using it.
TEST(SceneErrors, EveryMistakeOfAFileIsReportedInFileOrderAndAPrefabsOnlyOnce) {
  engine::SceneFileResult result =
      engine::loadSceneFile(kRoot / "broken/multiple_errors.json", brokenOptions());
  EXPECT_EQ(result.scene, nullptr);
  EXPECT_EQ(result.errors,
            (std::vector<std::string>{
                "broken/multiple_errors.json:3:79: /A#DataProbe field count: expected integer, not "
                "boolean true",
                "broken/multiple_errors.json:3:95: /A#DataProbe field target: \"/Nope\" names no "
                "object (the scene has no top-level object \"Nope\")",
                "broken/multiple_errors.json:6:15: /B/C: object name \"B/C\" may not contain '/' "
                "or '#' (they separate paths and kinds)",
                "broken/prefabs/DataStray.json:3:63: /Stray#DataProbe field target: \"/Manager\" "
                "names no object (paths in this prefab start with /Stray)",
            }));
}

TEST(SceneErrors, ACatalogBuildFailsWithTheFirstErrorAndHowManyMoreThereAre) {
  std::string error;
  // The broken folder is passed as a further scene folder, which lets build() find
  // "multiple_errors" by its bare name.
  auto catalog = engine::SceneCatalog::open(kRoot, {kRoot / "broken"}, error);
  ASSERT_TRUE(catalog) << error;
  EXPECT_EQ(catalog->build("multiple_errors", error), nullptr);
  // build() has a single string to report in, so it gives the first of the four errors and counts
  // the other three.
  EXPECT_EQ(error,
            "broken/multiple_errors.json:3:79: /A#DataProbe field count: expected integer, not "
            "boolean true (and 3 more errors)");
  // The same catalog is used again after a failure: it must still answer, and the new message must
  // replace the old one instead of being added to it.
  EXPECT_EQ(catalog->build("NoSuchScene", error), nullptr);
  EXPECT_EQ(error, "there is no scene named \"NoSuchScene\" (no file scenes/NoSuchScene.json)");
}

// A name is checked for its form before any file is looked for. That is why the message says it is
// not a scene name, and not that there is no such scene. The empty name and ".." are refused in
// the same way.
TEST(SceneErrors, SceneNamesCannotReachOutsideTheSceneFolders) {
  std::string error;
  auto catalog = engine::SceneCatalog::open(kRoot, {}, error);
  ASSERT_TRUE(catalog) << error;
  for (const char* name : {"../scenes/DataFirst", "prefabs/DataCrate", "/etc/passwd", "", ".."}) {
    // fileOf() has no error text to fill, so a refused name shows as an empty optional.
    EXPECT_EQ(catalog->fileOf(name), std::nullopt) << name;
    EXPECT_EQ(catalog->build(name, error), nullptr) << name;
    EXPECT_EQ(error, "\"" + std::string(name) + "\" is not a scene name");
  }
}

TEST(SceneErrors, UnreadableFilesAreAnErrorNotACrash) {
  engine::SceneFileResult missing =
      engine::loadSceneFile(kRoot / "broken/no_such_file.json", brokenOptions());
  EXPECT_EQ(missing.scene, nullptr);
  EXPECT_EQ(missing.errors, std::vector<std::string>{"broken/no_such_file.json: does not exist"});
  // A path that exists but is a folder gets a message of its own, different from that for a
  // missing file.
  engine::SceneFileResult folder = engine::loadSceneFile(kRoot / "broken/prefabs", brokenOptions());
  EXPECT_EQ(folder.errors,
            std::vector<std::string>{"broken/prefabs: is not a regular file (a folder)"});
}

// ---- the whole-build check

TEST(CheckScenes, AValidBuildPrintsNothing) {
  std::ostringstream out;
  // The result is the number of invalid files, 0 for a valid build, and the stream stays empty, so
  // any output at all means a mistake.
  EXPECT_EQ(engine::checkScenes(kRoot, {}, out), 0);
  EXPECT_EQ(out.str(), "");
}

// A broken prefab makes every scene using it invalid too, but its error is written once.
TEST(CheckScenes, ReportsEveryBrokenSceneOfTheBuildAndEveryBrokenPrefab) {
  std::ostringstream out;
  // The result counts what is invalid, not the lines written: 5 against the four lines below,
  // because a scene that fails only through its prefab is counted but does not repeat the prefab's
  // error.
  EXPECT_EQ(engine::checkScenes(kRoot / "badroot", {}, out), 5);
  EXPECT_EQ(out.str(),
            "scenes/build.json:1:14: scene \"DataMissing\" has no file scenes/DataMissing.json\n"
            "scenes/DataBad.json:1:89: /A#DataProbe field speed: expected number, not text "
            "\"fast\"\n"
            "scenes/DataExtra.json:1:37: /A: \"tag\" must be a text, not integer 3\n"
            "scenes/prefabs/DataBroken.json:1:81: /Broken#DataProbe field target: \"/Fine\" names "
            "no object (paths in this prefab start with /Broken)\n");
}

// With files named, the build list plays no part and only these files count. The first is valid
// and adds nothing, the other three give the result 3. No prefab folder is passed, yet the cycle
// among the prefabs in broken/prefabs is found, so the folder beside a checked file is searched.
TEST(CheckScenes, NamedFilesAreCheckedAloneWithTheirOwnPrefabs) {
  std::ostringstream out;
  std::vector<fs::path> files{kRoot / "scenes/DataSecond.json", kRoot / "broken/wrong_type.json",
                              kRoot / "broken/prefabs/DataStray.json",
                              kRoot / "broken/prefab_cycle.json"};
  EXPECT_EQ(engine::checkScenes(kRoot, files, out), 3);
  EXPECT_EQ(out.str(),
            "broken/wrong_type.json:3:79: /A#DataProbe field count: expected integer, not text "
            "\"five\"\n"
            "broken/prefabs/DataStray.json:3:63: /Stray#DataProbe field target: \"/Manager\" names "
            "no object (paths in this prefab start with /Stray)\n"
            "broken/prefabs/DataLoopB.json:3:60: /LoopB/Inner/DataLoopA: prefab cycle: DataLoopA "
            "-> DataLoopB -> DataLoopA\n");
}

// The folder used as root here has no build list. The check and the catalog must give the same
// text, apart from the line end that the check writes after each error.
TEST(CheckScenes, AMissingOrBrokenBuildListIsReported) {
  std::ostringstream out;
  EXPECT_EQ(engine::checkScenes(kRoot / "broken", {}, out), 1);
  EXPECT_EQ(out.str(), "scenes/build.json: cannot be read (the build's scene list is missing)\n");
  std::string error;
  EXPECT_EQ(engine::SceneCatalog::open(kRoot / "broken", {}, error), nullptr);
  EXPECT_EQ(error, "scenes/build.json: cannot be read (the build's scene list is missing)");
}

}  // namespace

namespace {

TEST(SceneErrors, AssetsMustBeFilesInsideAssetsEvenThroughLinks) {
  // The process id in the name keeps test programs running side by side out of each other's
  // folder; remove_all() then clears what an earlier run with the same id may have left.
  fs::path root = fs::temp_directory_path() / ("rc-data-assets-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "assets/audio");
  // Lies inside the root but outside assets/. The stream is a temporary that closes at the end of
  // the statement, so the content is on disk before anything is loaded.
  std::ofstream(root / "secret.wav") << "not an asset";
  std::ofstream(root / "assets/audio/ok.wav") << "clip";
  // The link's own path lies under assets/ and has no "..", so a check of the text alone would
  // accept it. Only following the link shows that its target is outside.
  fs::create_symlink(root / "secret.wav", root / "assets/audio/link.wav");
  engine::SceneFileOptions options;
  options.root = root;
  // Puts the clip path into a scene of one object. The path is pasted in without escaping, so it
  // may not contain quotes or backslashes. Its opening quote is character 84 of the line, which is
  // the column expected below.
  auto load = [&](const std::string& clip) {
    return engine::loadSceneText(
        "{\"objects\": [{\"name\": \"A\", \"components\": [{\"kind\": \"DataProbe\", \"fields\": "
        "{\"clip\": \"" +
            clip + "\"}}]}]}",
        "inline.json", options);
  };
  EXPECT_NE(load("audio/ok.wav").scene, nullptr);
  // A "." step stays within assets/ and is accepted, unlike "..", which is refused even before the
  // file is looked for.
  EXPECT_EQ(load("audio/./ok.wav").errors, std::vector<std::string>{});
  EXPECT_EQ(load("audio/link.wav").errors,
            std::vector<std::string>{"inline.json:1:84: /A#DataProbe field clip: audio clip "
                                     "\"audio/link.wav\" not found under assets/"});
  // The path exists and lies inside assets/, but it is a folder, and an asset has to be a file.
  EXPECT_EQ(load("audio").errors,
            std::vector<std::string>{"inline.json:1:84: /A#DataProbe field clip: audio clip "
                                     "\"audio\" not found under assets/"});
  EXPECT_EQ(load("assets/audio/ok.wav").errors,
            std::vector<std::string>{
                "inline.json:1:84: /A#DataProbe field clip: audio clip \"assets/audio/ok.wav\" not "
                "found under assets/ (paths are relative to assets/: drop \"assets/\")"});
  // Reached even when a check above fails, because they are all EXPECT; an ASSERT would return
  // early and leave the folder behind.
  fs::remove_all(root);
}

}  // namespace

namespace {

// One faulty build list. The name serves both as the test's name and as part of its folder's name,
// so it must be unique and made of letters and digits.
struct BadBuildList {
  const char* name;
  const char* text;
  const char* error;
};

class BrokenBuildList : public ::testing::TestWithParam<BadBuildList> {};

// Writes the list into a fresh root and reads it in both ways, through the catalog and through the
// check. Both must stop at the same error, since without a valid list there are no scenes to go on
// with.
TEST_P(BrokenBuildList, KeepsTheCatalogClosedAndIsReportedByTheCheck) {
  const BadBuildList& c = GetParam();
  // The process id alone is not enough here: the cases can run one after another in one process,
  // so the case name tells their folders apart.
  fs::path root = fs::temp_directory_path() /
                  ("rc-data-build-" + std::to_string(::getpid()) + "-" + std::string(c.name));
  fs::remove_all(root);
  fs::create_directories(root / "scenes");
  std::ofstream(root / "scenes/build.json") << c.text;
  std::string error;
  EXPECT_EQ(engine::SceneCatalog::open(root, {}, error), nullptr);
  EXPECT_EQ(error, c.error);
  std::ostringstream out;
  // The faulty list itself counts as the one invalid file.
  EXPECT_EQ(engine::checkScenes(root, {}, out), 1);
  EXPECT_EQ(out.str(), std::string(c.error) + "\n");
  fs::remove_all(root);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(EachMistake, BrokenBuildList, ::testing::Values(
  BadBuildList{"NotJson", "{\"scenes\": [\"A\",]}", "scenes/build.json:1:17: invalid JSON: expected a value, found ']'"},
  BadBuildList{"NotAnObject", "[\"A\"]", "scenes/build.json:1:1: the build list is an object {\"scenes\": [...]}, not array"},
  BadBuildList{"UnknownKey", "{\"scenes\": [], \"order\": []}", "scenes/build.json:1:16: unknown key \"order\" (the build list has \"scenes\")"},
  BadBuildList{"ScenesNotAList", "{\"scenes\": \"A\"}", "scenes/build.json:1:12: \"scenes\" must be an array of scene names"},
  BadBuildList{"NameNotText", "{\"scenes\": [1]}", "scenes/build.json:1:13: a scene name must be a text, not integer 1"},
  BadBuildList{"NameLeavesScenes", "{\"scenes\": [\"../secret\"]}", "scenes/build.json:1:13: \"../secret\" is not a scene name (no '/', '\\', \"..\" or control characters)"},
  BadBuildList{"Twice", "{\"scenes\": [\"A\", \"A\"]}", "scenes/build.json:1:18: scene \"A\" is listed twice"}
), [](const auto& param) { return std::string(param.param.name); });
// clang-format on

}  // namespace

namespace {

// Values written inline: {"objects": [OBJECT]}, one mistake each, positioned at the value (or
// at the number of a list) that is wrong.
struct BadValue {
  const char* name;
  // The JSON of one object, braces included. The test wraps it in the scene, so a mistake in its
  // syntax would show up as invalid JSON instead of the expected error.
  const char* object;
  const char* error;
};

class BrokenValue : public ::testing::TestWithParam<BadValue> {};

// Loads the wrapped object from memory; "inline.json" is just the name used in the messages. The
// wrapper puts 13 characters in front, so the object starts at column 14, and in
// "PositionOutOfRange" the number 1e308, at character 28 of the object, is reported at column 41.
TEST_P(BrokenValue, IsOneExactErrorAtTheValue) {
  const BadValue& c = GetParam();
  engine::SceneFileOptions options;
  options.root = kRoot;
  engine::SceneFileResult result = engine::loadSceneText(
      "{\"objects\": [" + std::string(c.object) + "]}", "inline.json", options);
  EXPECT_EQ(result.scene, nullptr);
  EXPECT_EQ(result.errors, std::vector<std::string>{c.error});
}

// An object with one DataProbe whose fields are the given text. The pieces are joined as adjacent
// string literals, so the argument must be a literal too. The fields' brace falls on column 75 of
// the scene text: a value after a four-letter key such as "size" starts at 84, one after "speed"
// at 85.
#define PROBE(fields) \
  "{\"name\": \"A\", \"components\": [{\"kind\": \"DataProbe\", \"fields\": " fields "}]}"

// clang-format off
INSTANTIATE_TEST_SUITE_P(EachValueType, BrokenValue, ::testing::Values(
  BadValue{"NumberOutOfRange", PROBE("{\"speed\": 1e308}"), "inline.json:1:85: /A#DataProbe field speed: number 1e+308 is out of range for a number field"},
  BadValue{"PositionOutOfRange", "{\"name\": \"A\", \"position\": [1e308, 0, 0]}", "inline.json:1:41: /A: \"position\": number 1e+308 is out of range for a vector [x, y, z]"},
  BadValue{"RotationOfTwo", "{\"name\": \"A\", \"rotation\": [0, 90]}", "inline.json:1:40: /A: \"rotation\": a vector [x, y, z] has 3 numbers, not 2"},
  BadValue{"PositionNotAList", "{\"name\": \"A\", \"position\": \"up\"}", "inline.json:1:40: /A: \"position\" must be a vector [x, y, z], not text \"up\""},
  BadValue{"VectorNumberOutOfRange", PROBE("{\"offset\": [0, -1e39, 0]}"), "inline.json:1:90: /A#DataProbe field offset: number -1e+39 is out of range for a vector [x, y, z]"},
  BadValue{"Vec2OfThree", PROBE("{\"size\": [100, 40, 0]}"), "inline.json:1:84: /A#DataProbe field size: a vector [x, y] has 2 numbers, not 3"},
  BadValue{"Vec2NotANumber", PROBE("{\"size\": [100, \"40\"]}"), "inline.json:1:90: /A#DataProbe field size: a vector [x, y] holds numbers, not text \"40\""},
  BadValue{"Vec2NotAList", PROBE("{\"size\": 100}"), "inline.json:1:84: /A#DataProbe field size: expected vector [x, y], not integer 100"},
  BadValue{"Vec2OutOfRange", PROBE("{\"size\": [1e308, 0]}"), "inline.json:1:85: /A#DataProbe field size: number 1e+308 is out of range for a vector [x, y]"},
  BadValue{"ColorShortHex", PROBE("{\"tint\": \"#12345\"}"), "inline.json:1:84: /A#DataProbe field tint: \"#12345\" is not a colour (write \"#rrggbb\" or \"#rrggbbaa\" in hexadecimal, or [r, g, b] from 0 to 1)"},
  BadValue{"ColorNotHex", PROBE("{\"tint\": \"#12345g\"}"), "inline.json:1:84: /A#DataProbe field tint: \"#12345g\" is not a colour (write \"#rrggbb\" or \"#rrggbbaa\" in hexadecimal, or [r, g, b] from 0 to 1)"},
  BadValue{"ColorByName", PROBE("{\"tint\": \"red\"}"), "inline.json:1:84: /A#DataProbe field tint: \"red\" is not a colour (write \"#rrggbb\" or \"#rrggbbaa\" in hexadecimal, or [r, g, b] from 0 to 1)"},
  BadValue{"ColorOfTwo", PROBE("{\"tint\": [1, 0.5]}"), "inline.json:1:84: /A#DataProbe field tint: a colour has 3 or 4 numbers ([r, g, b] or [r, g, b, a]), not 2"},
  BadValue{"ColorOfFive", PROBE("{\"tint\": [1, 1, 1, 1, 1]}"), "inline.json:1:84: /A#DataProbe field tint: a colour has 3 or 4 numbers ([r, g, b] or [r, g, b, a]), not 5"},
  BadValue{"ColorAboveOne", PROBE("{\"tint\": [1, 1.5, 0]}"), "inline.json:1:88: /A#DataProbe field tint: a colour holds numbers from 0 to 1, not number 1.5"},
  BadValue{"ColorBelowZero", PROBE("{\"tint\": [0, 0, 0, -1]}"), "inline.json:1:94: /A#DataProbe field tint: a colour holds numbers from 0 to 1, not integer -1"},
  BadValue{"ColorNotANumber", PROBE("{\"tint\": [1, true, 0]}"), "inline.json:1:88: /A#DataProbe field tint: a colour holds numbers from 0 to 1, not boolean true"},
  BadValue{"ColorNeitherTextNorList", PROBE("{\"tint\": 1}"), "inline.json:1:84: /A#DataProbe field tint: expected colour (\"#rrggbb\", \"#rrggbbaa\", [r, g, b] or [r, g, b, a]), not integer 1"},
  BadValue{"ColorsNotAList", PROBE("{\"palette\": \"#ffffff\"}"), "inline.json:1:87: /A#DataProbe field palette: expected array of colour (\"#rrggbb\", \"#rrggbbaa\", [r, g, b] or [r, g, b, a]), not text \"#ffffff\""},
  BadValue{"ColorOfAList", PROBE("{\"palette\": [\"#ffffff\", [2, 0, 0]]}"), "inline.json:1:100: /A#DataProbe field palette: a colour holds numbers from 0 to 1, not integer 2"},
  BadValue{"EnumUnknownName", PROBE("{\"mood\": \"Angry\"}"), "inline.json:1:84: /A#DataProbe field mood: \"Angry\" is not a mood (write \"Calm\", \"Restless\" or \"Asleep\")"},
  BadValue{"EnumNamesAreExact", PROBE("{\"mood\": \"asleep\"}"), "inline.json:1:84: /A#DataProbe field mood: \"asleep\" is not a mood (write \"Calm\", \"Restless\" or \"Asleep\")"},
  BadValue{"EnumByNumber", PROBE("{\"mood\": 2}"), "inline.json:1:84: /A#DataProbe field mood: expected mood (\"Calm\", \"Restless\" or \"Asleep\"), not integer 2"},
  BadValue{"EnumOfAList", PROBE("{\"moods\": [\"Calm\", \"Sleepy\"]}"), "inline.json:1:94: /A#DataProbe field moods: \"Sleepy\" is not a mood (write \"Calm\", \"Restless\" or \"Asleep\")"}
), [](const auto& param) { return std::string(param.param.name); });
// clang-format on

#undef PROBE

}  // namespace

namespace {

// Prefabs within prefabs, Chain1 holding Chain2 holding ... ChainN, used by one scene.
class PrefabChain : public ::testing::Test {
 protected:
  // Each test starts with an empty prefab folder, because files left from a longer chain would
  // otherwise still be found.
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("rc-data-chain-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "scenes/prefabs");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Writes Chain1 to ChainN, each holding the next as its only child, and a scene that uses
  // Chain1. Files of the same name are overwritten, but those of a longer chain written earlier
  // stay.
  void writeChain(int length) {
    for (int i = 1; i <= length; ++i) {
      std::ofstream out(root_ / "scenes/prefabs" / ("Chain" + std::to_string(i) + ".json"));
      out << "{\"name\": \"Chain" << i << "\"";
      // The last prefab gets no children, so the chain ends in a file that exists and depth is the
      // only thing that can be wrong with it.
      if (i < length) out << ", \"children\": [{\"prefab\": \"Chain" << i + 1 << "\"}]";
      out << "}";
    }
    std::ofstream(root_ / "scenes/Deep.json") << "{\"objects\": [{\"prefab\": \"Chain1\"}]}";
  }
  engine::SceneFileResult load() {
    engine::SceneFileOptions options;
    options.root = root_;
    options.prefabDirs = {root_ / "scenes/prefabs"};
    return engine::loadSceneFile(root_ / "scenes/Deep.json", options);
  }
  // Gives the text that the check writes for one file, named relative to the root. The count it
  // returns is dropped; an empty text means the file is valid.
  std::string check(const fs::path& file) {
    std::ostringstream out;
    engine::checkScenes(root_, {root_ / file}, out);
    return out.str();
  }

  fs::path root_;
};

// The error belongs to the prefab that asks for one level too many: Chain64 is the last allowed,
// and column 45 of its file is where the name "Chain65" starts. The chain in the message is
// shortened in the middle, so its length does not grow with the nesting.
const char* const kTooDeep =
    "scenes/prefabs/Chain64.json:1:45: /Chain64/Chain65: prefabs nest more than 64 deep (Chain1 "
    "-> Chain2 -> ... -> Chain63 -> Chain64 -> Chain65)";

// The limit is inclusive. The innermost object is looked up by its full path, "/Chain1/Chain2" and
// so on to "/Chain64", to show that the whole chain was built and not cut off.
TEST_F(PrefabChain, SixtyFourLevelsLoad) {
  writeChain(64);
  engine::SceneFileResult result = load();
  // Must stop the test on failure, as the scene is used below. The first error is printed only if
  // there is one, since front() of an empty list is undefined.
  ASSERT_TRUE(result.scene) << (result.errors.empty() ? "" : result.errors.front());
  std::string deepest;
  for (int i = 1; i <= 64; ++i)
    deepest += "/Chain" + std::to_string(i);
  EXPECT_NE(result.scene->findPath(deepest), nullptr);
  EXPECT_EQ(check("scenes/Deep.json"), "");
}

// 8,000 levels used to exhaust the stack of the loader and of the check alike.
TEST_F(PrefabChain, ALongerChainIsOneErrorAtTheFirstPrefabTooDeep) {
  // 65 is the shortest chain that fails, and 8000 must give the very same line. The longer one has
  // to come last: its files stay on disk for the check of Chain2 after the loop, which needs
  // Chain65 to name Chain66.
  for (int length : {65, 8000}) {
    SCOPED_TRACE(length);
    writeChain(length);
    engine::SceneFileResult result = load();
    EXPECT_EQ(result.scene, nullptr);
    EXPECT_EQ(result.errors, std::vector<std::string>{kTooDeep});
    EXPECT_EQ(check("scenes/Deep.json"), std::string(kTooDeep) + "\n");
  }
  // A prefab checked on its own counts itself as the first level.
  EXPECT_EQ(check("scenes/prefabs/Chain2.json"),
            "scenes/prefabs/Chain65.json:1:45: /Chain65/Chain66: prefabs nest more than 64 deep "
            "(Chain2 -> Chain3 -> ... -> Chain64 -> Chain65 -> Chain66)\n");
}

// Objects nested within one file are bounded by the JSON reader's depth, as before.
TEST(SceneErrors, ObjectsNestedTooDeepInOneFileAreInvalidJson) {
  // The outer object and its list are levels 1 and 2, and each nested object adds two more, one
  // for itself and one for its children. After 63 objects the depth is 128, so the 64th opening
  // brace is one too many. It stands at column 1715: 13 characters of opening text, 63 times 27,
  // and one.
  std::string text = "{\"objects\": [";
  for (int i = 0; i < 100; ++i)
    text += "{\"name\": \"A\", \"children\": [";
  // Closes all that was opened, so that the text is well formed and nothing but its depth can be
  // refused.
  for (int i = 0; i < 100; ++i)
    text += "]}";
  text += "]}";
  engine::SceneFileResult result = engine::loadSceneText(text, "deep.json", {});
  EXPECT_EQ(result.scene, nullptr);
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0], "deep.json:1:1715: invalid JSON: nesting deeper than 128 levels");
}

// A name from the file is quoted as the log quotes it: a C1 control (here U+009B, a control
// sequence introducer on some terminals) is escaped byte for byte like a C0 one, and other
// UTF-8 stays as it is.
TEST(SceneErrors, ControlCharactersInQuotedNamesAreEscapedAsTheLogDoes) {
  engine::SceneFileResult result = engine::loadSceneText(
      R"({"objects": [{"name": "A", "components": [{"kind": "Te\u009b31m\u001b\u00e4"}]}]})",
      "escaped.json", {});
  EXPECT_EQ(result.scene, nullptr);
  EXPECT_EQ(result.errors, std::vector<std::string>{"escaped.json:1:52: /A: unknown component "
                                                    "kind \"Te\\xC2\\x9B31m\\x1B\xc3\xa4\""});
}

}  // namespace
