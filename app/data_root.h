#pragma once
// Where an installed game keeps its data: beside the program as Debian lays games out, the
// program in PREFIX/games and its scenes, assets and config in PREFIX/share/games/ranch-courier.
// Found from the program's own location, so an install under any prefix works.

#include <filesystem>
#include <optional>

namespace app {

/// The data folder of `program` (the running program's path) when the install holds one.
std::optional<std::filesystem::path> installedDataRoot(const std::filesystem::path& program);

/// The running program's own path, or nullopt where the system does not tell it.
std::optional<std::filesystem::path> runningProgram();

}  // namespace app
