// Store pages: the registered ad-kit instance, the two addresses of the ad mediation service,
// and the link builders.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "analytics/AGameUtils.h"
#include "analytics/TolvaneAds.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "platform/services/services.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;

// Runs the store page code against headless services, so that opening an address writes a line of
// text instead of starting another program.
class StoreLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each opened address ends up in the stream as "open", a space and the address on a line of
    // its own, which is the form the tests compare.
    services = &engine::installServices(engine, {.headless = true, .openOut = &opened});
  }

  // A running scene with one object carrying TolvaneAds per name.
  void runSceneWithAds(std::initializer_list<const char*> names) {
    // Objects are created in the order of the names, which decides which instance registers first.
    auto scene = std::make_unique<engine::Scene>("Ads");
    for (const char* n : names)
      scene->createObject({.name = n}).addComponent<TolvaneAds>();
    engine.runScene(std::move(scene));
  }

  engine::Engine engine;
  std::ostringstream opened;
  engine::Services* services = nullptr;
  LogCapture log{engine.log()};
};

// The registration is class-wide: the first component keeps it, and a later one removes the whole
// object it sits on, not just itself.
TEST_F(StoreLinksTest, FirstInstanceWinsAndASecondDestroysItsOwnObject) {
  runSceneWithAds({"First", "Second"});
  TolvaneAds* first = engine.scene().findPath("/First")->getComponent<TolvaneAds>();
  EXPECT_EQ(TolvaneAds::Instance(), first);
  // The second object is looked up only after a frame step, by which time its removal must have
  // taken effect.
  engine.step(0.02);
  EXPECT_EQ(engine.scene().findPath("/Second"), nullptr);
  EXPECT_NE(engine.scene().findPath("/First"), nullptr);
  EXPECT_EQ(TolvaneAds::Instance(), first);
}

TEST_F(StoreLinksTest, InstanceOfAnUnloadedSceneCountsAsNone) {
  runSceneWithAds({"Old"});
  ASSERT_NE(TolvaneAds::Instance(), nullptr);
  // Running another scene unloads the old one together with its registered component. The lookup
  // must then give null instead of a stale pointer, and the component of the next scene must be
  // able to register.
  engine.runScene(std::make_unique<engine::Scene>("Empty"));
  EXPECT_EQ(TolvaneAds::Instance(), nullptr);
  EXPECT_EQ(TolvaneAds::Instance(), nullptr);  // searched again, still nothing
  runSceneWithAds({"New"});
  EXPECT_EQ(TolvaneAds::Instance(), engine.scene().findPath("/New")->getComponent<TolvaneAds>());
  EXPECT_NE(engine.scene().findPath("/New"), nullptr);  // registered, not destroyed
}

TEST_F(StoreLinksTest, RateUsAndMoreAppsOpenTheConfiguredAddresses) {
  services->setAdMediation(engine::GameConfig::AdMediation{
      .rateUsAddress = "market://details?id=org.example.ranchcourier",
      .moreAppsAddress = "https://example.org/apps"});
  // The component is made without an owner or a scene; the two button handlers need only the
  // running engine's services.
  TolvaneAds ads;
  ads.RateUs();
  ads.MoreApps();
  EXPECT_EQ(opened.str(),
            "open market://details?id=org.example.ranchcourier\nopen https://example.org/apps\n");
  // Each handler logs its own name when its page opens, and nothing else.
  EXPECT_EQ(log.texts(), (std::vector<std::string>{"RateUs", "MoreApps"}));
}

TEST_F(StoreLinksTest, WithoutAdMediationNothingOpensAndTheFailureIsAnErrorLine) {
  services->setAdMediation(std::nullopt);
  TolvaneAds ads;
  ads.RateUs();
  // RateUs logs its name only after opening succeeds, so a failure leaves just the error line.
  // MoreApps logs its name first, so below its Info line comes ahead of the error. Swapping either
  // order breaks these checks.
  EXPECT_EQ(
      log.lines(),
      (std::vector<LogCapture::Line>{{LogLevel::Error, "no ad mediation service is loaded"}}));
  log.clear();
  ads.MoreApps();
  EXPECT_EQ(log.lines(), (std::vector<LogCapture::Line>{
                             {LogLevel::Info, "MoreApps"},
                             {LogLevel::Error, "no ad mediation service is loaded"}}));
  EXPECT_EQ(opened.str(), "");
}

