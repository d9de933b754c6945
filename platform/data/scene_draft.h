#pragma once
// A scene as its files write it, before it is checked and built: every object (prefab copies
// expanded), its components and the field values the files give them, still as JSON, plus the
// error lines found so far. The reader fills it, the checker checks it, the builder makes the
// scene from it. Names, tags and values are views into the documents, which the draft keeps.

#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/data/json_with_positions.h"

namespace engine {

struct ComponentKind;
struct FieldInfo;

namespace draft {

/// One file of the scene: the scene itself or a prefab it uses.
struct Doc {
  std::string display;
  std::string text;  // a prefab's file text, which `json` views (a scene's text is the caller's)
  int order = 0;     // for sorting error lines: the scene first, prefabs as they were read
  json::Document json;
  const json::Value& root() const { return json.root(); }
};

/// One reading of a file: the scene, or one instance of a prefab. Paths in the file are
/// resolved within its scope.
struct Scope {
  const Doc* doc = nullptr;
  /// The node that stands for the file's root object; -1 for a scene (its top level).
  int rootNode = -1;
  bool pendingRoot = false;
  /// The prefab root's own name, as the prefab's paths start with it.
  std::string_view rootName;
};

struct FieldDef {
  const FieldInfo* info;
  const json::Value* value;
  int scope;
  int next = -1;  // the component's next field in the draft's list
};

// A large scene has thousands of components with a few fields each: rather than a list
// apiece, every component's fields are chained through one list in the draft (an override
// adds to a component long after the next ones were read).
struct CompDef {
  const ComponentKind* kind = nullptr;
  bool enabled = true;
  int firstField = -1;
  int lastField = -1;
};

struct Node {
  std::string_view name;
  std::string_view tag = "Untagged";
  bool active = true;
  Vec3 position{};
  Vec3 rotation{};
  int parent = -1;
  // The node's children in file order, chained through their `nextSibling` (-1 ends the
  // chain): a list of its own per node would be a heap block for each object with children.
  int firstChild = -1;
  int lastChild = -1;
  int nextSibling = -1;
  // The node's components: a run in the draft's list, as an object reads them all at once.
  int firstComp = 0;
  int compCount = 0;
};

// Keys are matched against the format's words many times per object; with the word's length
// known at compile time the comparison is a few integer compares.
template <size_t N>
bool is(std::string_view key, const char (&word)[N]) {
  return key.size() == N - 1 && std::memcmp(key.data(), word, N - 1) == 0;
}
template <size_t N>
const json::Value* member(const json::Value& object, const char (&key)[N]) {
  if (object.type != json::Type::Object) return nullptr;
  for (const json::Member& m : object.members)
    if (is(m.key, key)) return &m.value;
  return nullptr;
}

/// What an error line names before its message: an object, a component, a field. Kept as
/// indices and only spelled out when there is an error, since most loads have none.
struct Where {
  int node = -1;
  int scope = 0;
  const ComponentKind* kind = nullptr;
  std::string_view field;
  // An object not made yet: its parent (-1 for the top level) and name.
  int parent = -1;
  bool pending = false;
  std::string_view pendingName;

  static Where nowhere() { return {}; }
  static Where object(int node, int scope) {
    Where w;
    w.node = node;
    w.scope = scope;
    return w;
  }
  static Where component(int node, int scope, const ComponentKind* kind) {
    Where w = object(node, scope);
    w.kind = kind;
    return w;
  }
  static Where child(int parent, int scope, std::string_view name) {
    Where w;
    w.scope = scope;
    w.parent = parent;
    w.pending = true;
    w.pendingName = name;
    return w;
  }
  /// The parent object, for a problem with one of its entries.
  static Where parentOf(int parent, int scope) {
    return parent >= 0 ? object(parent, scope) : nowhere();
  }
  Where withField(std::string_view key) const {
    Where w = *this;
    w.field = key;
    return w;
  }
};

class SceneDraft {
 public:
  std::vector<std::unique_ptr<Doc>> docs;
  std::vector<Scope> scopes;
  std::vector<Node> nodes;
  std::vector<int> roots;
  std::vector<CompDef> comps;    // every node's components, node by node
  std::vector<FieldDef> fields;  // every component's fields, chained per component
  /// Reading stopped early (too many objects): nothing more is checked.
  bool stopped = false;

  /// Adds an error line: FILE:LINE:COLUMN: PATH#Kind field KEY: what.
  void error(const Doc& doc, json::Position at, const Where& where, const std::string& what);
  /// Every error line, in file and position order, each once.
  std::vector<std::string> errors();
  bool failed() const { return !errors_.empty(); }

  /// The path of a node as the file of `scope` writes it.
  std::string pathIn(int node, int scope) const;

  /// A registered kind by name, nullptr when there is none.
  const ComponentKind* findKind(std::string_view name) const;

  int addScope(const Doc* doc, bool prefab) {
    Scope s;
    s.doc = doc;
    s.pendingRoot = prefab;
    scopes.push_back(s);
    return static_cast<int>(scopes.size()) - 1;
  }

  /// The children of a node, in file order: `for (int child : draft.childrenOf(node))`.
  class Children {
   public:
    struct Iterator {
      const std::vector<Node>* nodes;
      int at;
      int operator*() const { return at; }
      Iterator& operator++() {
        at = (*nodes)[static_cast<size_t>(at)].nextSibling;
        return *this;
      }
      bool operator!=(const Iterator& o) const { return at != o.at; }
    };
    Children(const std::vector<Node>& nodes, int first) : nodes_(nodes), first_(first) {}
    Iterator begin() const { return {&nodes_, first_}; }
    Iterator end() const { return {&nodes_, -1}; }

   private:
    const std::vector<Node>& nodes_;
    int first_;
  };
  Children childrenOf(int node) const {
    return {nodes, nodes[static_cast<size_t>(node)].firstChild};
  }

  std::span<CompDef> componentsOf(int node) {
    const Node& n = nodes[static_cast<size_t>(node)];
    return {comps.data() + n.firstComp, static_cast<size_t>(n.compCount)};
  }
  std::span<const CompDef> componentsOf(int node) const {
    const Node& n = nodes[static_cast<size_t>(node)];
    return {comps.data() + n.firstComp, static_cast<size_t>(n.compCount)};
  }

 private:
  struct Err {
    int order;
    json::Position at;
    std::string text;
  };
  std::string text(const Where& w) const;

  std::vector<Err> errors_;
  // A scene names few kinds many times over, so they are remembered (the names are views into
  // documents that outlive the draft's use of them).
  static constexpr size_t kRecentKinds = 16;
  mutable std::vector<std::pair<std::string_view, const ComponentKind*>> recentKinds_;
  mutable std::unordered_map<std::string_view, const ComponentKind*> kindCache_;  // the rest
};

}  // namespace draft
}  // namespace engine
