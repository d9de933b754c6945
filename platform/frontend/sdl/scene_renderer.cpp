/*
 * Draws a scene with one shader program and one instance buffer shared by every mesh. The
 * constructor builds both and hands the buffer to the mesh store before any mesh is loaded,
 * because each vertex array remembers the buffer it was described with. Each frame, draw() asks
 * for the draw list, clears to the sky, sets the uniforms common to the frame, then packs the
 * ground and each batch into instance records that drawBatch() uploads and draws. A failed shader
 * build is kept as text for ready(), and draw() then stops after clearing.
 */
#include "platform/frontend/sdl/scene_renderer.h"

#include <chrono>
#include <cstddef>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/frontend/sdl/gl.h"
#include "platform/render/draw_list.h"
#include "platform/render/render_settings.h"

namespace engine {

namespace {

// The attribute locations must match describeMeshVertices() (0 and 1) and describeInstances() (2
// to 6). The model matrix arrives as four columns, since an attribute holds at most four floats.
// uUseMaterial is 0 or 1, so mix() picks either the mesh's own colour or the material's, and the
// tint multiplies whichever was picked.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aColor;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec3 aTint;
uniform mat4 uViewProjection;
uniform vec3 uMaterialColor;
uniform float uUseMaterial;
out vec3 vWorld;
out vec3 vColor;
void main() {
  vec4 world = mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vColor = mix(aColor, uMaterialColor, uUseMaterial) * aTint;
  gl_Position = uViewProjection * world;
}
)";

// Flat shading from the screen-space slope of the surface: no normals to store, right under
// any scale, and every face lit from the side the camera sees.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec3 vWorld;
in vec3 vColor;
uniform vec3 uCamera;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uSky;
uniform float uFogStart;
uniform float uFogEnd;
uniform float uGround;
out vec4 outColor;
void main() {
  vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
  if (dot(n, uCamera - vWorld) < 0.0) n = -n;
  vec3 color = vColor;
  if (uGround > 0.5) {
    // A faint checker of four-unit tiles, so that motion over open ground shows.
    vec2 cell = floor(vWorld.xz / 4.0);
    color *= 0.95 + 0.05 * mod(cell.x + cell.y, 2.0);
    n = vec3(0.0, 1.0, 0.0);
  }
  float diffuse = max(dot(n, -normalize(uLightDirection)), 0.0);
  vec3 lit = color * (uAmbient + uLightColor * diffuse);
  float fog = smoothstep(uFogStart, max(uFogEnd, uFogStart + 0.001), distance(vWorld, uCamera));
  outColor = vec4(mix(lit, uSky, fog), 1.0);
}
)";

// One instance as it lies in the buffer: 19 floats, 76 bytes with no padding. describeInstances()
// takes its offsets and stride from this struct, so a new field also needs an attribute there and
// in the shader.
struct InstanceData {
  float model[16];
  float tint[3];
};

unsigned compile(GLenum kind, const char* source, std::string& error) {
  unsigned shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  // `error` is written only on failure, so compiling a second shader that succeeds keeps the first
  // one's message. The shader is returned either way and the caller deletes it.
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("shader does not compile: ") + log;
  }
  return shader;
}

void setVec3(int location, Vec3 v) {
  glUniform3f(location, v.x, v.y, v.z);
}

}  // namespace

void describeMeshVertices() {
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, color)));
}

void describeInstances() {
  // Column n of the matrix starts 16 * n bytes into the record, so locations 2 to 5 read from
  // bytes 0, 16, 32 and 48, and the tint follows at 64.
  for (int column = 0; column < 4; ++column) {
    GLuint location = 2 + static_cast<GLuint>(column);
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          reinterpret_cast<void*>(offsetof(InstanceData, model) +
                                                  sizeof(float) * 4 * static_cast<size_t>(column)));
    // A divisor of 1 moves to the next record once per instance; without it the attribute would
    // advance with every vertex.
    glVertexAttribDivisor(location, 1);
  }
  glEnableVertexAttribArray(6);
  glVertexAttribPointer(6, 3, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                        reinterpret_cast<void*>(offsetof(InstanceData, tint)));
  glVertexAttribDivisor(6, 1);
}

SceneRenderer::SceneRenderer(std::function<void(const std::string&)> report)
    : meshes_(std::move(report)) {
  std::string error;
  unsigned vs = compile(GL_VERTEX_SHADER, kVertexShader, error);
  unsigned fs = compile(GL_FRAGMENT_SHADER, kFragmentShader, error);
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  // A shader attached to a program is only marked for deletion here and goes away with the
  // program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &linked);
  // A shader that did not compile also makes the link fail, so the compile message, which says
  // more, is kept.
  if (!linked && error.empty()) {
    char log[1024] = {};
    glGetProgramInfoLog(program_, sizeof log, nullptr, log);
    error = std::string("shaders do not link: ") + log;
  }
  buildError_ = error;
  auto at = [this](const char* name) { return glGetUniformLocation(program_, name); };
  // The values fill `Uniforms` by position, so this order must follow the order of its fields.
  uniforms_ = {at("uViewProjection"), at("uMaterialColor"), at("uUseMaterial"), at("uCamera"),
               at("uLightDirection"), at("uLightColor"),    at("uAmbient"),     at("uSky"),
               at("uFogStart"),       at("uFogEnd"),        at("uGround")};
  glGenBuffers(1, &instanceBuffer_);
  meshes_.setInstanceBuffer(instanceBuffer_);
}

