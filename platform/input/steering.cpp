#include "platform/input/steering.h"

#include <algorithm>

namespace engine {

namespace {
// A function-local list, so registrations from other translation units' static
// initialisers never run before it exists.
std::vector<std::string>& walkerKindList() {
  static std::vector<std::string> kinds;
  return kinds;
}
}  // namespace

bool registerWalkerKind(std::string kindName) {
  auto& kinds = walkerKindList();
  if (std::find(kinds.begin(), kinds.end(), kindName) == kinds.end())
    kinds.push_back(std::move(kindName));
  return true;
}

const std::vector<std::string>& walkerKinds() {
  return walkerKindList();
}

}  // namespace engine
