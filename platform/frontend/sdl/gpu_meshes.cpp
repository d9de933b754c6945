/*
 * Turns mesh keys into vertex arrays on the GPU and material paths into colours, loading each on
 * first request and keeping the result. Entries are stored under the asset root together with the
 * key, so equal names under different roots stay apart. Loading and destruction both call OpenGL,
 * so the context must be current for them.
 */
#include "platform/frontend/sdl/gpu_meshes.h"

#include <vector>

#include "platform/assets/mesh_cache.h"
#include "platform/assets/mesh_data.h"
#include "platform/engine/engine.h"
#include "platform/frontend/sdl/gl.h"
#include "platform/frontend/sdl/scene_renderer.h"
#include "platform/render/draw_list.h"
#include "platform/render/shapes.h"

namespace engine {

GpuMeshes::GpuMeshes(std::function<void(const std::string&)> report) : report_(std::move(report)) {}

GpuMeshes::~GpuMeshes() {
  for (auto& [key, mesh] : meshes_) {
    if (!mesh) continue;
    glDeleteBuffers(1, &mesh->vertexBuffer);
    glDeleteVertexArrays(1, &mesh->vertexArray);
  }
}

const GpuMesh* GpuMeshes::mesh(const std::string& key, Engine& engine) {
  auto id = std::make_pair(engine.environment().root, key);
  auto it = meshes_.find(id);
  // A failed load is stored as an empty optional, so it is neither retried nor reported again, and
  // callers get nullptr each time.
  if (it == meshes_.end()) it = meshes_.emplace(id, load(key, engine)).first;
  return it->second ? &*it->second : nullptr;
}

std::optional<Vec3> GpuMeshes::materialColor(const std::string& path, Engine& engine) {
  auto id = std::make_pair(engine.environment().root, path);
  auto it = materials_.find(id);
  if (it != materials_.end()) return it->second;
  std::string error;
  std::optional<Vec3> color = readMaterialAsset(engine.environment().root, path, error);
  if (!color) report_(error);
  // An unreadable material is stored too, which keeps its error to one report.
  materials_.emplace(id, color);
  return color;
}

std::optional<GpuMesh> GpuMeshes::load(const std::string& key, Engine& engine) {
  std::optional<MeshData> shape;
  const MeshData* data = nullptr;
  std::map<std::string, Vec3> colors;
  // A key such as "#name" asks for the built-in shape "name"; other keys go to the engine's mesh
  // cache.
  if (key.starts_with("#")) {
    shape = builtInShape(key.substr(1));
    data = shape ? &*shape : nullptr;
  } else {
    std::string error;
    data = engine.system<MeshCache>().find(key, error);
    if (!data) {
      report_(error);
      return std::nullopt;
    }
    if (!data->materialLibrary.empty()) {
      colors = readPartColors(engine.environment().root, key, data->materialLibrary, error);
      if (!error.empty()) report_(error);
    }
  }
  if (!data || data->triangles.empty()) return std::nullopt;

  // Flat shading: every triangle gets its own three corners, coloured by its part.
  std::vector<MeshVertex> vertices;
  // One vertex per index, not per position: a square of 4 positions and 6 indices becomes 6
  // vertices.
  vertices.reserve(data->triangles.size());
  for (const MeshPart& part : data->parts) {
    Vec3 partColor{1, 1, 1};
    if (auto c = colors.find(part.material); c != colors.end()) partColor = c->second;
    for (size_t i = part.firstIndex; i < part.firstIndex + part.indexCount; ++i) {
      unsigned v = data->triangles[i];
      // Colours in the mesh itself win over the part's material colour, which is white when none
      // was found.
      Vec3 color = data->colors.empty() ? partColor : data->colors[v];
      vertices.push_back({data->positions[v], color});
    }
  }
  GpuMesh mesh;
  mesh.vertexCount = static_cast<int>(vertices.size());
  mesh.bounds = boundingSphere(data->positions);
  glGenVertexArrays(1, &mesh.vertexArray);
  glGenBuffers(1, &mesh.vertexBuffer);
  glBindVertexArray(mesh.vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
               vertices.data(), GL_STATIC_DRAW);
  describeMeshVertices();
  // Attribute pointers take the buffer bound at the time they are set, so each bind must precede
  // its describe call.
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  describeInstances();
  glBindVertexArray(0);
  return mesh;
}

}  // namespace engine
