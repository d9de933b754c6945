// Scenario verbs of the outside services, and the printing of what they do: every analytics
// event sent is printed "event NAME", every address opened "open ADDRESS".
//
//   expect event level_started_GamePlay_Pause_level_3   sent after the last one matched
//   expect no-event level_started_GamePlay_Resume_level_3   not sent since the run began
//   expect event-count level_started_GamePlay_TimesUp_level_4 1   sent that often in all
//   expect last-event level_started_GamePlay_Pause_level_3    the latest event sent
//   configure rate-us "https://example.org/rate"        the ad mediation's addresses
//   configure no-ad-mediation
//   expect open "https://example.org/rate"              opened after the last one matched
//   expect no-open                                      nothing opened after that

#include <algorithm>
#include <charconv>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/frontend/headless/scenario.h"
#include "platform/services/services.h"

namespace engine::scenario {
namespace {

// What this run's services did, and how far the expectations have matched. The record lasts
// the whole run; it listens to the services of each game the run starts.
struct ServiceRecord {
  // The copy operations are deleted because the listeners registered with the services capture
  // this record by reference. A copy would also carry the same listener ids, and both destructors
  // would try to remove them.
  ServiceRecord() = default;
  ServiceRecord(const ServiceRecord&) = delete;
  ServiceRecord& operator=(const ServiceRecord&) = delete;
  ~ServiceRecord() { stopListening(); }

  // Detaches from the current game's services and hands back the stream that was in place before.
  // Clearing services at the end makes a second call do nothing, so the run hook and the
  // destructor can both call it. What was recorded and matched stays, so expectations carry on
  // across a restart.
  void stopListening() {
    if (!services) return;
    services->removeEventListener(eventListener);
    services->removeOpenListener(openListener);
    services->setOpenOut(previousOpenOut);
    services = nullptr;
  }

