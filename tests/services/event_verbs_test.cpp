// The scenario verbs of the services: printed events and addresses, and their expectations.

#include <gtest/gtest.h>

#include <sstream>

#include "analytics/TolvaneAds.h"
#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "platform/frontend/headless/scenario.h"
#include "platform/services/services.h"

namespace {

// Runs short scenario scripts against one object that carries both an event sender and the ads
// component, then checks the exit code and the printed text. A script's call line reaches a
// component on the object, which goes through the engine's services, and the expect lines that
// follow look at what was sent or opened. The fixture keeps one engine for all runs of a test,
// while the output is cleared before each run.
class ServicesVerbEmitter : public engine::Component {
 public:
  void Send(std::string name) { engine().system<engine::Services>().sendEvent(name); }
};
RC_REGISTER_COMPONENT(ServicesVerbEmitter,
                      [](auto& k) { k.operation("Send", &ServicesVerbEmitter::Send); });

class EventVerbsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto scene = std::make_unique<engine::Scene>("Events");
    engine::GameObject& o = scene->createObject({.name = "Kit"});
    o.addComponent<ServicesVerbEmitter>();
    o.addComponent<TolvaneAds>();
    engine.runScene(std::move(scene));
  }

  // Returns the runner's exit code: in these tests 0 when all expectations hold, 1 when one fails
  // and 2 for a configure line it can't accept. The runner is new each time, but the engine and
  // its scene carry over.
  int run(const std::string& text) {
    out.str("");
    engine::scenario::Runner runner(engine, out, 1.0 / 60);
    return runner.runText(text, "events.scenario");
  }

  engine::Engine engine;
  std::ostringstream out;
};

TEST_F(EventVerbsTest, EventsArePrintedAndExpectedInOrder) {
  const char* sends =
      "call /Kit#ServicesVerbEmitter Send a\n"
      "call /Kit#ServicesVerbEmitter Send b\n"
      "call /Kit#ServicesVerbEmitter Send a\n";
  EXPECT_EQ(run(std::string(sends) +
                "expect event a\nexpect event b\nexpect event a\nexpect no-event c\n"),
            0)
      << out.str();
  EXPECT_NE(out.str().find("event a\nevent b\nevent a\n"), std::string::npos) << out.str();

  // Order counts: b came before the second a, so after matching it nothing is left.
  EXPECT_EQ(run(std::string(sends) + "expect event a\nexpect event a\nexpect event b\n"), 1);
  EXPECT_NE(out.str().find("event b, found after the last matched: none"), std::string::npos)
      << out.str();
  // The two earlier runs sent a as well, yet the count is 2: only events of the current run are
  // counted.
  EXPECT_EQ(run(std::string(sends) + "expect no-event a\n"), 1);
  EXPECT_NE(out.str().find("found it sent 2 time(s)"), std::string::npos) << out.str();
}

TEST_F(EventVerbsTest, OpenedAddressesArePrintedAndExpectedOneByOne) {
  // The spaces and shell characters are why the script puts the address in quotes; it has to come
  // out unchanged.
  const char* address = "https://example.org/?a=1;rm -rf x&b=$(id)";
  std::string text = std::string("configure rate-us \"") + address +
                     "\"\n"
                     "call /Kit#TolvaneAds RateUs\n"
                     "expect open \"" +
                     address + "\"\nexpect no-open\n";
  EXPECT_EQ(run(text), 0) << out.str();
  EXPECT_NE(out.str().find(std::string("open ") + address + "\n"), std::string::npos) << out.str();

  // The refused address is reported as an error and does not count as opened, so the expectation
  // after it fails.
  EXPECT_EQ(run("configure more-apps ftp://example.org\ncall /Kit#TolvaneAds MoreApps\n"
                "expect open ftp://example.org\n"),
            1);
  EXPECT_NE(out.str().find("error refused to open \"ftp://example.org\""), std::string::npos)
      << out.str();
  // Without ad mediation the same RateUs call opens nothing, even though an earlier run configured
  // an address.
  EXPECT_EQ(run("configure no-ad-mediation\ncall /Kit#TolvaneAds RateUs\nexpect no-open\n"), 0)
      << out.str();
  // A setting without its value and an unknown setting both give 2, which keeps script mistakes
  // apart from failed expectations.
  EXPECT_EQ(run("configure rate-us\n"), 2);
  EXPECT_EQ(run("configure colour red\n"), 2);
}

}  // namespace
