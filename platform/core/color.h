#pragma once
// Colours of interface elements and tints: red, green, blue and alpha (opacity), each 0 to 1.

namespace engine {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(Color, Color) = default;
};

}  // namespace engine
