#include "missions/TypingText.h"

#include "platform/core/registry.h"

RC_REGISTER_COMPONENT(TypingText, [](auto& k) {
  k.field("TimePause", &TypingText::TimePause);
  k.field("DlgBar", &TypingText::DlgBar);
  k.field("DlgBar_Text", &TypingText::DlgBar_Text);
  k.operation("ShowDlgBar", &TypingText::ShowDlgBar);
});

namespace {

// Splits UTF-8 text into characters, each a whole encoded sequence, so that a half-typed
// text is always valid UTF-8. A byte that starts no valid sequence counts on its own.
std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t len = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 1;
    if (i + len > text.size()) len = 1;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
        len = 1;
        break;
      }
    out.push_back(text.substr(i, len));
    i += len;
  }
  return out;
}

}  // namespace

void TypingText::ShowDlgBar(std::string text) {
  // One text at a time: a typing routine still running would interleave its characters
  // with the new text's.
  stopAllRoutines();
  CharText = characters(text);
  Complete_Text.clear();
  if (engine::Text* shown = wired(DlgBar_Text)) {
    shown->text.clear();
    shown->setEnabled(true);
  }
  startRoutine(typeText());
}

engine::Routine TypingText::typeText() {
  for (size_t i = 0;; ++i) {
    if (i > CharText.size()) co_return;
    if (i < CharText.size()) {
      Complete_Text += CharText[i];
      if (engine::Text* shown = DlgBar_Text.get()) shown->text = Complete_Text;
    }
    co_await engine::waitSeconds(TimePause);
  }
}
