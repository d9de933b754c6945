#pragma once
// Object paths of a scene draft: "/Canvas/PausePanel" from the top of the scene (or of a
// prefab, inside a prefab file), "/Canvas/Timer#Text" for a component, "Body/Horn" inside a
// prefab instance. Each resolves to exactly one object, or says why not.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/scene_draft.h"

namespace engine::draft {

/// A path names several objects (siblings share a name along it).
constexpr int kAmbiguous = -2;

/// Finds an object of an instance by a path relative to its root ("" is the root); -1 with
/// `why` set. Works on a draft still being read.
int findRelative(const SceneDraft& draft, int root, std::string_view path, std::string& why);

/// Every object's children by name, for resolving paths: one open-addressing table over all
/// objects, keyed by (parent, name), built once the whole tree is known.
class ChildTable {
 public:
  void build(const std::vector<Node>& nodes);
  /// The child of `parent` (-1: the top level) named `name`: its node, -1 when there is none,
  /// kAmbiguous when there are several.
  int find(int parent, std::string_view name) const {
    if (slots_.empty()) return -1;
    const uint32_t h = hash(parent, name);
    for (size_t i = h & mask_;; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.node == -1) return -1;
      if (s.hash == h && matches(s.node, parent, name)) return s.ambiguous ? kAmbiguous : s.node;
    }
  }

 private:
  // A slot keeps its first node and the key's hash: the key itself is that node's parent and
  // name, so a slot is a third of the size of one holding the key.
  struct Slot {
    int node = -1;  // -1: empty
    uint32_t hash = 0;
    bool ambiguous = false;
  };
  static uint32_t hash(int parent, std::string_view name) {
    uint64_t h = 14695981039346656037ull ^ static_cast<uint64_t>(static_cast<uint32_t>(parent));
    for (unsigned char c : name)
      h = (h ^ c) * 1099511628211ull;
    return static_cast<uint32_t>(h ^ (h >> 29));
  }
  bool matches(int node, int parent, std::string_view name) const {
    const Node& n = (*nodes_)[static_cast<size_t>(node)];
    return n.parent == parent && n.name == name;
  }
  void insert(int parent, std::string_view name, int node);
  const std::vector<Node>* nodes_ = nullptr;
  std::vector<Slot> slots_;
  size_t mask_ = 0;
};

/// Absolute paths of a fully read draft.
class ScenePaths {
 public:
  explicit ScenePaths(const SceneDraft& draft) : draft_(draft) {}

  /// Resolves an absolute path as the file of `scope` writes it; -1 with `why` set.
  int resolve(std::string_view path, int scope, std::string& why) const;

  /// Resolves "/Path#Kind" to a node and the index of its first component of that kind.
  bool resolveComponent(std::string_view path, int scope, int& node, int& comp,
                        const ComponentKind*& kind, std::string& why) const;

 private:
  const ChildTable& children() const;

  const SceneDraft& draft_;
  // Built at the first path asked for: many scenes name no object in their fields.
  mutable ChildTable children_;
  mutable bool childrenBuilt_ = false;
};

}  // namespace engine::draft