// The meshes are destroyed after this body, as members are, so the GL context must outlive the
// whole object.
SceneRenderer::~SceneRenderer() {
  glDeleteBuffers(1, &instanceBuffer_);
  glDeleteProgram(program_);
}

bool SceneRenderer::ready(std::string& error) const {
  error = buildError_;
  return buildError_.empty();
}

// `instances` must point to `count` packed InstanceData records. The vertex array already refers
// to the instance buffer by name, so refilling that buffer is enough and no attribute has to be
// described again.
void SceneRenderer::drawBatch(const GpuMesh& mesh, const void* instances, int count) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  // A fresh store each batch lets the driver keep drawing the last one meanwhile.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(InstanceData)) * count, nullptr,
               GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(InstanceData)) * count,
                  instances);
  glBindVertexArray(mesh.vertexArray);
  glDrawArraysInstanced(GL_TRIANGLES, 0, mesh.vertexCount, count);
  ++stats_.drawCalls;
  stats_.instances += count;
}

void SceneRenderer::draw(Engine& engine, ScreenSize screen) {
  const Scene& scene = engine.scene();
  stats_ = {};
  glViewport(0, 0, static_cast<GLsizei>(screen.width), static_cast<GLsizei>(screen.height));
  // A height of zero would divide by zero, so the view is then taken as square.
  float aspect = screen.height > 0 ? screen.width / screen.height : 1;
  auto listStart = std::chrono::steady_clock::now();
  // The list needs each mesh's bounds, so a mesh is loaded the first time the list asks for it,
  // and that frame's `listSeconds` includes the loading. A mesh that cannot be drawn answers with
  // no bounds.
  std::optional<DrawList> list =
      buildDrawList(scene, aspect, [this, &engine](const std::string& key) {
        const GpuMesh* mesh = meshes_.mesh(key, engine);
        return mesh ? std::optional<Sphere>(mesh->bounds) : std::nullopt;
      });
  stats_.listSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - listStart).count();
  // Without a draw list the look comes straight from the scene's settings, so the screen is still
  // cleared to its sky.
  WorldLook look = list ? list->look : RenderSettings::of(scene);
  glClearColor(look.skyColor.x, look.skyColor.y, look.skyColor.z, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!list || !buildError_.empty()) return;
  stats_.culled = list->culled;

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);  // models come from several tools; winding is not to be trusted
  glDisable(GL_BLEND);
  glUseProgram(program_);
  // The shader multiplies column vectors from the left, so the view applies first and the
  // projection second.
  Mat4 viewProjection = list->projection * list->view;
  glUniformMatrix4fv(uniforms_.viewProjection, 1, GL_FALSE, viewProjection.m.data());
  setVec3(uniforms_.camera, list->cameraPosition);
  setVec3(uniforms_.lightDirection, look.lightDirection);
  setVec3(uniforms_.lightColor, look.lightColor);
  setVec3(uniforms_.ambient, look.ambientColor);
  setVec3(uniforms_.sky, look.skyColor);
  glUniform1f(uniforms_.fogStart, look.fogStart);
  glUniform1f(uniforms_.fogEnd, look.fogEnd);

  std::vector<InstanceData> data;
  auto pack = [&data](const DrawInstance& d) {
    InstanceData out;
    std::copy(d.model.m.begin(), d.model.m.end(), out.model);
    out.tint[0] = d.tint.x;
    out.tint[1] = d.tint.y;
    out.tint[2] = d.tint.z;
    data.push_back(out);
  };

  if (look.groundPlane) {
    if (const GpuMesh* plane = meshes_.mesh("#plane", engine)) {
      // Reaches the fog's end (or the far clip) in every direction, under the camera.
      float reach = std::max(look.fogEnd, 50.0f) * 2.5f;
      // A little below zero, so that surfaces lying at height 0 win the depth test against the
      // ground. With a fog end of 100 the plane is scaled by 250; with 20 the floor of 50 gives
      // 125.
      Vec3 at{list->cameraPosition.x, -0.01f, list->cameraPosition.z};
      data.clear();
      pack({Mat4::transform(at, {}, {reach, 1, reach}), look.groundColor});
      glUniform1f(uniforms_.ground, 1);
      glUniform1f(uniforms_.useMaterial, 0);
      drawBatch(*plane, data.data(), 1);
    }
  }
  // Uniforms keep their values between draws, so without this the batches would get the ground's
  // checker and its upward normal.
  glUniform1f(uniforms_.ground, 0);
  for (const DrawBatch& batch : list->batches) {
    const GpuMesh* mesh = meshes_.mesh(batch.mesh, engine);
    if (!mesh) continue;
    std::optional<Vec3> material;
    if (!batch.material.empty()) material = meshes_.materialColor(batch.material, engine);
    glUniform1f(uniforms_.useMaterial, material ? 1.0f : 0.0f);
    // The white fallback has no effect on the picture, since `useMaterial` is 0 whenever no
    // material was read.
    setVec3(uniforms_.materialColor, material.value_or(Vec3{1, 1, 1}));
    data.clear();
    for (const DrawInstance& d : batch.instances)
      pack(d);
    drawBatch(*mesh, data.data(), static_cast<int>(data.size()));
  }
  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_DEPTH_TEST);
}

}  // namespace engine
