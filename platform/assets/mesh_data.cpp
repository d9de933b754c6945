/*
 * Parses OBJ meshes and .mtl colour libraries line by line, from text first read whole within the
 * size limit of its kind. Both readers share one word splitter and one strict number parser, and
 * stop at the first bad line, giving its number in the error. Lines of other kinds are skipped.
 * Order matters: a vertex must come before the faces that use it, and a material name before its
 * faces or its colour.
 */
#include "platform/assets/mesh_data.h"

#include "platform/assets/asset_file.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <string_view>

namespace engine {

namespace {

// Takes the next word off the front of `line`, so repeated calls walk it: "v 1 2" gives "v", "1",
// "2", then an empty word. Counting '\r' as a space lets files with CRLF line ends parse. The word
// points into the caller's text and lasts only as long as that text is unchanged.
std::string_view nextWord(std::string_view& line) {
  size_t start = line.find_first_not_of(" \t\r");
  if (start == std::string_view::npos) {
    line = {};
    return {};
  }
  line.remove_prefix(start);
  size_t end = line.find_first_of(" \t\r");
  std::string_view word = line.substr(0, end);
  line = end == std::string_view::npos ? std::string_view{} : line.substr(end);
  return word;
}

// The whole word must be one finite number: "1.5x" fails, and so does an empty word, which is how
// a missing coordinate is caught. from_chars accepts "inf" and "nan", hence the last test.
bool parseFloat(std::string_view text, float& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

}  // namespace

std::optional<MeshData> readMesh(const std::filesystem::path& file, std::string& error,
                                 const std::filesystem::path& folder) {
  std::string whole, why;
  if (!readGameFile(file, folder, kMeshFile, whole, why)) {
    error = file.string() + ": " + why;
    return std::nullopt;
  }
  std::istringstream in(std::move(whole));
  MeshData mesh;
  bool everyVertexColored = true;
  // An empty last part is replaced, so a usemtl before any face drops the unnamed first part.
  // Returning to an earlier material makes a new part, since a part is one unbroken run of
  // indices.
  auto startPart = [&mesh](std::string material) {
    if (!mesh.parts.empty() && mesh.parts.back().indexCount == 0) mesh.parts.pop_back();
    mesh.parts.push_back({std::move(material), mesh.triangles.size(), 0});
  };
  startPart("");
  std::string text;
  int lineNo = 0;
  auto fail = [&](const std::string& what) {
    error = file.string() + ":" + std::to_string(lineNo) + ": " + what;
    return std::nullopt;
  };
  while (std::getline(in, text)) {
    ++lineNo;
    std::string_view line = text;
    std::string_view kind = nextWord(line);
    if (kind == "v") {
      Vec3 p;
      float* coords[] = {&p.x, &p.y, &p.z};
      for (float* c : coords)
        if (!parseFloat(nextWord(line), *c)) return fail("a vertex needs three numbers");
      mesh.positions.push_back(p);
      std::string_view red = nextWord(line);
      Vec3 color;
      if (red.empty()) {
        everyVertexColored = false;
      } else if (!parseFloat(red, color.x) || !parseFloat(nextWord(line), color.y) ||
                 !parseFloat(nextWord(line), color.z)) {
        return fail("a vertex colour needs three numbers after the position");
      }
      // Pushed even when the vertex gave no colour, to keep colours in step with positions; one
      // such vertex clears the whole list at the end.
      mesh.colors.push_back(color);
    } else if (kind == "f") {
      std::vector<unsigned> corners;
      for (std::string_view w = nextWord(line); !w.empty(); w = nextWord(line)) {
        // "7", "7/1" or "7/1/3": the position index comes first; negative counts from the end.
        std::string_view first = w.substr(0, w.find('/'));
        long index = 0;
        auto [end, ec] = std::from_chars(first.data(), first.data() + first.size(), index);
        if (ec != std::errc() || end != first.data() + first.size() || index == 0)
          return fail("a face corner must name a vertex by its number");
        long count = static_cast<long>(mesh.positions.size());
        // With 8 vertices read so far, "8" and "-1" both give 7, while "9" and "-9" fall outside
        // the range and fail.
        long zeroBased = index > 0 ? index - 1 : count + index;
        if (zeroBased < 0 || zeroBased >= count)
          return fail("a face names vertex " + std::to_string(index) + " of " +
                      std::to_string(count));
        corners.push_back(static_cast<unsigned>(zeroBased));
      }
      if (corners.size() < 3) return fail("a face needs at least three corners");
      // Corners 0 1 2 3 become the triangles 0 1 2 and 0 2 3.
      for (size_t i = 1; i + 1 < corners.size(); ++i)
        mesh.triangles.insert(mesh.triangles.end(), {corners[0], corners[i], corners[i + 1]});
      mesh.parts.back().indexCount = mesh.triangles.size() - mesh.parts.back().firstIndex;
    } else if (kind == "usemtl") {
      std::string_view name = nextWord(line);
      if (name.empty()) return fail("usemtl needs a material name");
      startPart(std::string(name));
    } else if (kind == "mtllib") {
      std::string_view name = nextWord(line);
      if (name.empty()) return fail("mtllib needs a file name");
      mesh.materialLibrary = std::string(name);
    }
    // Normals, texture coordinates and groups are not used: the game's models are drawn
    // flat-shaded in their materials' colours.
  }
  // Drops the part of a last usemtl that no face followed. A sole part stays even when empty, so a
  // returned mesh has at least one.
  if (mesh.parts.size() > 1 && mesh.parts.back().indexCount == 0) mesh.parts.pop_back();
  if (!everyVertexColored) mesh.colors.clear();
  if (mesh.positions.empty()) {
    lineNo = 0;
    error = file.string() + ": holds no vertices";
    return std::nullopt;
  }
  return mesh;
}

std::optional<std::vector<std::pair<std::string, Vec3>>> readMaterialColors(
    const std::filesystem::path& file, std::string& error, const std::filesystem::path& folder) {
  std::string whole, why;
  if (!readGameFile(file, folder, kMaterialFile, whole, why)) {
    error = file.string() + ": " + why;
    return std::nullopt;
  }
  std::istringstream in(std::move(whole));
  std::vector<std::pair<std::string, Vec3>> materials;
  std::string text;
  int lineNo = 0;
  while (std::getline(in, text)) {
    ++lineNo;
    std::string_view line = text;
    std::string_view kind = nextWord(line);
    auto fail = [&](const std::string& what) {
      error = file.string() + ":" + std::to_string(lineNo) + ": " + what;
      return std::nullopt;
    };
    if (kind == "newmtl") {
      std::string_view name = nextWord(line);
      if (name.empty()) return fail("newmtl needs a material name");
      // White stands until a Kd line overwrites it; a later Kd for the same material wins.
      materials.emplace_back(std::string(name), Vec3{1, 1, 1});
    } else if (kind == "Kd") {
      if (materials.empty()) return fail("Kd before the first newmtl");
      Vec3& c = materials.back().second;
      if (!parseFloat(nextWord(line), c.x) || !parseFloat(nextWord(line), c.y) ||
          !parseFloat(nextWord(line), c.z))
        return fail("Kd needs three numbers");
    }
  }
  // A list that is returned therefore holds at least one material.
  if (materials.empty()) {
    error = file.string() + ": defines no material (no newmtl line)";
    return std::nullopt;
  }
  return materials;
}

}  // namespace engine
