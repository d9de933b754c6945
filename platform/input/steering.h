#pragma once
// Walkers: the kinds of component a player steers on foot. "Vertical" moves the walker
// forward or back along its facing and "Horizontal" turns it. The game's character
// controllers register their kind name from their own .cpp, so that platform tools (the
// headless autopilot) can find the player's walker without knowing any game class.

#include <string>
#include <vector>

namespace engine {

/// Adds a walker kind (a registered component kind name); returns true so it can initialise
/// a namespace-scope constant. Registering the same name twice keeps one entry.
bool registerWalkerKind(std::string kindName);

/// Every registered walker kind, in order of first registration.
const std::vector<std::string>& walkerKinds();

}  // namespace engine
