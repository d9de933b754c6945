#pragma once
// Component kinds that the scene data tests wire: one field of every type the registry knows.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace data_test {

enum class Mood { Calm, Restless, Asleep };

}  // namespace data_test

template <>
struct engine::EnumNames<data_test::Mood> {
  static constexpr std::string_view what = "mood";
  static constexpr EnumName<data_test::Mood> names[] = {{"Calm", data_test::Mood::Calm},
                                                        {"Restless", data_test::Mood::Restless},
                                                        {"Asleep", data_test::Mood::Asleep}};
};

namespace data_test {

class DataProbe : public engine::Component {
 public:
  bool flag = false;
  int32_t count = 7;
  float speed = 2.5f;
  std::string label = "default";
  engine::Vec3 offset{1, 2, 3};
  engine::Vec2 size{4, 3};
  engine::Color tint{};
  Mood mood = Mood::Restless;
  engine::ObjectRef target;
  engine::Ref<DataProbe> probe;
  engine::Ref<engine::Component> anything;
  engine::AudioClip clip;
  engine::Call onUse;
  std::vector<engine::ObjectRef> targets;
  std::vector<engine::Call> calls;
  std::vector<float> numbers;
  std::vector<engine::Color> palette;
  std::vector<Mood> moods;

  int pings = 0;
  int added = 0;
  std::string said;
  void _ping() { ++pings; }
  void _add(int32_t n) { added += n; }
  void _say(std::string s) { said = std::move(s); }
};

class DataOther : public engine::Component {
 public:
  int32_t value = 0;
};

/// Keeps a class-wide count, as some game components do, to show it outlives scene loads.
class DataCounter : public engine::Component {
 public:
  static int32_t created;
  void onCreate() override { ++created; }
};

}  // namespace data_test
