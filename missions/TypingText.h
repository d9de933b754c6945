#pragma once
// The mission text bar: types a text out one character at a time.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/time/routine.h"
#include "platform/ui/text.h"

class TypingText : public engine::Component {
 public:
  /// Pause between two characters, in seconds of game time; with the default one character
  /// appears each frame.
  float TimePause = 0.0001f;
  /// The bar holding the text; its visibility is the scene's business.
  engine::ObjectRef DlgBar;
  engine::Ref<engine::Text> DlgBar_Text;

  /// Starts typing `text` from an empty line. A text still being typed is dropped: its
  /// typing stops and the new text starts from the beginning.
  void ShowDlgBar(std::string text);

  /// The text typed so far.
  const std::string& typedText() const { return Complete_Text; }

 private:
  engine::Routine typeText();

  std::string Complete_Text;
  /// The characters of the text, each one whole UTF-8 sequence.
  std::vector<std::string> CharText;
};
