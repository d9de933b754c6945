/*
 * Registers the component kinds of the data tests, tying each text key used in scene data to a
 * member or method. `DataProbe` offers fields of many types and three operations, whose effects
 * land in unregistered members that tests can read.
 */
#include "tests/data/data_kinds.h"

namespace data_test {

// The single definition of the static member; it counts across all scenes in the process.
int32_t DataCounter::created = 0;

RC_REGISTER_COMPONENT(DataProbe, [](auto& k) {
  k.field("flag", &DataProbe::flag);
  k.field("count", &DataProbe::count);
  k.field("speed", &DataProbe::speed);
  k.field("label", &DataProbe::label);
  k.field("offset", &DataProbe::offset);
  k.field("size", &DataProbe::size);
  k.field("tint", &DataProbe::tint);
  k.field("mood", &DataProbe::mood);
  k.field("target", &DataProbe::target);
  k.field("probe", &DataProbe::probe);
  k.field("anything", &DataProbe::anything);
  k.field("clip", &DataProbe::clip);
  k.field("onUse", &DataProbe::onUse);
  k.field("targets", &DataProbe::targets);
  k.field("calls", &DataProbe::calls);
  k.field("numbers", &DataProbe::numbers);
  k.field("palette", &DataProbe::palette);
  k.field("moods", &DataProbe::moods);
  k.operation("_ping", &DataProbe::_ping);
  k.operation("_add", &DataProbe::_add);
  k.operation("_say", &DataProbe::_say);
});
RC_REGISTER_COMPONENT(DataOther, [](auto& k) { k.field("value", &DataOther::value); });
RC_REGISTER_COMPONENT(DataCounter, [](auto&) {});

}  // namespace data_test
