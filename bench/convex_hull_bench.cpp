// The outline of a mesh collider from every vertex of its mesh: what the first frame of a scene
// with a big mesh waits for. The goal: a million vertices in well under a second.
//
//   ./build/bench/convex_hull_bench

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/physics/convex_hull.h"

namespace {

// A mesh's vertices as an OBJ holds them: a rough, lumpy ground of 40 m, each vertex written
// once for each of the faces it belongs to, so that most of them weld.
std::vector<engine::Vec3> meshVertices(size_t count) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(-20.0f, 20.0f);
  std::vector<engine::Vec3> vertices;
  vertices.reserve(count);
  while (vertices.size() < count) {
    engine::Vec3 v{coordinate(random), 0, coordinate(random)};
    v.y = std::sin(v.x) * std::cos(v.z);
    for (int face = 0; face < 4 && vertices.size() < count; ++face)
      vertices.push_back(v);
  }
  return vertices;
}

void BM_MeshColliderOutline(benchmark::State& state) {
  const std::vector<engine::Vec3> vertices = meshVertices(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    std::vector<engine::Vec2> hull = engine::convexHullOnGround(vertices, 0.01f);
    benchmark::DoNotOptimize(hull.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MeshColliderOutline)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
