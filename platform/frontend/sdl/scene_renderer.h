#pragma once
// Draws the 3D view: the draw list of the engine (render/draw_list.h) with one instanced
// draw call a batch, flat-shaded under a directional light, fading into fog, over a ground
// plane that follows the camera.

#include <filesystem>
#include <functional>
#include <string>

#include "platform/core/math.h"
#include "platform/frontend/sdl/gpu_meshes.h"
#include "platform/ui/layout.h"

namespace engine {

class Engine;

/// One corner of a triangle as the graphics card gets it.
struct MeshVertex {
  Vec3 position;
  Vec3 color;
};

/// Sets the vertex attributes of `MeshVertex` for the bound vertex array and buffer.
void describeMeshVertices();
/// Sets the per-instance attributes (model matrix, tint) for the bound vertex array, read
/// from the bound buffer.
void describeInstances();

/// Counts of the last frame, for benchmarks and the frame-time overlay.
struct RenderStats {
  int drawCalls = 0;
  int instances = 0;
  int culled = 0;
  /// Seconds spent working out the draw list (the engine's part of drawing).
  double listSeconds = 0;
};

class SceneRenderer {
 public:
  /// `report` receives one line per mesh or material file that cannot be read.
  explicit SceneRenderer(std::function<void(const std::string&)> report);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  /// False (with `error` set) when the shaders did not build: the GL is not usable.
  bool ready(std::string& error) const;
  /// Clears the screen to the sky and draws the running scene of `engine` as its current
  /// camera sees it.
  void draw(Engine& engine, ScreenSize screen);
  const RenderStats& stats() const { return stats_; }

 private:
  void drawBatch(const GpuMesh& mesh, const void* instances, int count);
  GpuMeshes meshes_;
  unsigned program_ = 0;
  unsigned instanceBuffer_ = 0;
  std::string buildError_;
  RenderStats stats_;
  struct Uniforms {
    int viewProjection = -1, materialColor = -1, useMaterial = -1, camera = -1, lightDirection = -1,
        lightColor = -1, ambient = -1, sky = -1, fogStart = -1, fogEnd = -1, ground = -1;
  } uniforms_;
};

}  // namespace engine
