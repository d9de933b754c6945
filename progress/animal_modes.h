#pragma once
// The animal modes, each one definition: its stored keys, the event a delivery records, the
// wiring keys under which the truck, the gameplay manager and the mode screen hold what is the
// mode's, its level screen, its mission texts, and the rules its levels follow at the parking
// and at the destination. Every reader looks a mode up here; none spells a mode's keys or keeps
// a list of its own in this table's order. A new mode is one more definition below, its
// mission script and its scene data.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace engine {
class SettingsStore;
}

/// The modes, in the order their flags are tested when one must be picked.
enum class AnimalModeId : uint8_t { Horse, Lion, Sheep, Cow, Deer, Dog };
inline constexpr size_t kAnimalModeCount = 6;

/// A level bound that no stored level exceeds.
inline constexpr int32_t kNoBound = std::numeric_limits<int32_t>::max();

/// A level's mission text and its time limit; `seconds` nullopt leaves the countdown's seconds.
struct LevelBrief {
  std::string_view text;
  float minutes;
  std::optional<float> seconds;
};

/// What sets the mode's level screen apart; log readers know the screens by these lines.
struct LevelScreenLook {
  std::string_view kind;        // "LevelSelection": the screen's component kind
  bool logsLevels = true;       // OnPlay writes "levels"
  bool logsInBeforeNo = false;  // OnLevelSelect writes "in" before "level No"
};

/// What the truck's parking completion does, by the mode's stored level.
struct ParkingRules {
  /// In this mode, a level above this keeps the next destination hidden at the parking.
  std::optional<int32_t> holdsNextAbove = std::nullopt;
  /// In this mode, at this level the parking reveals the next destination.
  std::optional<int32_t> revealsNextAt = std::nullopt;
  /// In this mode, at this level the animal is let out of the bed (it walks down the ramp)
  /// and the next destination hidden: the level goes on at the place parked at.
  std::optional<int32_t> releasesAnimalAt = std::nullopt;
  /// At this level of the mode the truck's door opens, whichever mode is played: the level key
  /// is read without the flag, so a level left stored by an earlier game opens it too.
  std::optional<int32_t> opensDoorAt = std::nullopt;
};

/// How the destination volume ends a level of the mode.
enum class Delivery : uint8_t {
  /// The walked horse is swapped for one standing in the farm; "animal1" brings the second.
  Horse,
  /// The cage stands open from the start and shuts on the animal; the panel follows later.
  Cage,
  /// The level ends at once.
  Plain,
};

struct AnimalMode {
  AnimalModeId id;
  std::string_view name;          // "horse": the mode as the command line names it
  std::string_view flag;          // "MHorse"
  std::string_view levelKey;      // "HLevel"
  std::string_view unlockKey;     // "HUnlockLevels"
  std::string_view successEvent;  // "GamePlay_Success_Horse_level"
  // Wiring keys and operations: what each component holds or does for this mode.
  std::string_view selectOperation;   // the mode screen's button operation
  std::string_view controlsField;     // the truck's walking controls of the mode
  std::string_view environmentField;  // the gameplay manager's environment root of the mode
  LevelScreenLook screen;
  std::array<LevelBrief, 5> levels;
  ParkingRules parking;
  /// In this mode the truck's next destination starts where its `_cube` stands.
  bool nextDestinationOnCube = false;
  Delivery delivery = Delivery::Plain;
  /// Highest level whose completion through the truck's finish opens the next one.
  int32_t finishUnlockBound = kNoBound;
  /// Highest level whose completion through a plain level-complete volume opens the next one.
  int32_t plainVolumeBound = 4;
};

