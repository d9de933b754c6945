#pragma once
// Reading the model files of assets/ (OBJ and MTL) as the tests check them: a line at a time.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace asset_test {

/// The words after `keyword` on the lines of `file` that start with it, in order ("usemtl",
/// "newmtl", "mtllib").
inline std::vector<std::string> namesAfter(const std::filesystem::path& file,
                                           const std::string& keyword) {
  std::ifstream in(file);
  std::vector<std::string> names;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first, name;
    if (words >> first && first == keyword && words >> name) names.push_back(name);
  }
  return names;
}

}  // namespace asset_test
