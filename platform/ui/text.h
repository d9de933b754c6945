#pragma once
// A line or block of text on a canvas. The window front end draws it; the game only sets it.

#include <cstdint>
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {

class Text : public Component {
 public:
  /// What is shown (UTF-8).
  std::string text;
  /// Letter height in canvas pixels.
  int32_t fontSize = 24;
  /// Red, green, blue, each 0 to 1.
  Vec3 color{1, 1, 1};
};

}  // namespace engine
