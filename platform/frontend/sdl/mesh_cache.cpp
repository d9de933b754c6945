/*
 * Turns mesh files and built-in shapes into vertex arrays on the graphics card, and material files
 * into one colour each, looked up by string. The first lookup reads and stores the result,
 * failures included, so later frames neither read nor report again. The instance buffer must be
 * set before the first mesh() call, because load() ties the buffer named at that moment into the
 * vertex array it makes. Loading and destruction both need the GL context to be current.
 */
#include "platform/frontend/sdl/mesh_cache.h"

#include <vector>

#include "platform/frontend/sdl/gl.h"
#include "platform/frontend/sdl/scene_renderer.h"
#include "platform/render/draw_list.h"
#include "platform/render/mesh_data.h"
#include "platform/render/shapes.h"

namespace engine {

MeshCache::MeshCache(std::filesystem::path assets, std::function<void(const std::string&)> report)
    : assets_(std::move(assets)), report_(std::move(report)) {}

MeshCache::~MeshCache() {
  for (auto& [key, mesh] : meshes_) {
    if (!mesh) continue;
    glDeleteBuffers(1, &mesh->vertexBuffer);
    glDeleteVertexArrays(1, &mesh->vertexArray);
  }
}

const GpuMesh* MeshCache::mesh(const std::string& key) {
  auto it = meshes_.find(key);
  if (it == meshes_.end()) it = meshes_.emplace(key, load(key)).first;
  // The pointer stays good while further meshes are added, because std::map never moves its
  // elements.
  return it->second ? &*it->second : nullptr;
}

std::optional<Vec3> MeshCache::materialColor(const std::string& path) {
  auto it = materials_.find(path);
  if (it != materials_.end()) return it->second;
  std::string error;
  std::optional<Vec3> color;
  if (auto materials = readMaterialColors(assets_ / path, error))
    color = materials->front().second;
  else
    report_(error);
  materials_.emplace(path, color);
  return color;
}

std::optional<GpuMesh> MeshCache::load(const std::string& key) {
  std::optional<MeshData> data;
  std::filesystem::path file;
  std::map<std::string, Vec3> colors;
  if (key.starts_with("#")) {
    data = builtInShape(key.substr(1));
  } else {
    std::string error;
    file = assets_ / key;
    data = readMesh(file, error);
    if (!data) {
      report_(error);
      return std::nullopt;
    }
    // A material library that cannot be read is reported, but the mesh still loads, with its parts
    // left white unless it has vertex colours.
    if (!data->materialLibrary.empty()) {
      if (auto materials = readMaterialColors(file.parent_path() / data->materialLibrary, error))
        colors.insert(materials->begin(), materials->end());
      else
        report_(error);
    }
  }
  if (!data || data->triangles.empty()) return std::nullopt;

  // Flat shading: every triangle gets its own three corners, coloured by its part.
  std::vector<MeshVertex> vertices;
  vertices.reserve(data->triangles.size());
  for (const MeshPart& part : data->parts) {
    Vec3 partColor{1, 1, 1};
    if (auto c = colors.find(part.material); c != colors.end()) partColor = c->second;
    // Indices are expanded here, since drawing uses no index buffer: a cube of 8 positions and 12
    // triangles becomes 36 vertices. Colours stored per vertex win over the part's material.
    for (size_t i = part.firstIndex; i < part.firstIndex + part.indexCount; ++i) {
      unsigned v = data->triangles[i];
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
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  describeInstances();
  glBindVertexArray(0);
  return mesh;
}

}  // namespace engine
