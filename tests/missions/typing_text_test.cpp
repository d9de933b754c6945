// Mission text typing: the steps the shown text goes through and how long the typing lasts.

#include "missions/TypingText.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/ui/text.h"

namespace {

class TypingTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto scene = std::make_unique<engine::Scene>("Typing");
    engine::GameObject& bar = scene->createObject({.name = "Bar"});
    label = &bar.addComponent<engine::Text>();
    label->setEnabled(false);
    typist = &bar.addComponent<TypingText>();
    typist->DlgBar = &bar;
    typist->DlgBar_Text = label;
    engine.runScene(std::move(scene));
  }

  // Shows `text` and records what the label reads after the call and after each frame,
  // until the typing routine has ended.
  std::vector<std::string> type(const std::string& text, int* frames) {
    std::vector<std::string> seen;
    typist->ShowDlgBar(text);
    seen.push_back(label->text);
    *frames = 0;
    while (engine.scheduler().routineCount() > 0 && *frames < 100) {
      engine.step(1.0 / 60);
      ++*frames;
      if (seen.back() != label->text) seen.push_back(label->text);
    }
    return seen;
  }

  engine::Engine engine;
  engine::Text* label = nullptr;
  TypingText* typist = nullptr;
};

TEST_F(TypingTextTest, NCharactersAreNGrowingStepsAndTheTypingEndsAfterNPlusOneWaits) {
  struct Case {
    std::string text;
    std::vector<std::string> steps;
    int frames;  // one wait a frame with the default pause
  };
  const Case cases[] = {
      {"", {""}, 1},
      {"Go", {"G", "Go"}, 3},
      {"Take horse",
       {"T", "Ta", "Tak", "Take", "Take ", "Take h", "Take ho", "Take hor", "Take hors",
        "Take horse"},
       11},
      // A character is a whole UTF-8 sequence: no step shows half of one.
      {"Zoo \xc3\xa9t\xc3\xa9 \xf0\x9f\x90\x8e",
       {"Z", "Zo", "Zoo", "Zoo ", "Zoo \xc3\xa9", "Zoo \xc3\xa9t", "Zoo \xc3\xa9t\xc3\xa9",
        "Zoo \xc3\xa9t\xc3\xa9 ", "Zoo \xc3\xa9t\xc3\xa9 \xf0\x9f\x90\x8e"},
       10},
      // Bytes that begin no valid sequence are typed one by one rather than swallowed.
      {"a\xff\xc3", {"a", "a\xff", "a\xff\xc3"}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    label->text = "old";
    int frames = 0;
    EXPECT_EQ(type(c.text, &frames), c.steps);
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(typist->typedText(), c.text);
    EXPECT_TRUE(label->enabled());
  }
}

TEST_F(TypingTextTest, AnEmptyTextReferenceIsReportedOnceAndTypingStillEnds) {
  engine::LogCapture log(engine.log());
  typist->DlgBar_Text = nullptr;
  int frames = 0;
  type("abc", &frames);
  type("de", &frames);
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(typist->typedText(), "de");
  ASSERT_EQ(log.errors().size(), 1u);
  EXPECT_NE(log.errors()[0].find("DlgBar_Text"), std::string::npos) << log.errors()[0];
}

TEST_F(TypingTextTest, DeactivatingTheBarStopsTheTyping) {
  typist->ShowDlgBar("abcdef");
  engine.step(1.0 / 60);
  typist->gameObject().setActive(false);
  engine.step(1.0 / 60);
  engine.step(1.0 / 60);
  EXPECT_EQ(label->text, "ab");
  EXPECT_EQ(engine.scheduler().routineCount(), 0u);
}

}  // namespace
