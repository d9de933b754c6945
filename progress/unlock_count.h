#pragma once
// The one write of an unlock count ("HUnlockLevels", "FUnlockLevels", ...): a success opens
// the levels up to the one it names and never closes any, so replaying an early level keeps
// the later ones open.

#include <cstdint>
#include <string_view>

namespace engine {
class SettingsStore;
}

/// Stores `count` under `key` when it is above the count stored there; a count at or below the
/// stored one leaves the store as it is.
void raiseUnlockCount(engine::SettingsStore& settings, std::string_view key, int32_t count);
