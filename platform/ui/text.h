#pragma once
// A line or block of text on a canvas. The window front end draws it; the game only sets it.

#include <cstdint>
#include <string>

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/value_types.h"

namespace engine {

/// Where the lines of a text sit across its rectangle.
enum class TextAlignment { Left, Center, Right };

template <>
struct EnumNames<TextAlignment> {
  static constexpr std::string_view what = "text alignment";
  static constexpr EnumName<TextAlignment> names[] = {{"Left", TextAlignment::Left},
                                                      {"Center", TextAlignment::Center},
                                                      {"Right", TextAlignment::Right}};
};

class Text : public Component {
 public:
  /// What is shown (UTF-8).
  std::string text;
  /// Letter height in canvas pixels.
  int32_t fontSize = 24;
  Color color{};
  TextAlignment alignment = TextAlignment::Center;
};

}  // namespace engine
