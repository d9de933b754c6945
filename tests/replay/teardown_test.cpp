// The end of a game: a system made by another's constructor is still there when that other's
// destructor looks it up, however many systems the game holds. The recorder is such a system
// (it unhooks itself from the button presses), and a free-play game ends this way every time.

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "platform/engine/engine.h"

// Named, not anonymous: the engine's table then sorts these kinds by their names, which puts
// the needed system's entry after its user's.
namespace teardown_test {

/// The systems alive now, by address: a destructor asks it without touching freed memory.
std::set<const void*>& alive() {
  static std::set<const void*> systems;
  return systems;
}

struct Needed : engine::EngineSystem {
  explicit Needed(engine::Engine&) { alive().insert(this); }
  ~Needed() override { alive().erase(this); }
};

/// Other systems, so that the engine's table of them is more than a couple of entries.
template <int N>
struct Bystander : engine::EngineSystem {
  explicit Bystander(engine::Engine&) {}
};

/// What `Needy`'s destructor saw: its `Needed` looked up, alive.
bool neededWasAliveAtTheEnd = false;

struct Needy : engine::EngineSystem {
  explicit Needy(engine::Engine& engine) : engine_(engine) { engine_.system<Needed>(); }
  ~Needy() override {
    Needed* needed = engine_.findSystem<Needed>();
    neededWasAliveAtTheEnd = needed && alive().contains(needed);
  }
  engine::Engine& engine_;
};

template <int... N>
void addBystanders(engine::Engine& game, std::integer_sequence<int, N...>) {
  (game.system<Bystander<N>>(), ...);
}

TEST(Teardown, ASystemsDestructorFindsTheSystemsItsConstructorMadeStillAlive) {
  neededWasAliveAtTheEnd = false;
  {
    engine::Engine game;
    addBystanders(game, std::make_integer_sequence<int, 6>{});
    game.system<Needy>();
    addBystanders(game, std::integer_sequence<int, 10, 11, 12, 13, 14, 15>{});
  }
  EXPECT_TRUE(neededWasAliveAtTheEnd);
  EXPECT_TRUE(alive().empty());
}

}  // namespace teardown_test
