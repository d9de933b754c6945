#include "platform/data/data_files.h"

#include <cstdint>
#include <fstream>
#include <sstream>

namespace engine {

namespace fs = std::filesystem;

namespace {

// Beyond this a file is surely not a scene of this game but a mistake (or hostile input).
constexpr uintmax_t kMaxFileBytes = 64u << 20;

}  // namespace

bool readDataFile(const fs::path& file, std::string& out, std::string& why) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    why = fs::exists(file, ec) ? "is not a regular file" : "does not exist";
    return false;
  }
  uintmax_t size = fs::file_size(file, ec);
  if (ec) {
    why = "cannot be read: " + ec.message();
    return false;
  }
  if (size > kMaxFileBytes) {
    why = "is too large for a scene file (" + std::to_string(size) + " bytes)";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = "cannot be opened";
    return false;
  }
  // Read straight into a string of the file's size: a stream buffer would grow by doubling
  // and copy, touching twice the memory of a large scene.
  out.resize(static_cast<size_t>(size));
  in.read(out.data(), static_cast<std::streamsize>(size));
  if (in.bad()) {
    why = "cannot be read";
    return false;
  }
  out.resize(static_cast<size_t>(in.gcount()));  // the file shrank meanwhile
  if (in && in.peek() != std::ifstream::traits_type::eof()) {
    // The file grew meanwhile: take the rest too, within the same limit.
    std::ostringstream rest;
    rest << in.rdbuf();
    out += std::move(rest).str();
    if (out.size() > kMaxFileBytes) {
      why = "is too large for a scene file (" + std::to_string(out.size()) + " bytes)";
      return false;
    }
  }
  return true;
}

std::string displayName(const fs::path& file, const fs::path& root) {
  std::error_code ec;
  fs::path canonFile = fs::weakly_canonical(file, ec);
  if (ec) return file.generic_string();
  fs::path canonRoot = fs::weakly_canonical(root, ec);
  if (ec) return file.generic_string();
  fs::path rel = canonFile.lexically_relative(canonRoot);
  if (rel.empty() || *rel.begin() == "..") return file.generic_string();
  return rel.generic_string();
}

}  // namespace engine