  Services* services = nullptr;
  int eventListener = 0;
  int openListener = 0;
  std::ostream* previousOpenOut = nullptr;
  std::vector<std::string> events;
  // Index just past the last event that `expect event` matched. Only that verb moves it; the other
  // event verbs look at the record without regard to it.
  size_t eventsMatched = 0;
  std::vector<std::string> opened;
  size_t openedMatched = 0;
};

// Joins the items from index `from` on for a failure message: with a, b, c and from 1 it gives "b,
// c". An index at or past the end gives "none", which also covers an empty list.
std::string listed(const std::vector<std::string>& items, size_t from) {
  if (from >= items.size()) return "none";
  std::string out;
  for (size_t i = from; i < items.size(); ++i)
    out += (i > from ? ", " : "") + items[i];
  return out;
}

// The constant exists only so that its initializer registers the hook pair at program start. The
// first function attaches the run's record to a game's services, the second detaches it before
// that game goes.
[[maybe_unused]] const bool kPrintHook = addRunHook(
    [](Runner& r) {
      Services& services = r.engine().system<Services>();
      ServiceRecord& record = r.state<ServiceRecord>();
      std::ostream& out = r.out();
      record.services = &services;
      // The name is recorded as sent and only the printed copy goes through printableLine, so the
      // expectations compare against the unaltered name.
      record.eventListener = services.addEventListener([&record, &out](const std::string& name) {
        record.events.push_back(name);
        out << "event " << printableLine(name) << '\n';
      });
      // The old stream has to be read before it is replaced, since stopListening puts this saved
      // value back.
      record.previousOpenOut = services.openOut();
      services.setOpenOut(&out);
      record.openListener =
          services.addOpenListener([&record](const std::string& a) { record.opened.push_back(a); });
    },
    // The game is about to go (a restart, or the run's end): stop listening to it.
    [](Runner& r) { r.state<ServiceRecord>().stopListening(); });

RC_SCENARIO_VERB({
    .name = "expect event",
    .minArgs = 1,
    .maxArgs = 1,
    .usage = "expect event NAME",
    .help = "an analytics event NAME was sent after the last matched `expect event` (several in a "
            "row check the order)",
    .check = {},
    .run =
        [](Runner& r, std::span<const std::string> a) {
          ServiceRecord& rec = r.state<ServiceRecord>();
          // The search starts after the last match and passes over other events, which are then
          // used up as well. With A, B, C sent, expecting B moves the index to 2; expecting A
          // after that fails and lists only C. A failed search leaves the index where it was.
          for (size_t i = rec.eventsMatched; i < rec.events.size(); ++i) {
            if (rec.events[i] == a[0]) {
              rec.eventsMatched = i + 1;
              return VerbResult::ok();
            }
          }
          return VerbResult::fail("event " + a[0] + ", found " +
                                  (rec.eventsMatched ? "after the last matched: " : "") +
                                  listed(rec.events, rec.eventsMatched));
        },
});

RC_SCENARIO_VERB({
    .name = "expect no-event",
    .minArgs = 1,
    .maxArgs = 1,
    .usage = "expect no-event NAME",
    .help = "no event NAME since the scenario began",
    .check = {},
    .run =
        [](Runner& r, std::span<const std::string> a) {
          ServiceRecord& rec = r.state<ServiceRecord>();
          size_t count = 0;
          // Counts over the whole record, including events that `expect event` has already
          // matched.
          for (const std::string& e : rec.events)
            count += e == a[0];
          if (count == 0) return VerbResult::ok();
          return VerbResult::fail("no event " + a[0] + ", found it sent " + std::to_string(count) +
                                  " time(s)");
        },
});

RC_SCENARIO_VERB({
    .name = "expect event-count",
    .minArgs = 2,
    .maxArgs = 2,
    .usage = "expect event-count NAME COUNT",
    .help = "exactly COUNT events NAME since the scenario began",
    .check = [](std::span<const std::string> a) -> std::string {
      size_t n = 0;
      // from_chars takes digits only, without a sign or leading space, and reports an empty or
      // overflowing number through ec. Comparing end with the end of the argument refuses trailing
      // text: "3x" stops at the x.
      auto [end, ec] = std::from_chars(a[1].data(), a[1].data() + a[1].size(), n);
      if (ec != std::errc() || end != a[1].data() + a[1].size())
        return "COUNT must be a whole number, not \"" + a[1] + "\"";
      return "";
    },
    .run =
        [](Runner& r, std::span<const std::string> a) {
          ServiceRecord& rec = r.state<ServiceRecord>();
          // Relies on the check above having accepted the argument, as stoul throws on text that
          // isn't a number.
          size_t want = std::stoul(a[1]);
          size_t count = std::count(rec.events.begin(), rec.events.end(), a[0]);
          if (count == want) return VerbResult::ok();
          return VerbResult::fail("event " + a[0] + " sent " + a[1] + " time(s), found " +
                                  std::to_string(count));
        },
});

RC_SCENARIO_VERB({
    .name = "expect last-event",
    .minArgs = 1,
    .maxArgs = 1,
    .usage = "expect last-event NAME",
    .help = "the most recent event was NAME",
    .check = {},
    .run =
        [](Runner& r, std::span<const std::string> a) {
          ServiceRecord& rec = r.state<ServiceRecord>();
          // The empty test has to come first, because back() on an empty vector is undefined.
          if (!rec.events.empty() && rec.events.back() == a[0]) return VerbResult::ok();
          return VerbResult::fail("last event " + a[0] + ", found " +
                                  (rec.events.empty() ? "none" : rec.events.back()));
        },
});

RC_SCENARIO_VERB({
    .name = "expect open",
    .minArgs = 1,
    .maxArgs = 1,
    .usage = "expect open ADDRESS",
    .help = "that address was opened next",
    .check = {},
    .run =
        [](Runner& r, std::span<const std::string> a) {
          ServiceRecord& rec = r.state<ServiceRecord>();
          // Unlike `expect event`, this doesn't search ahead: only the first unmatched address is
          // compared. With x and y opened, expecting y fails, lists "x, y" and leaves the index at
          // 0, so x must be matched before y.
          if (rec.openedMatched < rec.opened.size() && rec.opened[rec.openedMatched] == a[0]) {
            ++rec.openedMatched;
            return VerbResult::ok();
          }
          return VerbResult::fail("next address opened " + a[0] + ", found " +
                                  listed(rec.opened, rec.openedMatched));
        },
});

RC_SCENARIO_VERB({
    .name = "expect no-open",
    .minArgs = 0,
    .maxArgs = 0,
    .usage = "expect no-open",
    .help = "no address was opened after the last one matched",
    .check = {},
    .run =
        [](Runner& r, std::span<const std::string>) {
          ServiceRecord& rec = r.state<ServiceRecord>();
          // Holds when each opened address has been matched in turn, and also when none was opened
          // at all, as both sides are then 0.
          if (rec.openedMatched == rec.opened.size()) return VerbResult::ok();
          return VerbResult::fail("no further address opened, found " +
                                  listed(rec.opened, rec.openedMatched));
        },
});

RC_SCENARIO_VERB({
    .name = "configure",
    .minArgs = 1,
    .maxArgs = 2,
    .usage = "configure rate-us ADDRESS | configure more-apps ADDRESS | configure no-ad-mediation",
    .help = "sets up the ad mediation service's store addresses for the run",
    .check = [](std::span<const std::string> a) -> std::string {
      // The argument limits of the verb allow one or two for every form, so the exact number is
      // settled here by setting. The run function reads a[1] for the two address settings without
      // testing the size again.
      if (a[0] == "no-ad-mediation") return a.size() == 1 ? "" : "no-ad-mediation takes no address";
      if (a[0] == "rate-us" || a[0] == "more-apps")
        return a.size() == 2 ? "" : a[0] + " needs an address";
      return "unknown setting \"" + a[0] + "\"";
    },
    .run =
        [](Runner& r, std::span<const std::string> a) {
          Services& services = r.engine().system<Services>();
          if (a[0] == "no-ad-mediation") {
            services.setAdMediation(std::nullopt);
            return VerbResult::ok();
          }
          // setAdMediation takes both addresses together, so the current pair is the starting
          // point and one member is overwritten. Configuring rate-us thus keeps a more-apps
          // address set earlier; without a current mediation the other address keeps its default.
          GameConfig::AdMediation addresses;
          if (AdMediation* current = services.adMediation())
            addresses = {current->rateUsAddress(), current->moreAppsAddress()};
          (a[0] == "rate-us" ? addresses.rateUsAddress : addresses.moreAppsAddress) = a[1];
          services.setAdMediation(addresses);
          return VerbResult::ok();
        },
});

}  // namespace
}  // namespace engine::scenario
