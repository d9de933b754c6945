// The scenario verbs that check what can be heard.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "platform/frontend/headless/scenario.h"

namespace engine {
namespace {

// Builds a fresh engine for each table row, with a looped sound on a horse and the listener on a
// separate camera object, changes that setup as the row asks, and runs one expect line through the
// scenario runner. The row's exit code tells whether the expectation holds (0) or fails (1), and
// its output is a fragment looked for in the runner's text. Failing rows thus also pin down what
// the verb says it found instead.
TEST(AudioVerbs, PassOnWhatIsAudibleAndSayWhatWasFoundOtherwise) {
  enum class Setup { Walking, Kicking, NoListener, Disabled };
  struct Case {
    Setup setup;
    const char* line;
    int exit;
    const char* output;
  };
  const Case cases[] = {
      {Setup::Walking, "expect sound /Horse audio/walk.wav", 0, ""},
      {Setup::Walking, "expect silent /Horse", 1, "/Horse silent, found audio/walk.wav (since 0"},
      {Setup::Kicking, "expect sound /Horse audio/kick.wav", 0, ""},
      {Setup::Kicking, "expect sound /Horse audio/walk.wav", 1,
       "sound audio/walk.wav from /Horse, found audio/kick.wav"},
      {Setup::NoListener, "expect silent /Horse", 0, ""},
      {Setup::NoListener, "expect sound /Horse audio/walk.wav", 1, ", no enabled listener"},
      {Setup::Disabled, "expect silent /Horse", 0, ""},
      {Setup::Disabled, "expect sound /Horse audio/walk.wav", 1,
       "found nothing playing, source disabled"},
      {Setup::Walking, "expect sound /Camera audio/walk.wav", 1, "found no AudioSource on /Camera"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Engine engine;
    auto scene = std::make_unique<Scene>("Audio");
    AudioSource& source = scene->createObject({.name = "Horse"}).addComponent<AudioSource>();
    AudioListener& ears = scene->createObject({.name = "Camera"}).addComponent<AudioListener>();
    // Moving the unique_ptr hands over the same Scene object, so source and ears still refer to
    // live components afterwards.
    engine.runScene(std::move(scene));
    source.setClip({"audio/walk.wav"});
    source.loop = true;
    source.play();
    if (c.setup == Setup::Kicking)
      source.setClip({"audio/kick.wav"}), source.playOneShot({"audio/kick.wav"});
    // Both switches come after play(), so a source that was already started must count as silent
    // once it or the listener is disabled.
    if (c.setup == Setup::NoListener) ears.setEnabled(false);
    if (c.setup == Setup::Disabled) source.setEnabled(false);

    std::ostringstream out;
    scenario::Runner runner(engine, out, 1.0 / 60);
    EXPECT_EQ(runner.runText(std::string(c.line) + "\n", "audio.scenario"), c.exit) << out.str();
    EXPECT_NE(out.str().find(c.output), std::string::npos) << out.str();
  }
}

}  // namespace
}  // namespace engine
