/*
 * Turns the object paths written in scene files into node indexes of a scene draft. `findRelative`
 * walks the child lists directly, so it works while the tree is still growing. `ScenePaths`
 * instead looks names up in a `ChildTable` filled once from all nodes, so it must first be asked
 * when the draft is complete. Failures come back as a negative index or false, with `why` holding
 * the sentence for the error line.
 */
#include "platform/data/scene_paths.h"

#include "platform/core/registry.h"

namespace engine::draft {

// Walks one name at a time: "Body/Horn" first takes "Body" (slash at 4), then restarts at 5 and
// takes "Horn", where no slash is left and the node is returned.
int findRelative(const SceneDraft& draft, int root, std::string_view path, std::string& why) {
  int at = root;
  if (path.empty()) return at;
  size_t start = 0;
  while (true) {
    size_t slash = path.find('/', start);
    std::string_view part = path.substr(start, slash == path.npos ? path.npos : slash - start);
    // A leading, doubled or trailing slash shows up here as an empty part: "Body/" restarts at 5,
    // the end of the text.
    if (part.empty()) {
      why = "\"" + std::string(path) +
            "\" is not a path inside the prefab (write \"Body/Horn\", or \"\" for its root)";
      return -1;
    }
    int found = -1;
    // The scan goes on after a match, because only a second hit can show that the name is
    // ambiguous.
    for (int c : draft.childrenOf(at)) {
      if (draft.nodes[static_cast<size_t>(c)].name != part) continue;
      if (found >= 0) {
        why = "\"" + std::string(path) +
              "\" names more than one object (more than one child named \"" + std::string(part) +
              "\")";
        return -1;
      }
      found = c;
    }
    if (found < 0) {
      why = "the prefab has no object \"" + std::string(path) + "\"";
      return -1;
    }
    at = found;
    if (slash == path.npos) return at;
    start = slash + 1;
  }
}

// Keeps a pointer to `nodes`, so the list must outlive the table, and parents and names must not
// change afterwards. The capacity is a power of two, which lets `mask_` replace a modulo, and at
// least twice the node count: 9 nodes need 18, giving 32 slots. The table is thus at most half
// full, so each probe ends at an empty slot.
void ChildTable::build(const std::vector<Node>& nodes) {
  nodes_ = &nodes;
  size_t capacity = 16;
  while (capacity < nodes.size() * 2)
    capacity <<= 1;
  slots_.assign(capacity, Slot{});
  mask_ = capacity - 1;
  for (size_t n = 0; n < nodes.size(); ++n)
    insert(nodes[n].parent, nodes[n].name, static_cast<int>(n));
}

void ChildTable::insert(int parent, std::string_view name, int node) {
  const uint32_t h = hash(parent, name);
  for (size_t i = h & mask_;; i = (i + 1) & mask_) {
    Slot& s = slots_[i];
    if (s.node == -1) {
      s = {node, h, false};
      return;
    }
    // A sibling with the same name takes no slot of its own; it only marks the first one, which
    // `find` then reports as kAmbiguous.
    if (s.hash == h && matches(s.node, parent, name)) {
      s.ambiguous = true;
      return;
    }
  }
}

const ChildTable& ScenePaths::children() const {
  if (!childrenBuilt_) {
    children_.build(draft_.nodes);
    childrenBuilt_ = true;
  }
  return children_;
}

int ScenePaths::resolve(std::string_view path, int scope, std::string& why) const {
  if (path.empty() || path.front() != '/') {
    why = "\"" + std::string(path) + "\" is not a path from the top (write \"/" +
          std::string(path) + "\")";
    return -1;
  }
  const Scope& s = draft_.scopes[static_cast<size_t>(scope)];
  int at = -1;
  size_t start = 1;
  bool first = true;
  while (true) {
    size_t slash = path.find('/', start);
    std::string_view part = path.substr(start, slash == path.npos ? path.npos : slash - start);
    // The path up to the parent, for messages: at "PausePanel" in "/Canvas/PausePanel", `start` is
    // 8 and this is "/Canvas".
    std::string_view upTo = path.substr(0, start > 1 ? start - 1 : 0);
    if (part.empty()) {
      why = "\"" + std::string(path) + "\" has an empty part";
      return -1;
    }
    if (first && s.rootNode >= 0) {
      // Inside a prefab, paths start at the prefab's root, whatever the instance is called.
      if (part != s.rootName) {
        why = "\"" + std::string(path) + "\" names no object (paths in this prefab start with /" +
              std::string(s.rootName) + ")";
        return -1;
      }
      // The first name was checked against the file's own root name, so the table is used only
      // from the second part on.
      at = s.rootNode;
    } else {
      int found = children().find(at, part);
      if (found == -1) {
        why =
            "\"" + std::string(path) + "\" names no object (" +
            (at < 0 ? std::string("the scene has no top-level object \"") + std::string(part) + "\""
                    : std::string(upTo) + " has no child \"" + std::string(part) + "\"") +
            ")";
        return -1;
      }
      if (found == kAmbiguous) {
        why = "\"" + std::string(path) + "\" names more than one object (" +
              (at < 0 ? std::string("several top-level objects are named \"")
                      : std::string("several children of ") + std::string(upTo) + " are named \"") +
              std::string(part) + "\")";
        return -1;
      }
      at = found;
    }
    first = false;
    if (slash == path.npos) return at;
    start = slash + 1;
  }
}

bool ScenePaths::resolveComponent(std::string_view path, int scope, int& node, int& comp,
                                  const ComponentKind*& kind, std::string& why) const {
  size_t hash = path.find('#');
  auto text = [&] { return std::string(path); };
  if (hash == std::string::npos) {
    why = "\"" + text() + "\" names no component (write \"/Path#Kind\")";
    return false;
  }
  std::string_view kindName = path.substr(hash + 1);
  if (kindName.empty() || kindName.find('#') != std::string::npos) {
    why = "\"" + text() + "\" is not a component path (write \"/Path#Kind\")";
    return false;
  }
  // The kind is checked before the object, so an unknown kind is what gets reported when both are
  // wrong.
  kind = draft_.findKind(kindName);
  if (!kind) {
    why = "unknown component kind \"" + std::string(kindName) + "\" in \"" + text() + "\"";
    return false;
  }
  node = resolve(path.substr(0, hash), scope, why);
  if (node < 0) return false;
  const std::span<const CompDef> comps = draft_.componentsOf(node);
  for (size_t i = 0; i < comps.size(); ++i)
    if (comps[i].kind == kind) {
      // The index counts within this node's components, not within the draft's whole list.
      comp = static_cast<int>(i);
      return true;
    }
  why = std::string(path.substr(0, hash)) + " has no " + std::string(kindName) + " component";
  return false;
}

}  // namespace engine::draft