TEST_F(StoreLinksTest, ARefusedAddressIsAFailureOfTheGuardedSection) {
  // Two grounds for refusal: a scheme outside the permitted three, and no address at all.
  services->setAdMediation(engine::GameConfig::AdMediation{.rateUsAddress = "file:///etc/passwd",
                                                           .moreAppsAddress = ""});
  TolvaneAds ads;
  ads.RateUs();
  ads.MoreApps();
  EXPECT_EQ(opened.str(), "");
  // The count is asserted because the two entries are indexed right after; with fewer entries the
  // indexing would run past the end.
  ASSERT_EQ(log.errors().size(), 2u);
  EXPECT_EQ(log.errors()[0],
            "refused to open \"file:///etc/passwd\": only market:, https: and http: addresses are "
            "opened");
  EXPECT_EQ(log.errors()[1], "refused to open \"\": the address is empty");
  // The refusal leaves RateUs before it reaches its own log line, so its name must not appear at
  // all.
  EXPECT_FALSE(log.contains("RateUs"));
}

TEST_F(StoreLinksTest, AFailureOfAnyKindWhileOpeningIsAnErrorLineAndGoesNoFurther) {
  services->setAdMediation(engine::GameConfig::AdMediation{
      .rateUsAddress = "https://example.org/rate", .moreAppsAddress = "https://example.org/more"});
  // The listener throws an int in the middle of opening, which is not a std::exception, so no
  // message can be taken from it and the handlers log a fixed text. It stays registered for both
  // calls.
  services->addOpenListener([](const std::string&) { throw 7; });
  TolvaneAds ads;
  EXPECT_NO_THROW(ads.RateUs());
  EXPECT_NO_THROW(ads.MoreApps());
  EXPECT_EQ(log.lines(), (std::vector<LogCapture::Line>{
                             {LogLevel::Error, "unknown failure while opening a store page"},
                             {LogLevel::Info, "MoreApps"},
                             {LogLevel::Error, "unknown failure while opening a store page"}}));
}

TEST_F(StoreLinksTest, LinkBuildersJoinTheirPrefixWithTheSettings) {
  AGameUtils::rateUsLink();
  AGameUtils::moreAppsLink();
  EXPECT_EQ(AGameUtils::MORE_APPS_DN(), "");
  // The expected text asks PACKAGE_NAME() instead of spelling out a name, because that value is
  // fixed at its first use in the process and so depends on which test ran before.
  EXPECT_EQ(opened.str(), "open market://details?id=" + AGameUtils::PACKAGE_NAME() +
                              "\nopen market://search?q=pub:\n");
}

}  // namespace

namespace {

// Class-wide state that lasts the whole run is checked in a fresh child process (the
// "threadsafe" style runs the test binary again), so that what earlier tests fixed does not
// leak in and what these fix does not leak out.

TEST(StoreLinksRunTest, WithoutARunningGameInstanceRegistersADetachedOneThatStays) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The block runs in a child process, whose failed expectations would not reach this one, so it
  // gathers its checks in one bool and reports them as exit code 0 or 1. The empty pattern accepts
  // whatever the child prints to its error stream.
  EXPECT_EXIT(
      {
        TolvaneAds* detached = TolvaneAds::Instance();
        bool ok = detached && !detached->hasOwner() && TolvaneAds::Instance() == detached;
        // Registered for the rest of the run: an instance in a scene later on gives way to it.
        engine::Engine engine;
        auto scene = std::make_unique<engine::Scene>("Ads");
        scene->createObject({.name = "Late"}).addComponent<TolvaneAds>();
        engine.runScene(std::move(scene));
        engine.step(0.02);
        ok =
            ok && TolvaneAds::Instance() == detached && engine.scene().findPath("/Late") == nullptr;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The first read under the first configuration fixes the name; installing a second configuration
// must not change the link built afterwards.
TEST(StoreLinksRunTest, PackageNameIsFixedOnFirstUse) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The process id in the directory name keeps runs at the same time apart. The directory is
  // deleted by hand before std::exit, which does not run the destructors of local objects.
  EXPECT_EXIT(
      {
        namespace fs = std::filesystem;
        fs::path dir = fs::temp_directory_path() / ("rc-package-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::ofstream(dir / "first.json") << R"({"packageIdentifier": "org.example.first"})";
        std::ofstream(dir / "second.json") << R"({"packageIdentifier": "org.example.second"})";
        engine::Engine engine;
        std::ostringstream opened;
        engine::installServices(engine, {.configFile = dir / "first.json", .openOut = &opened});
        bool ok = AGameUtils::PACKAGE_NAME() == "org.example.first";
        engine::installServices(engine, {.configFile = dir / "second.json", .openOut = &opened});
        AGameUtils::rateUsLink();
        ok = ok && opened.str() == "open market://details?id=org.example.first\n";
        fs::remove_all(dir);
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
