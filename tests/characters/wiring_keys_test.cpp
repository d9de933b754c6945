// The wiring keys that scene files use for the walkers, the small scene components, the
// animation and audio kinds and the kinds that hold something per animal mode: exact
// spelling, declared order, and the button operations.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "platform/input/steering.h"

namespace {

// Looks each kind up in the global registry and compares its complete key lists with the table, so
// a missing, extra, renamed or moved key fails.
TEST(WiringKeys, KindsDeclareTheirFieldsAndOperationsLetterForLetter) {
  struct Case {
    const char* kind;
    std::vector<std::string> fields;
    std::vector<std::string> operations;
  };
  // The seven level selection kinds must offer identical keys, so they share these two lists; a
  // change here applies to all seven.
  const std::vector<std::string> kScreenFields{"Levels", "Loading"};
  const std::vector<std::string> kScreenOperations{"OnLevelSelect", "OnPlay", "FireBaseCalling",
                                                   "OnBack", "OnMoreApps"};
  // Spellings such as "_forwad", "_lionemood" and "lioncontrolsl" are expected exactly as they
  // stand. Scene files refer to fields and operations by these strings, so a tidied name would no
  // longer match the scenes that use it. An empty list is a check too: AudioListener must declare
  // no field and no operation.
  const Case cases[] = {
      {"Human_Controller1",
       {"moveSpeed", "turnSpeed", "forward", "backward", "left", "right", "stop", "axis",
        "countgifts", "Person", "rb", "_audiosource", "checksound", "walk", "_up", "kick"},
       {"_downstate", "up", "Kick"}},
      {"Human_Controller",
       {"moveSpeed", "turnSpeed", "forward", "backward", "left", "right", "stop", "axis",
        "countgifts", "Person", "rb"},
       {"_forwad", "_backward", "_left", "_right", "_upstate"}},
      {"trafficcontrold", {"_tires"}, {}},
      {"ArrowTarget", {"_target"}, {}},
      {"LevelAnimals", {"_Animals"}, {}},
      {"transparenteffect", {"_levels"}, {"_transparenteffect"}},
      {"Animation", {"clips", "clip"}, {}},
      {"Animator", {"parameters", "states", "transitions"}, {}},
      {"AudioSource", {"clip", "pitch", "loop", "volume", "playOnEnable", "group"}, {}},
      {"AudioListener", {}, {}},
      // Kinds whose per-mode fields, operations or names come from the modes' definitions.
      {"playerscript",
       {"_parkingimg",
        "_back",
        "_sheep",
        "_vxcCam",
        "maincam",
        "truckcontrol",
        "animalcontroller",
        "_nextdestipoint",
        "LevelComplete",
        "levelfail",
        "_1stanimal",
        "_cube",
        "_horsecontrols",
        "lioncontrolsl",
        "sheepcontrols",
        "cowcontrols",
        "deercontrols",
        "dogcontrols",
        "_door",
        "parkingimgg",
        "backk"},
       {}},
      {"MoodManager",
       {"_HorseMode", "_LionMode", "_SheepMode", "_CowMode", "_DeerMode", "_dogMode",
        "_pausepannel"},
       {"_pause", "_resume", "_restart", "_home", "_Next"}},
      {"ModeSelection",
       {},
       {"_horsemood", "_lionemood", "_sheepemood", "_cowmood", "_Deermood", "_Dogmood", "_farmrun",
        "_back"}},
      {"LevelSelection", kScreenFields, kScreenOperations},
      {"LevelSelection1", kScreenFields, kScreenOperations},
      {"LevelSelection2", kScreenFields, kScreenOperations},
      {"LevelSelection3", kScreenFields, kScreenOperations},
      {"LevelSelection4", kScreenFields, kScreenOperations},
      {"levelselectiondog", kScreenFields, kScreenOperations},
      {"levelselectionfarm", kScreenFields, kScreenOperations},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const engine::ComponentKind* kind = engine::Registry::global().find(c.kind);
    // A kind that isn't registered ends the whole test here, because the pointer is read below;
    // the kinds after it in the table are then not compared.
    ASSERT_NE(kind, nullptr);
    // Only the names are copied out, into plain string lists, so that a failure prints both lists
    // in full.
    std::vector<std::string> fields, operations;
    for (const engine::FieldInfo& f : kind->fields)
      fields.push_back(f.key);
    for (const engine::OperationInfo& o : kind->operations)
      operations.push_back(o.name);
    // Comparing vectors checks length and order as well as spelling: {"Levels", "Loading"} does
    // not equal {"Loading", "Levels"}.
    EXPECT_EQ(fields, c.fields);
    EXPECT_EQ(operations, c.operations);
  }
}

// Checks membership only. The list may hold further kinds and in any order, but a walker dropped
// from it fails under its own name.
TEST(WiringKeys, BothWalkersAreKindsThePlayerSteersOnFoot) {
  const std::vector<std::string>& kinds = engine::walkerKinds();
  for (const char* walker : {"Human_Controller1", "Human_Controller"})
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), walker), kinds.end()) << walker;
}

}  // namespace