// One definition a mode; readers take them from `kAnimalModes` (or `animalMode`), the one
// copy whose addresses name the modes.
namespace mode_defs {

inline constexpr AnimalMode kHorse{
    .id = AnimalModeId::Horse,
    .name = "horse",
    .flag = "MHorse",
    .levelKey = "HLevel",
    .unlockKey = "HUnlockLevels",
    .successEvent = "GamePlay_Success_Horse_level",
    .selectOperation = "_horsemood",
    .controlsField = "_horsecontrols",
    .environmentField = "_HorseMode",
    .screen = {.kind = "LevelSelection"},
    .levels = {{
        {"Land Lord want his Horses to transport to city from farm. Go to farm and bring the "
         "horse.",
         5, 20},
        {"Take horse to truck.", 6, 20},
        {"Drive Truck and take horse to the city.", 7, 20},
        {"Take first Horse into farm", 8, 20},
        {"Take second Horse into farm", 9, 20},
    }},
    .parking = {.revealsNextAt = 1},
    .delivery = Delivery::Horse,
    // Lets the horse store 6 (every level open); the others stop at 5.
    .plainVolumeBound = 5,
};

inline constexpr AnimalMode kLion{
    .id = AnimalModeId::Lion,
    .name = "lion",
    .flag = "MLion",
    .levelKey = "LLevel",
    .unlockKey = "LUnlockLevels",
    .successEvent = "GamePlay_Success_Lion_level",
    .selectOperation = "_lionemood",
    .controlsField = "lioncontrolsl",
    .environmentField = "_LionMode",
    // The lion screen has never written "levels".
    .screen = {.kind = "LevelSelection1", .logsLevels = false},
    .levels = {{
        {"Zoo Owner want new lion for Zoo. Go to Jungle to bring a lion!", 5, 50},
        {"Take Lion to Zoo for people entertainment.", 6, 50},
        {"Take Lion to his Zoo cage", 8, std::nullopt},
        {"Lion is not in good condition. GO to Zoo and take them to hospital.", 9, 50},
        {"Take Lion to veterinary Hospital for check up.", 10, 30},
    }},
    .parking = {.holdsNextAbove = 4, .opensDoorAt = 5},
    .nextDestinationOnCube = true,
    .delivery = Delivery::Cage,
};

inline constexpr AnimalMode kSheep{
    .id = AnimalModeId::Sheep,
    .name = "sheep",
    .flag = "MSheep",
    .levelKey = "SLevel",
    .unlockKey = "SUnlockLevels",
    .successEvent = "GamePlay_Success_Sheep_level",
    .selectOperation = "_sheepemood",
    .controlsField = "sheepcontrols",
    .environmentField = "_SheepMode",
    // The sheep screen writes "in" before each accepted level.
    .screen = {.kind = "LevelSelection2", .logsInBeforeNo = true},
    .levels = {{
        {"A landLord purcahse some sheeps from Animal Market. Go to Animal Market to bring them.",
         6, 30},
        {"Take Sheep to truck.", 7, 30},
        {"Take these Sheeps to LandLord Farm.", 8, 30},
        {"Take first Sheep into farm.", 9, 30},
        {"Take Second Sheep into farm.", 10, 30},
    }},
    .parking = {.revealsNextAt = 1},
};

inline constexpr AnimalMode kCow{
    .id = AnimalModeId::Cow,
    .name = "cow",
    .flag = "MCow",
    .levelKey = "CLevel",
    .unlockKey = "CUnlockLevels",
    .successEvent = "GamePlay_Success_Cow_level",
    .selectOperation = "_cowmood",
    .controlsField = "cowcontrols",
    .environmentField = "_CowMode",
    .screen = {.kind = "LevelSelection3"},
    .levels = {{
        {"A LandLord purchase cow and buffalo from Animal Market. Go to Animal Market to bring "
         "them.",
         5, 30},
        {"Take Buffalo in to the truck", 6, 30},
        {"Take them to city farm of landlord", 7, 30},
        {"Take Cow into Farm", 8, 30},
        {"Drive Truck to next farm ahead to you and take buffalo in farm", 9, 30},
    }},
    // Level 5 drives the buffalo to the next farm, where it walks off the truck.
    .parking = {.revealsNextAt = 1, .releasesAnimalAt = 5},
};

inline constexpr AnimalMode kDeer{
    .id = AnimalModeId::Deer,
    .name = "deer",
    .flag = "MDeer",
    .levelKey = "DLevel",
    .unlockKey = "DUnlockLevels",
    .successEvent = "GamePlay_Success_Deer_level",
    .selectOperation = "_Deermood",
    .controlsField = "deercontrols",
    .environmentField = "_DeerMode",
    .screen = {.kind = "LevelSelection4"},
    .levels = {{
        {"Zoo Owner want add more animals in zoo collection..Go to jungle and take Deer ", 5, 30},
        {"Take Deer to truck", 6, 30},
        {"Take them to Zoo Safely..", 7, 30},
        {"Take first Deer in the cage", 8, 30},
        {"Take Second Deer in the cage", 9, 30},
    }},
    .parking = {.revealsNextAt = 1},
};

inline constexpr AnimalMode kDog{
    .id = AnimalModeId::Dog,
    .name = "dog",
    .flag = "MDog",
    .levelKey = "DogLevel",
    .unlockKey = "DogUnlockLevels",
    .successEvent = "GamePlay_Success_Dog_level",
    .selectOperation = "_Dogmood",
    .controlsField = "dogcontrols",
    .environmentField = "_dogMode",
    .screen = {.kind = "levelselectiondog"},
    .levels = {{
        {"Land Lord bought a dog from his friend. Go to friend house to pick the dog.", 5, 10},
        {"Take Dog to Truck.", 6, std::nullopt},
        {"Take Dog to hospital for checkup.", 7, std::nullopt},
        {"Take Dog to truck and move to the farm.", 8, std::nullopt},
        {"Take Dog to the farm for protection of farm.", 9, std::nullopt},
    }},
    // Level 3 ends at the hospital, where the dog walks off the truck.
    .parking = {.releasesAnimalAt = 3},
    // Dog level 5 has no level 6 to open.
    .finishUnlockBound = 4,
};

}  // namespace mode_defs

