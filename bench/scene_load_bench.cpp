// Loading a generated scene: N objects (groups of 20 under N/20 top-level objects), 2N
// components and 3N references (object and component paths into other groups), at half,
// full and double the size of a large level (2,000 objects), to show the cost is linear.
// Goal: the 2,000-object scene parsed, checked and built in about 3 ms (well under 5 ms, so
// that a slower machine keeps the margin), and twice the scene in about twice the time.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "platform/core/registry.h"
#include "platform/data/json_with_positions.h"
#include "platform/data/scene_file.h"

namespace {

class BenchLink : public engine::Component {
 public:
  engine::ObjectRef next;
  engine::Ref<BenchLink> peer;
  float weight = 0;
};
RC_REGISTER_COMPONENT(BenchLink, [](auto& k) {
  k.field("next", &BenchLink::next);
  k.field("peer", &BenchLink::peer);
  k.field("weight", &BenchLink::weight);
});

class BenchHome : public engine::Component {
 public:
  engine::ObjectRef home;
  std::string label;
};
RC_REGISTER_COMPONENT(BenchHome, [](auto& k) {
  k.field("home", &BenchHome::home);
  k.field("label", &BenchHome::label);
});

constexpr int kGroup = 20;

std::string objectPath(int i) {
  return "/Group" + std::to_string(i / kGroup) + "/Item" + std::to_string(i % kGroup);
}

std::string makeScene(int objects) {
  uint32_t seed = 12345;
  auto pick = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(objects));
  };
  std::string s = "{\n  \"objects\": [\n";
  for (int g = 0; g * kGroup < objects; ++g) {
    s += g ? ",\n" : "";
    s += "    { \"name\": \"Group" + std::to_string(g) + "\", \"children\": [\n";
    for (int k = 0; k < kGroup && g * kGroup + k < objects; ++k) {
      s += k ? ",\n" : "";
      s += "      { \"name\": \"Item" + std::to_string(k) +
           "\", \"position\": [1, 0, 2.5], \"components\": [\n"
           "        { \"kind\": \"BenchLink\", \"fields\": { \"next\": \"" +
           objectPath(pick()) + "\", \"peer\": \"" + objectPath(pick()) +
           "#BenchLink\", \"weight\": 0.5 } },\n"
           "        { \"kind\": \"BenchHome\", \"fields\": { \"home\": \"" +
           objectPath(pick()) + "\", \"label\": \"crate\" } } ] }";
    }
    s += " ] }";
  }
  s += "\n  ]\n}\n";
  return s;
}

void BM_LoadGeneratedScene(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  const std::string text = makeScene(objects);
  engine::SceneFileOptions options;
  options.root = RC_SOURCE_DIR;
  for (auto _ : state) {
    engine::SceneFileResult result = engine::loadSceneText(text, "generated.json", options);
    if (!result.scene) {
      state.SkipWithError(result.errors.empty() ? "no scene" : result.errors[0].c_str());
      break;
    }
    benchmark::DoNotOptimize(result.scene.get());
    // Tearing the scene down belongs to the next scene change, not to this load.
    state.PauseTiming();
    result.scene.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * objects);
  state.counters["objects"] = objects;
  state.counters["components"] = 2 * objects;
  state.counters["references"] = 3 * objects;
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_LoadGeneratedScene)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

// The JSON reading alone, to tell its share from checking and building.
void BM_ParseGeneratedScene(benchmark::State& state) {
  const std::string text = makeScene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    engine::json::Document doc;
    engine::json::ParseError error;
    if (!engine::json::parse(text, doc, error)) {
      state.SkipWithError(error.message.c_str());
      break;
    }
    benchmark::DoNotOptimize(doc.root().members.first);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseGeneratedScene)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
