#pragma once
// Markup inside a Text's string: <size=35>big</size>, <color=#ff8800>orange</color> (also
// "#rrggbbaa" and the names red, green, blue, white, black, yellow, orange, grey), <b>bold</b>
// and <i>italic</i>. Tags nest; a closing tag ends the innermost open tag of its kind; tags left
// open run to the end. Anything that is not a well-formed tag of these kinds is shown as it is
// written, so a stray "<" in a message never disappears.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace engine {

struct TextRun {
  std::string text;
  /// Letter height, in the same units as the base size given to `parseRichText`.
  float size = 24;
  Vec3 color{1, 1, 1};
  float alpha = 1;
  bool bold = false;
  bool italic = false;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

/// The text split into runs of one style, markup removed; neighbouring runs of the same style
/// are merged, and empty runs dropped.
std::vector<TextRun> parseRichText(std::string_view text, float baseSize, Vec3 baseColor);

/// The text with its markup removed.
std::string plainText(std::string_view text);

}  // namespace engine
