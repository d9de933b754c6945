#include "platform/assets/mesh_data.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <string_view>

namespace engine {

namespace {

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

bool parseFloat(std::string_view text, float& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

}  // namespace

std::optional<MeshData> readMesh(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = file.string() + ": cannot be read";
    return std::nullopt;
  }
  MeshData mesh;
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
        long zeroBased = index > 0 ? index - 1 : count + index;
        if (zeroBased < 0 || zeroBased >= count)
          return fail("a face names vertex " + std::to_string(index) + " of " +
                      std::to_string(count));
        corners.push_back(static_cast<unsigned>(zeroBased));
      }
      if (corners.size() < 3) return fail("a face needs at least three corners");
      for (size_t i = 1; i + 1 < corners.size(); ++i)
        mesh.triangles.insert(mesh.triangles.end(), {corners[0], corners[i], corners[i + 1]});
    }
    // Normals, texture coordinates, groups and materials are the renderer's business.
  }
  if (mesh.positions.empty()) {
    lineNo = 0;
    error = file.string() + ": holds no vertices";
    return std::nullopt;
  }
  return mesh;
}

}  // namespace engine
