#pragma once
// Writing what is on screen to a PNG file.

#include <filesystem>
#include <string>

#include "platform/ui/layout.h"

namespace engine {

/// Reads the frame just drawn (before it is shown) and writes it to `file` as an RGB PNG;
/// false with `error` set when the file cannot be written.
bool writeScreenshot(const std::filesystem::path& file, ScreenSize screen, std::string& error);

}  // namespace engine