/// Every mode, at the index of its id.
inline constexpr std::array<AnimalMode, kAnimalModeCount> kAnimalModes{
    {mode_defs::kHorse, mode_defs::kLion, mode_defs::kSheep, mode_defs::kCow, mode_defs::kDeer,
     mode_defs::kDog}};

namespace animal_modes_detail {
constexpr bool wellFormed() {
  for (size_t i = 0; i < kAnimalModes.size(); ++i) {
    const AnimalMode& m = kAnimalModes[i];
    if (static_cast<size_t>(m.id) != i) return false;
    for (std::string_view key :
         {m.name, m.flag, m.levelKey, m.unlockKey, m.successEvent, m.selectOperation,
          m.controlsField, m.environmentField, m.screen.kind})
      if (key.empty()) return false;
    for (const LevelBrief& level : m.levels)
      if (level.text.empty()) return false;
    for (size_t j = 0; j < i; ++j) {
      const AnimalMode& o = kAnimalModes[j];
      if (m.name == o.name || m.flag == o.flag || m.levelKey == o.levelKey ||
          m.unlockKey == o.unlockKey || m.selectOperation == o.selectOperation ||
          m.controlsField == o.controlsField || m.environmentField == o.environmentField ||
          m.screen.kind == o.screen.kind)
        return false;
    }
  }
  return true;
}
}  // namespace animal_modes_detail

// Readers index the table by id and register fields and kinds under these keys: an entry out
// of place, a key left empty or two modes sharing one would wire a scene to the wrong mode.
static_assert(animal_modes_detail::wellFormed(),
              "every mode sits at the index of its id, with keys of its own and no key empty");

/// The definition of that mode.
constexpr const AnimalMode& animalMode(AnimalModeId id) {
  return kAnimalModes[static_cast<size_t>(id)];
}

/// Whether the mode's flag reads exactly 1.
bool isModeOn(engine::SettingsStore& settings, const AnimalMode& mode);

/// The first mode whose flag reads exactly 1, or nullptr when no mode is chosen.
const AnimalMode* activeMode(engine::SettingsStore& settings);

/// The level stored under the mode's level key.
int32_t levelOf(engine::SettingsStore& settings, const AnimalMode& mode);

/// Opens the level after the mode's level: raises its unlock count to the level plus 1, never
/// lowers it.
void unlockNext(engine::SettingsStore& settings, const AnimalMode& mode);

/// `level` plus 1 for an unlock count. The stored keys are not checked, so a damaged store may
/// hold the largest integer; that level stays as it is (every level open) instead of
/// overflowing.
constexpr int32_t levelAfter(int32_t level) {
  return level == std::numeric_limits<int32_t>::max() ? level : level + 1;
}
