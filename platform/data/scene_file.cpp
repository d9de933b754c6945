/*
 * Reads scene and prefab files written as JSON, then either builds a Scene or only returns the
 * error lines. A load runs in fixed stages: reading turns the documents into flat lists of nodes,
 * components and fields, with prefab instances expanded in place; resolve() checks the values once
 * the whole tree is known; build() makes the objects and then assigns their fields. The lists
 * refer to each other by index, and names and values stay views into the documents until the
 * build. Most problems add an error line and let reading go on, but a single one prevents the
 * build.
 */
#include "platform/data/scene_file.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <unordered_map>

#include "platform/assets/safe_names.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/data/json_with_positions.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Beyond this many objects a file is surely not a scene of this game but a mistake (or
// hostile input): stop before memory runs out.
constexpr size_t kMaxObjects = 1'000'000;
// 64u << 20 is 67,108,864 bytes. A file of exactly that size is still read, as readFile refuses
// only larger ones.
constexpr uintmax_t kMaxFileBytes = 64u << 20;

// Reads a whole file into `out`. On failure it returns false, leaves `out` as it was and sets
// `why` to words that follow the file's name in an error line.
bool readFile(const fs::path& file, std::string& out, std::string& why) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    // The second query only picks the message: a folder exists without being a regular file.
    why = fs::exists(file, ec) ? "is not a regular file" : "does not exist";
    return false;
  }
  uintmax_t size = fs::file_size(file, ec);
  if (ec) {
    why = "cannot be read: " + ec.message();
    return false;
  }
  // The size is compared before any content is read, so an oversized file is refused without being
  // loaded.
  if (size > kMaxFileBytes) {
    why = "is too large for a scene file (" + std::to_string(size) + " bytes)";
    return false;
  }
  // Binary mode keeps the bytes as they are in the file, also on platforms that translate line
  // ends in text mode.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = "cannot be opened";
    return false;
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  if (in.bad()) {
    why = "cannot be read";
    return false;
  }
  out = std::move(buf).str();
  return true;
}

std::string displayName(const fs::path& file, const fs::path& root) {
  std::error_code ec;
  // weakly_canonical also accepts a path whose last parts do not exist. prefabDoc needs that when
  // it lists the places where it looked in vain.
  fs::path canonFile = fs::weakly_canonical(file, ec);
  if (ec) return file.generic_string();
  fs::path canonRoot = fs::weakly_canonical(root, ec);
  if (ec) return file.generic_string();
  fs::path rel = canonFile.lexically_relative(canonRoot);
  // An empty result means no relative path could be formed; a leading ".." means the file lies
  // outside the root.
  if (rel.empty() || *rel.begin() == "..") return file.generic_string();
  return rel.generic_string();
}

// The loader holds each Doc through a unique_ptr, so its address stays the same while the list of
// documents grows. That matters because scopes, fields and the prefab map keep plain pointers into
// it, and its JSON views `text`.
struct Doc {
  std::string display;
  std::string text;  // a prefab's file text, which `json` views (a scene's text is the caller's)
  int order = 0;     // for sorting error lines: the scene first, prefabs as they were read
  json::Document json;
  const json::Value& root() const { return json.root(); }
};

// Two instances of one prefab share a Doc but have a Scope each, because the same path, say
// /Car/Horn, must lead to a different node in each copy.
struct Scope {
  const Doc* doc = nullptr;
  /// The node that stands for the file's root object; -1 for a scene (its top level).
  int rootNode = -1;
  // True from the creation of a prefab's scope until its root object exists; newNode or
  // readInstance then sets rootNode and clears this.
  bool pendingRoot = false;
  /// The prefab root's own name, as the prefab's paths start with it.
  std::string_view rootName;
};

// A field's value as some file gives it, not checked yet. `scope` belongs to the file that wrote
// the value; for an override that is not the scope in which the component was read.
struct FieldDef {
  const FieldInfo* info;
  const json::Value* value;
  int scope;
  int next = -1;  // the component's next field in the loader's list
};

// Declared ahead because a Plan for an array holds a list of further Plans.
struct Plan;
using PlanList = std::vector<Plan>;

/// A checked field value whose references are still node and component indices.
struct Plan {
  // Tells which of the members below count. None is what null leaves in an object, component,
  // asset or call field, and materialize turns it into a default FieldValue.
  enum class Kind { None, Bool, Int, Float, String, Vec3, Object, Component, Asset, Call, Array };
  Kind kind = Kind::None;
  bool boolean = false;
  int32_t integer = 0;
  float number = 0;
  Vec3 vec{};
  AssetKind asset = AssetKind::AudioClip;
  // The target of an Object, Component or Call plan. `component` is a place among that node's
  // components, not an index into the loader's whole list.
  int node = -1;
  int component = -1;
  int argument = -1;  // a call's argument: its entry in the loader's list, -1 for none
  // A string, an asset path (both views into their document) or an operation name (a view
  // into the registry); each becomes a string only when the scene is built.
  std::string_view text;
  // Filled for Array only, one entry per element in file order.
  PlanList items;
};

// A large scene has thousands of components with a few fields each: rather than a list
// apiece, every component's fields are chained through one list in the loader (an override
// adds to a component long after the next ones were read).
struct CompDef {
  // Set for every component in the loader's list, since readComponents leaves out those whose kind
  // is unknown.
  const ComponentKind* kind = nullptr;
  bool enabled = true;
  // Head and tail of the chain through FieldDef::next, both -1 while the component has no fields.
  // With the tail at hand a field is appended directly, even if other components' fields were
  // added in between.
  int firstField = -1;
  int lastField = -1;
};

// Names and tags view the documents, which outlive the plan.
struct Node {
  // Starts as the name in the object's own file; an instance that gives a name of its own replaces
  // it.
  std::string_view name;
  std::string_view tag = "Untagged";
  bool active = true;
  Vec3 position{};
  Vec3 rotation{};
  // -1 for a top-level object, which is listed in roots_ instead of in a parent's `children`.
  int parent = -1;
  std::vector<int> children;
  // The node's components: a run in the loader's list, as an object reads them all at once.
  int firstComp = 0;
  // While this is 0, firstComp has no meaning.
  int compCount = 0;
};

// Kept apart from -1, so that an error can tell several objects of one name from none at all.
constexpr int kAmbiguous = -2;

// Keys are matched against the format's words many times per object; with the word's length
// known at compile time the comparison is a few integer compares.
template <size_t N>
bool is(std::string_view key, const char (&word)[N]) {
  // N counts the literal's closing zero: for "name" N is 5, so only keys of size 4 get as far as
  // the byte comparison.
  return key.size() == N - 1 && std::memcmp(key.data(), word, N - 1) == 0;
}
// Scans the members in file order and returns the first match. The pointer leads into the
// document, so it lives as long as that does.
template <size_t N>
const json::Value* member(const json::Value& object, const char (&key)[N]) {
  for (const json::Member& m : object.members)
    if (is(m.key, key)) return &m.value;
  return nullptr;
}

/// Every object's children by name, for resolving paths: one open-addressing table over all
/// objects, keyed by (parent, name), built once the whole tree is known.
class ChildTable {
 public:
  // Gives the table at least twice as many slots as there are nodes, so a probe always meets an
  // empty slot and ends. 8 nodes get 16 slots; 9 nodes need 18 and get 32. The capacity is a power
  // of two, which lets `mask_` wrap an index with a plain AND.
  void build(const std::vector<Node>& nodes) {
    size_t capacity = 16;
    while (capacity < nodes.size() * 2)
      capacity <<= 1;
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    for (size_t n = 0; n < nodes.size(); ++n)
      insert(nodes[n].parent, nodes[n].name, static_cast<int>(n));
  }
  /// The child of `parent` (-1: the top level) named `name`: its node, -1 when there is none,
  /// kAmbiguous when there are several.
  int find(int parent, std::string_view name) const {
    // Before build() there is no slot to probe, so the search below could not run.
    if (slots_.empty()) return -1;
    // Starts at the pair's own slot and moves on one at a time, wrapping from the last slot to the
    // first. An empty slot proves the pair absent, because insert would have used it and single
    // entries are never removed.
    for (size_t i = hash(parent, name) & mask_;; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.node == -1) return -1;
      if (s.parent == parent && s.name == name) return s.node;
    }
  }
  void clear() { slots_.clear(); }

 private:
  struct Slot {
    int parent = 0;
    int node = -1;  // -1: empty
    std::string_view name;
  };
  // FNV-1a over the name's bytes, with the parent mixed into the start value so that equal names
  // under different parents tend to start at different slots. The last shift brings high bits down
  // to the low ones that the mask keeps.
  static size_t hash(int parent, std::string_view name) {
    uint64_t h = 14695981039346656037ull ^ static_cast<uint64_t>(static_cast<uint32_t>(parent));
    for (unsigned char c : name)
      h = (h ^ c) * 1099511628211ull;
    return static_cast<size_t>(h ^ (h >> 29));
  }
  // The first node of a (parent, name) pair takes a free slot. A second one turns that slot into
  // kAmbiguous, and further ones leave it so. A different pair that lands on the same slot moves
  // on to the next.
  void insert(int parent, std::string_view name, int node) {
    for (size_t i = hash(parent, name) & mask_;; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.node == -1) {
        s = {parent, node, name};
        return;
      }
      if (s.parent == parent && s.name == name) {
        s.node = kAmbiguous;
        return;
      }
    }
  }
  std::vector<Slot> slots_;
  size_t mask_ = 0;
};

// These lists only feed the messages about unknown keys; when a reader learns a new key, its list
// has to be extended by hand.
const char* const kObjectKeys = "name, tag, active, position, rotation, components, children";
const char* const kInstanceKeys =
    "prefab, name, tag, active, position, rotation, overrides, children";
const char* const kOverrideKeys = "active, tag, position, rotation, components, children";

// Carries one load from the first document to the finished scene. The order of calls is readScene
// or readPrefabAlone, then resolve, then errors() if failed() is true and build() if it is not.
// The caller's options, and the text behind the first document, must outlive it.
class Loader {
 public:
  explicit Loader(const SceneFileOptions& options) : options_(options) {}

  /// Reads a scene document: {"objects": [...]}.
  void readScene(std::unique_ptr<Doc> doc) {
    // The reference is taken before the pointer moves into docs_; moving a unique_ptr leaves the
    // Doc itself where it is.
    const Doc& d = *doc;
    docs_.push_back(std::move(doc));
    int scope = addScope(&d, false);
    const json::Value& root = d.root();
    if (root.type != json::Type::Object) {
      error(d, root.at, Where::nowhere(),
            "a scene file holds an object {\"objects\": [...]}, not " +
                std::string(json::describe(root)));
      return;
    }
    const json::Value* objects = nullptr;
    // An unknown key does not end the reading. A misspelt "objects" therefore gives two lines, one
    // for the unknown key and one for the missing list.
    for (const json::Member& m : root.members) {
      if (is(m.key, "objects"))
        objects = &m.value;
      else
        error(d, m.keyAt, Where::nowhere(),
              "unknown key \"" + std::string(m.key) + "\" (a scene file has \"objects\")");
    }
    if (!objects) {
      error(d, root.at, Where::nowhere(),
            "a scene file needs \"objects\", the list of its top-level objects");
      return;
    }
    if (objects->type != json::Type::Array) {
      error(d, objects->at, Where::nowhere(),
            "\"objects\" must be an array, not " + json::describe(*objects));
      return;
    }
    // An object that could not be made returns -1 and is passed over, so that the rest is still
    // read; only kStop ends the loop.
    for (const json::Value& o : objects->items)
      if (readObject(o, -1, scope) == kStop) return;
  }

  /// Reads a prefab file as if a scene held one instance of it.
  void readPrefabAlone(std::unique_ptr<Doc> doc, const std::string& prefabName) {
    const Doc& d = *doc;
    docs_.push_back(std::move(doc));
    // The file counts as read and stands on the prefab stack, so an instance of the same name
    // inside it is reported as a cycle.
    prefabDocs_[prefabName] = &d;
    prefabStack_.push_back(prefabName);
    // The scope starts with its root pending: the object read next becomes that root, and paths in
    // the file start with its name.
    int scope = addScope(&d, true);
    readObject(d.root(), -1, scope);
    prefabStack_.pop_back();
  }

  /// Checks every value; afterwards `errors()` is final.
  void resolve() {
    // After an early stop the tree is incomplete, and references to objects that were never read
    // would give misleading errors.
    if (stopped_) return;
    // A reference may name an object further down in the file, so the names are indexed, and
    // values checked, only when all nodes exist.
    buildChildIndex();
    // Each field yields one entry at most, so this one reservation is enough.
    planned_.reserve(fields_.size());
    for (size_t n = 0; n < nodes_.size(); ++n) {
      const std::span<const CompDef> comps = componentsOf(static_cast<int>(n));
      for (size_t ci = 0; ci < comps.size(); ++ci) {
        // Follows the component's chain. Indices of neighbouring fields may lie far apart, because
        // overrides append to the common list later.
        for (int fi = comps[ci].firstField; fi >= 0; fi = fields_[static_cast<size_t>(fi)].next) {
          const FieldDef& f = fields_[static_cast<size_t>(fi)];
          Ctx ctx{f.scope, static_cast<int>(n), comps[ci].kind, f.info};
          Planned& p = planned_.emplace_back();
          p.node = static_cast<int>(n);
          p.comp = static_cast<int>(ci);
          p.field = f.info;
          // convert has already reported the problem; the half-filled entry is taken out again so
          // that build never sees it.
          if (!convert(f.info->type, *f.value, ctx, p.value)) planned_.pop_back();
        }
      }
    }
  }

  // Sorts by file, line and column, because problems are not found in file order: values are
  // checked only after everything has been read. The stable sort keeps errors at one position in
  // the order they were found.
  std::vector<std::string> errors() {
    std::stable_sort(errors_.begin(), errors_.end(), [](const Err& a, const Err& b) {
      if (a.order != b.order) return a.order < b.order;
      if (a.at.line != b.at.line) return a.at.line < b.at.line;
      return a.at.column < b.at.column;
    });
    std::vector<std::string> out;
    std::set<std::string> seen;
    // A prefab used several times can report the same fault with the same text at each use, and
    // only the first passes. The texts are moved out of the list, so this is called once, at the
    // end.
    for (Err& e : errors_)
      if (seen.insert(e.text).second) out.push_back(std::move(e.text));
    return out;
  }
  bool failed() const { return !errors_.empty(); }

  // Expects a resolve() that found no errors. All objects and components are made first and the
  // fields assigned afterwards, since a reference may point to something that is made later. The
  // scene receives the finished trees last.
  std::unique_ptr<Scene> build(std::string name, int buildIndex) {
    auto scene = std::make_unique<Scene>(std::move(name), buildIndex);
    objects_.assign(nodes_.size(), nullptr);
    made_.clear();
    // Filled by make(). With made_ it turns a node and a component's place into the component
    // itself.
    firstMade_.assign(nodes_.size(), 0);
    std::vector<std::unique_ptr<GameObject>> tops;
    for (int r : roots_)
      tops.push_back(make(r));
    for (const Planned& p : planned_) {
      // If a node's first component is made_[5], its component 1 is made_[6]. This works because
      // make() adds all of a node's components before it goes on to the children.
      Component& c = *made_[firstMade_[static_cast<size_t>(p.node)] + static_cast<size_t>(p.comp)];
      p.field->assign(c, materialize(p.value));
    }
    for (auto& t : tops)
      scene->adoptRoot(std::move(t));
    return scene;
  }

 private:
  // Returned through all the nested readers to end the whole reading. It differs from -1, which
  // drops a single object, and from kAmbiguous.
  static constexpr int kStop = -3;

  // `order` and `at` serve the sorting only; the text already holds the complete line.
  struct Err {
    int order;
    json::Position at;
    std::string text;
  };

  // The surroundings of a value while it is checked. Paths in the value are resolved in `scope`;
  // `node`, `kind` and `field` name the component that owns the field, not one that the value
  // refers to.
  struct Ctx {
    int scope;
    int node;
    const ComponentKind* kind;
    const FieldInfo* field;
  };

  // ---- errors and paths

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

    // Leaves every part unset, so text() returns an empty string and the line goes from the
    // position straight to the message.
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
    // Serves errors found before the object has a node: its path is put together from the parent's
    // path and the name in the file.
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
      // The parent of a top-level object is -1, which has no path to show.
      return parent >= 0 ? object(parent, scope) : nowhere();
    }
    Where withField(std::string_view key) const {
      Where w = *this;
      w.field = key;
      return w;
    }
  };

  // Spells a place as /Car/Horn#KIND field KEY, leaving out what is not set. A pending object is
  // asked for first, as it has no node of its own yet.
  std::string text(const Where& w) const {
    std::string out;
    if (w.pending)
      out = (w.parent >= 0 ? pathIn(w.parent, w.scope) : std::string()) + "/" +
            std::string(w.pendingName);
    else if (w.node >= 0)
      out = pathIn(w.node, w.scope);
    if (w.kind) out += "#" + w.kind->name;
    if (!w.field.empty()) out += " field " + std::string(w.field);
    return out;
  }

  // Spells the place out right away, so a node that readInstance renames later keeps its earlier
  // name in this line. The document gives only its display name and order, and need not be in
  // docs_ yet.
  void error(const Doc& doc, json::Position at, const Where& where, const std::string& what) {
    std::string text =
        doc.display + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": ";
    std::string place = this->text(where);
    if (!place.empty()) text += place + ": ";
    text += what;
    // Names and values quoted from a file can contain line breaks, so the whole line goes through
    // oneLine.
    errors_.push_back({doc.order, at, json::oneLine(text)});
  }

  // The document is that of the scope that wrote the value. A bad override is thus reported in the
  // file with the override, not in the prefab it changes.
  void fieldError(const Ctx& ctx, json::Position at, const std::string& what) {
    error(*scopes_[ctx.scope].doc, at,
          Where::component(ctx.node, ctx.scope, ctx.kind).withField(ctx.field->key), what);
  }

  /// The path of a node as the file of `scope` writes it.
  std::string pathIn(int node, int scope) const {
    // Walks up from the node and writes the names in reverse. In a scene's scope rootNode is -1,
    // which the loop never reaches, so the walk goes on to the top level.
    const Scope& s = scopes_[scope];
    std::vector<std::string_view> parts;
    for (int n = node; n >= 0; n = nodes_[n].parent) {
      // The prefab's own root name is used here and not the node's, which the instance may have
      // changed, so the path reads as the prefab's author would write it.
      if (n == s.rootNode) {
        parts.push_back(s.rootName);
        break;
      }
      parts.push_back(nodes_[n].name);
    }
    std::string out;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
      out += '/';
      out += *it;
    }
    return out;
  }

  /// A registered kind by name. A scene names few kinds many times over, so they are
  /// remembered (the names are views into documents that outlive the loader's use of them).
  const ComponentKind* findKind(std::string_view name) const {
    // A scene names a handful of kinds: comparing lengths and bytes beats hashing each time.
    for (const auto& [known, kind] : recentKinds_)
      if (known.size() == name.size() && std::memcmp(known.data(), name.data(), name.size()) == 0)
        return kind;
    // The map receives names only once the short list is full, so until then there is nothing in
    // it to search.
    if (recentKinds_.size() >= kRecentKinds) {
      auto it = kindCache_.find(name);
      if (it != kindCache_.end()) return it->second;
    }
    const ComponentKind* kind = Registry::global().find(name);
    // The result is kept even when it is nullptr, so an unknown name that occurs many times asks
    // the registry once.
    if (recentKinds_.size() < kRecentKinds)
      recentKinds_.emplace_back(name, kind);
    else
      kindCache_.emplace(name, kind);
    return kind;
  }

  // Hands out an index and not a reference, because scopes_ can move its elements whenever a
  // nested prefab adds another scope.
  int addScope(const Doc* doc, bool prefab) {
    Scope s;
    s.doc = doc;
    s.pendingRoot = prefab;
    scopes_.push_back(std::move(s));
    return static_cast<int>(scopes_.size()) - 1;
  }

  // ---- reading objects

  std::span<CompDef> componentsOf(int node) {
    // The span points straight into comps_ and must not be used after a component has been added.
    const Node& n = nodes_[static_cast<size_t>(node)];
    return {comps_.data() + n.firstComp, static_cast<size_t>(n.compCount)};
  }
  std::span<const CompDef> componentsOf(int node) const {
    const Node& n = nodes_[static_cast<size_t>(node)];
    return {comps_.data() + n.firstComp, static_cast<size_t>(n.compCount)};
  }

  // Appends an empty node and links it to its parent, or to roots_ for -1. nodes_ may move its
  // elements here, so callers must look their nodes up again by index instead of holding a Node
  // reference across the call.
  int newNode(int parent, int scope) {
    if (nodes_.size() >= kMaxObjects) {
      // The message appears once, however many callers run into the limit.
      if (!stopped_)
        error(*scopes_[scope].doc, {}, Where::nowhere(),
              "more than " + std::to_string(kMaxObjects) + " objects; stopping");
      stopped_ = true;
      return kStop;
    }
    int index = static_cast<int>(nodes_.size());
    nodes_.emplace_back();
    nodes_.back().parent = parent;
    if (parent >= 0)
      nodes_[parent].children.push_back(index);
    else
      roots_.push_back(index);
    Scope& s = scopes_[scope];
    // The first node made in a prefab's scope is its root. If that root is itself an instance, the
    // node is made in the inner prefab's scope, and readInstance settles the outer scope
    // afterwards.
    if (s.pendingRoot) {
      s.rootNode = index;
      s.pendingRoot = false;
    }
    return index;
  }

  // On failure `out` keeps its value. readObject then falls back to the text as written, and
  // readInstance leaves the node the name it got from its prefab.
  bool checkName(const json::Value& v, const Doc& doc, const Where& where, std::string_view& out) {
    if (v.type != json::Type::String) {
      error(doc, v.at, where, "\"name\" must be a text, not " + json::describe(v));
      return false;
    }
    if (v.text.empty()) {
      error(doc, v.at, where, "an object's name may not be empty");
      return false;
    }
    // Either character inside a name would be taken for a separator by resolvePath or
    // resolveComponent, and the object could not be referred to.
    if (v.text.find_first_of("/#") != std::string::npos) {
      error(doc, v.at, where,
            "object name \"" + std::string(v.text) +
                "\" may not contain '/' or '#' (they separate paths and kinds)");
      return false;
    }
    out = v.text;
    return true;
  }

  // Takes exactly three numbers and compares each with the float range before the cast. `out` is
  // written only at the end, so a bad third number leaves the old vector untouched.
  bool readVec3(const json::Value& v, Vec3& out) {
    if (v.type != json::Type::Array || v.items.size() != 3) return false;
    float f[3];
    for (int i = 0; i < 3; ++i) {
      const json::Value& e = v.items[static_cast<size_t>(i)];
      if (!e.isNumber() || std::abs(e.number) > FLT_MAX) return false;
      f[i] = static_cast<float>(e.number);
    }
    out = {f[0], f[1], f[2]};
    return true;
  }

  /// Reads active, tag, position, rotation of an object, an instance or an override.
  /// Returns false when the key is none of them.
  bool readPlacement(const json::Member& m, Node& node, const Doc& doc, const Where& where) {
    // A known key with a wrong value is reported here and still returns true; otherwise the caller
    // would report it a second time as an unknown key.
    const json::Value& v = m.value;
    if (is(m.key, "active")) {
      if (v.type == json::Type::Bool)
        node.active = v.boolean;
      else
        error(doc, v.at, where, "\"active\" must be true or false, not " + json::describe(v));
    } else if (is(m.key, "tag")) {
      if (v.type == json::Type::String)
        node.tag = v.text;
      else
        error(doc, v.at, where, "\"tag\" must be a text, not " + json::describe(v));
    } else if (is(m.key, "position") || is(m.key, "rotation")) {
      if (!readVec3(v, is(m.key, "position") ? node.position : node.rotation))
        error(
            doc, v.at, where,
            "\"" + std::string(m.key) + "\" must be a vector [x, y, z], not " + json::describe(v));
    } else {
      return false;
    }
    return true;
  }

  /// Reads an object (or a prefab instance) under `parent`; returns its node, -1 when it
  /// could not be made, kStop when loading must stop.
  int readObject(const json::Value& v, int parent, int scope) {
    const Doc& doc = *scopes_[scope].doc;
    if (v.type != json::Type::Object) {
      error(doc, v.at, Where::parentOf(parent, scope),
            "expected an object {\"name\": ...}, not " + json::describe(v));
      return -1;
    }
    // The mere presence of the key decides. If its value has the wrong type, readInstance says so.
    if (member(v, "prefab")) return readInstance(v, parent, scope);

    // The name is looked up before the other members are read, since their error lines need it
    // wherever it stands in the file.
    const json::Value* nameValue = member(v, "name");
    std::string_view name;
    Where where = Where::child(
        parent, scope, nameValue && nameValue->type == json::Type::String ? nameValue->text : "?");
    if (!nameValue)
      error(doc, v.at, where, "an object needs a \"name\"");
    else
      checkName(*nameValue, doc, where, name);
    // A missing or refused name does not drop the object. It is made all the same, so that
    // mistakes among its components and children show up in the same run; the error just added
    // prevents the build.
    if (name.empty())
      name = nameValue && nameValue->type == json::Type::String ? nameValue->text : "?";

    int self = newNode(parent, scope);
    if (self == kStop) return kStop;
    nodes_[self].name = name;
    // Recorded once, from the prefab's own file. An instance may rename the node later, but paths
    // written in the prefab go on starting with this name.
    if (scopes_[scope].rootNode == self) scopes_[scope].rootName = nodes_[self].name;
    where = Where::object(self, scope);

    // Children wait until the other keys are done, even if the file lists them earlier. An
    // object's own components thus enter comps_ before those of its descendants.
    const json::Value* children = nullptr;
    for (const json::Member& m : v.members) {
      if (is(m.key, "name")) continue;
      if (readPlacement(m, nodes_[self], doc, where)) continue;
      if (is(m.key, "components")) {
        readComponents(m.value, self, scope);
      } else if (is(m.key, "children")) {
        children = &m.value;
      } else if (is(m.key, "overrides")) {
        error(doc, m.keyAt, where,
              "\"overrides\" belong to a prefab instance (an object with \"prefab\")");
      } else {
        error(doc, m.keyAt, where,
              "unknown key \"" + std::string(m.key) + "\" (an object has " + kObjectKeys + ")");
      }
    }
    if (children && readChildren(*children, self, scope) == kStop) return kStop;
    return self;
  }

  // Returns 0 when reading may go on, also after a reported mistake, and kStop when it may not.
  int readChildren(const json::Value& v, int parent, int scope) {
    if (v.type != json::Type::Array) {
      error(*scopes_[scope].doc, v.at, Where::object(parent, scope),
            "\"children\" must be an array of objects, not " + json::describe(v));
      return 0;
    }
    for (const json::Value& c : v.items)
      if (readObject(c, parent, scope) == kStop) return kStop;
    return 0;
  }

  void readComponents(const json::Value& v, int node, int scope) {
    const Doc& doc = *scopes_[scope].doc;
    Where where = Where::object(node, scope);
    if (v.type != json::Type::Array) {
      error(doc, v.at, where, "\"components\" must be an array, not " + json::describe(v));
      return;
    }
    Node& self = nodes_[node];
    // Marks where the node's run starts. Nothing in the loop adds components to another node, so
    // the run has no gaps.
    if (self.compCount == 0) self.firstComp = static_cast<int>(comps_.size());
    for (const json::Value& c : v.items) {
      if (c.type != json::Type::Object) {
        error(doc, c.at, where, "expected a component {\"kind\": ...}, not " + json::describe(c));
        continue;
      }
      const json::Value* kindValue = member(c, "kind");
      if (!kindValue) {
        error(doc, c.at, where, "a component needs a \"kind\"");
        continue;
      }
      if (kindValue->type != json::Type::String) {
        error(doc, kindValue->at, where,
              "\"kind\" must be a text, not " + json::describe(*kindValue));
        continue;
      }
      const ComponentKind* kind = findKind(kindValue->text);
      if (!kind) {
        error(doc, kindValue->at, where,
              "unknown component kind \"" + std::string(kindValue->text) + "\"");
        continue;
      }
      // Filled as a local and appended when complete. Its fields can be chained before that,
      // because the chain holds indices into fields_ and nothing points back to the CompDef.
      CompDef def;
      def.kind = kind;
      Where compWhere = Where::component(node, scope, kind);
      for (const json::Member& m : c.members) {
        if (is(m.key, "kind")) continue;
        if (is(m.key, "enabled")) {
          if (m.value.type == json::Type::Bool)
            def.enabled = m.value.boolean;
          else
            error(doc, m.value.at, compWhere,
                  "\"enabled\" must be true or false, not " + json::describe(m.value));
        } else if (is(m.key, "fields")) {
          readFields(m.value, *kind, scope, compWhere, def);
        } else {
          error(
              doc, m.keyAt, compWhere,
              "unknown key \"" + std::string(m.key) + "\" (a component has kind, enabled, fields)");
        }
      }
      // Appended even if some of its fields were refused, so that references to the component do
      // not cause further errors.
      comps_.push_back(def);
      ++nodes_[node].compCount;
    }
  }

  /// Adds (or replaces) the fields of an object `{KEY: VALUE}` to the component's.
  void readFields(const json::Value& v, const ComponentKind& kind, int scope, const Where& where,
                  CompDef& comp) {
    // The document is that of the file that writes these fields: the component's own for a plain
    // component, the overriding file for an override.
    const Doc& doc = *scopes_[scope].doc;
    if (v.type != json::Type::Object) {
      error(doc, v.at, where,
            "\"fields\" must be an object {KEY: VALUE}, not " + json::describe(v));
      return;
    }
    for (const json::Member& m : v.members) {
      const FieldInfo* info = kind.field(m.key);
      if (!info) {
        error(doc, m.keyAt, where.withField(m.key),
              kind.name + " has no field \"" + std::string(m.key) + "\"");
        continue;
      }
      // Looks for an earlier value of the same field. If a prefab sets a field to 5 and an
      // override to 8, the entry found here is changed to 8 and keeps its place in the chain.
      int same = comp.firstField;
      while (same >= 0 && fields_[static_cast<size_t>(same)].info != info)
        same = fields_[static_cast<size_t>(same)].next;
      if (same >= 0) {
        FieldDef& f = fields_[static_cast<size_t>(same)];
        f.value = &m.value;
        // The scope changes along with the value, since a path in an override is written from the
        // overriding file's point of view.
        f.scope = scope;
        continue;
      }
      // A new field goes to the end of the common list and is linked behind the component's last
      // one, or becomes its first.
      const int added = static_cast<int>(fields_.size());
      fields_.push_back({info, &m.value, scope});
      if (comp.lastField >= 0)
        fields_[static_cast<size_t>(comp.lastField)].next = added;
      else
        comp.firstField = added;
      comp.lastField = added;
    }
  }

  // Finds, reads and parses a prefab once per name and returns the same document for each further
  // instance. On failure it returns nullptr and sets `why` for the error at the instance.
  const Doc* prefabDoc(const std::string& name, std::string& why) {
    auto it = prefabDocs_.find(name);
    if (it != prefabDocs_.end()) {
      if (!it->second) why = "prefab \"" + name + "\" could not be read";
      return it->second;
    }
    // Entered as failed before the attempt and replaced on success. Later instances of a bad
    // prefab then get their error without another search on disk.
    prefabDocs_[name] = nullptr;
    fs::path file;
    std::error_code ec;
    // The folders are tried in order and the first one that has the file wins.
    for (const fs::path& dir : options_.prefabDirs) {
      fs::path candidate = dir / (name + ".json");
      if (fs::is_regular_file(candidate, ec)) {
        file = candidate;
        break;
      }
    }
    if (file.empty()) {
      std::string looked;
      for (const fs::path& dir : options_.prefabDirs)
        looked += (looked.empty() ? "" : ", ") + displayName(dir / (name + ".json"), options_.root);
      why = "prefab \"" + name + "\" not found" +
            (looked.empty() ? std::string(" (no prefab folders)") : " (looked for " + looked + ")");
      return nullptr;
    }
    auto doc = std::make_unique<Doc>();
    doc->display = displayName(file, options_.root);
    // The number of documents so far. The first document has order 0, so errors in prefabs sort
    // behind its own.
    doc->order = static_cast<int>(docs_.size());
    std::string readWhy;
    if (!readFile(file, doc->text, readWhy)) {
      // An unreadable prefab gives two lines: this one under the prefab file's name, and one at
      // the instance, made from `why`.
      error(*doc, {}, Where::nowhere(), readWhy);
      why = "prefab \"" + name + "\" could not be read";
      docs_.push_back(std::move(doc));
      return nullptr;
    }
    json::ParseError pe;
    // The text must already be in its final place, as the JSON refers to it from now on; so it is
    // parsed inside the Doc and not from a local string.
    if (!json::parseBorrowed(doc->text, doc->json, pe)) {
      error(*doc, pe.at, Where::nowhere(), "invalid JSON: " + pe.message);
      why = "prefab \"" + name + "\" is not valid JSON";
      docs_.push_back(std::move(doc));
      return nullptr;
    }
    const Doc* raw = doc.get();
    docs_.push_back(std::move(doc));
    prefabDocs_[name] = raw;
    return raw;
  }

  /// Finds an object of an instance by a path relative to its root ("" is the root).
  int findRelative(int root, std::string_view path, std::string& why) const {
    // Goes down one part at a time. For "Body/Horn" it finds Body among the root's children and
    // then Horn among Body's. "/Body" and "Body/" both contain an empty part and are refused.
    int at = root;
    if (path.empty()) return at;
    size_t start = 0;
    while (true) {
      size_t slash = path.find('/', start);
      std::string_view part = path.substr(start, slash == path.npos ? path.npos : slash - start);
      if (part.empty()) {
        why = "\"" + std::string(path) +
              "\" is not a path inside the prefab (write \"Body/Horn\", or \"\" for its root)";
        return -1;
      }
      int found = -1;
      // Compares the children one by one, since the child table does not exist until reading is
      // over. The loop continues after a match in order to notice a second child of the same name.
      for (int c : nodes_[at].children) {
        if (nodes_[c].name != part) continue;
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

  // Reads the prefab's tree in a new scope under `parent`, then applies the instance's own keys in
  // the scope of the file that holds the instance. The order is name, placement, overrides, added
  // children.
  int readInstance(const json::Value& v, int parent, int scope) {
    const Doc& doc = *scopes_[scope].doc;
    // Can be dereferenced directly, because readObject comes here only after it has found the key.
    const json::Value& prefabValue = *member(v, "prefab");
    const json::Value* nameValue = member(v, "name");
    // For error lines only: the instance's name if it has one, otherwise the prefab's name,
    // otherwise "?".
    std::string_view shownName =
        nameValue && nameValue->type == json::Type::String
            ? nameValue->text
            : (prefabValue.type == json::Type::String ? prefabValue.text : "?");
    Where where = Where::child(parent, scope, shownName);
    if (prefabValue.type != json::Type::String) {
      error(doc, prefabValue.at, where,
            "\"prefab\" must be a text, not " + json::describe(prefabValue));
      return -1;
    }
    const std::string prefab(prefabValue.text);
    // Checked before prefabDoc joins the name to a folder and looks on disk.
    if (!isSafeDataName(prefab, true)) {
      error(doc, prefabValue.at, Where::parentOf(parent, scope),
            "\"" + prefab +
                "\" is not a prefab name (a name or folder/name, without \"..\" or '\\')");
      return -1;
    }
    // The stack holds the prefabs being read at this moment. With X, A and B on it, an instance of
    // A is refused as A -> B -> A; X is left out because it is not part of the cycle. Without this
    // test the recursion would go on until the object limit or the stack ran out.
    if (std::find(prefabStack_.begin(), prefabStack_.end(), prefab) != prefabStack_.end()) {
      std::string chain;
      auto first = std::find(prefabStack_.begin(), prefabStack_.end(), prefab);
      for (auto it = first; it != prefabStack_.end(); ++it)
        chain += *it + " -> ";
      error(doc, prefabValue.at, where, "prefab cycle: " + chain + prefab);
      return -1;
    }
    std::string why;
    const Doc* pdoc = prefabDoc(prefab, why);
    if (!pdoc) {
      error(doc, prefabValue.at, where, why);
      return -1;
    }

    prefabStack_.push_back(prefab);
    // Every instance gets a scope of its own, even when the document was read before.
    int inner = addScope(pdoc, true);
    int self = readObject(pdoc->root(), parent, inner);
    // Taken off before the instance's own children are read: a Crate placed as an added child of a
    // Crate instance is no cycle.
    prefabStack_.pop_back();
    if (self == kStop) return kStop;
    if (self < 0) return -1;

    const json::Value* overrides = nullptr;
    const json::Value* children = nullptr;
    // Changes the node only. The inner scope keeps its rootName, so references written inside the
    // prefab still resolve.
    if (nameValue) {
      std::string_view name;
      if (checkName(*nameValue, doc, where, name)) nodes_[self].name = name;
    }
    // Here newNode marked the node as the root of the inner scope only. The outer prefab needs the
    // same node as its root, under the name it has after a rename. With Taxi as the name of a Car
    // instance, paths in the outer file start with /Taxi and paths in the inner one with /Car.
    if (Scope& s = scopes_[scope]; s.pendingRoot) {
      // A prefab whose root is itself an instance of another prefab.
      s.rootNode = self;
      s.pendingRoot = false;
      s.rootName = nodes_[self].name;
    }
    where = Where::object(self, scope);
    // Placement keys are applied at once and replace what the prefab set; overrides and children
    // wait until the loop has seen them all.
    for (const json::Member& m : v.members) {
      if (is(m.key, "prefab") || is(m.key, "name")) continue;
      if (readPlacement(m, nodes_[self], doc, where)) continue;
      if (is(m.key, "overrides"))
        overrides = &m.value;
      else if (is(m.key, "children"))
        children = &m.value;
      else if (is(m.key, "components"))
        error(doc, m.keyAt, where,
              "a prefab instance changes its components through \"overrides\" (\"\": "
              "{\"components\": ...})");
      else
        error(doc, m.keyAt, where,
              "unknown key \"" + std::string(m.key) + "\" (a prefab instance has " + kInstanceKeys +
                  ")");
    }
    // Overrides come first, so their paths are looked up among the prefab's objects before the
    // instance's added children can make a name ambiguous.
    if (overrides && readOverrides(*overrides, self, scope) == kStop) return kStop;
    if (children && readChildren(*children, self, scope) == kStop) return kStop;
    return self;
  }

  // Applies the entries in file order. A child added by one entry can therefore be the target of a
  // later one.
  int readOverrides(const json::Value& v, int instance, int scope) {
    const Doc& doc = *scopes_[scope].doc;
    Where where = Where::object(instance, scope);
    if (v.type != json::Type::Object) {
      error(doc, v.at, where,
            "\"overrides\" must be an object {PATH: CHANGES}, not " + json::describe(v));
      return 0;
    }
    for (const json::Member& m : v.members) {
      std::string why;
      // A path that leads nowhere costs only its own entry; the remaining overrides are still
      // read.
      int target = findRelative(instance, m.key, why);
      if (target < 0) {
        error(doc, m.keyAt, where, "override: " + why);
        continue;
      }
      Where targetWhere = Where::object(target, scope);
      if (m.value.type != json::Type::Object) {
        error(doc, m.value.at, targetWhere,
              "an override must be an object {\"active\": ...}, not " + json::describe(m.value));
        continue;
      }
      // Held back until the target's other keys are done, as in readObject.
      const json::Value* children = nullptr;
      for (const json::Member& o : m.value.members) {
        if (readPlacement(o, nodes_[target], doc, targetWhere)) continue;
        if (is(o.key, "components"))
          overrideComponents(o.value, target, scope);
        else if (is(o.key, "children"))
          children = &o.value;
        else
          error(
              doc, o.keyAt, targetWhere,
              "unknown key \"" + std::string(o.key) + "\" (an override has " + kOverrideKeys + ")");
      }
      if (children && readChildren(*children, target, scope) == kStop) return kStop;
    }
    return 0;
  }

  // Changes field values of components that the object already has; it neither adds components nor
  // switches them on or off.
  void overrideComponents(const json::Value& v, int node, int scope) {
    const Doc& doc = *scopes_[scope].doc;
    Where where = Where::object(node, scope);
    if (v.type != json::Type::Object) {
      error(doc, v.at, where,
            "override \"components\" must be an object {KIND: {FIELD: VALUE}}, not " +
                json::describe(v));
      return;
    }
    for (const json::Member& m : v.members) {
      const ComponentKind* kind = findKind(m.key);
      if (!kind) {
        error(doc, m.keyAt, where, "unknown component kind \"" + std::string(m.key) + "\"");
        continue;
      }
      // Fetched anew for each kind. The iterator into it stays valid through readFields, which
      // extends fields_ but not comps_.
      std::span<CompDef> comps = componentsOf(node);
      // Finds the first component of the kind. If the object has two of them, the second cannot be
      // reached by an override.
      auto it = std::find_if(comps.begin(), comps.end(),
                             [&](const CompDef& c) { return c.kind == kind; });
      if (it == comps.end()) {
        error(doc, m.keyAt, where, "the object has no " + kind->name + " component to override");
        continue;
      }
      readFields(m.value, *kind, scope, Where::component(node, scope, kind), *it);
    }
  }

  // ---- checking values

  void buildChildIndex() { children_.build(nodes_); }

  /// Resolves an absolute path as the file of `scope` writes it; -1 with `why` set.
  int resolvePath(std::string_view path, int scope, std::string& why) const {
    // Without a leading slash the path is refused, and the message shows it with the slash added.
    if (path.empty() || path.front() != '/') {
      why = "\"" + std::string(path) + "\" is not a path from the top (write \"/" +
            std::string(path) + "\")";
      return -1;
    }
    const Scope& s = scopes_[scope];
    // -1 stands for the top level here, just as in a node's `parent`, so the first lookup needs no
    // special case.
    int at = -1;
    size_t start = 1;
    bool first = true;
    while (true) {
      size_t slash = path.find('/', start);
      std::string_view part = path.substr(start, slash == path.npos ? path.npos : slash - start);
      // The part of the path already resolved, for the messages. In "/Car/Horn" the part Horn
      // starts at 5, so this is the first 4 characters, "/Car"; for the first part it is empty.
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
        at = s.rootNode;
      } else {
        // The scope matters for the first part only. Below it, the nodes are looked up by the
        // names they have now, including those given by nested instances.
        int found = children_.find(at, part);
        if (found == -1) {
          why = "\"" + std::string(path) + "\" names no object (" +
                (at < 0 ? std::string("the scene has no top-level object \"") + std::string(part) +
                              "\""
                        : std::string(upTo) + " has no child \"" + std::string(part) + "\"") +
                ")";
          return -1;
        }
        if (found == kAmbiguous) {
          why =
              "\"" + std::string(path) + "\" names more than one object (" +
              (at < 0 ? std::string("several top-level objects are named \"")
                      : std::string("several children of ") + std::string(upTo) + " are named \"") +
              std::string(part) + "\")";
          return -1;
        }
        at = found;
      }
      first = false;
      // The last part has been matched. A path that ends in a slash does not stop here but goes
      // round once more and fails on the empty part.
      if (slash == path.npos) return at;
      start = slash + 1;
    }
  }

  /// Resolves "/Path#Kind" to a node and the index of its first component of that kind.
  bool resolveComponent(std::string_view view, int scope, int& node, int& comp,
                        const ComponentKind*& kind, std::string& why) const {
    // Splits at the first '#': "/Car#KIND" gives the path "/Car" and the kind name KIND. A second
    // '#' is refused below, as is an empty kind name.
    size_t hash = view.find('#');
    auto text = [&] { return std::string(view); };
    if (hash == std::string::npos) {
      why = "\"" + text() + "\" names no component (write \"/Path#Kind\")";
      return false;
    }
    std::string_view kindName = view.substr(hash + 1);
    if (kindName.empty() || kindName.find('#') != std::string::npos) {
      why = "\"" + text() + "\" is not a component path (write \"/Path#Kind\")";
      return false;
    }
    // The kind is handed back as well, since convert needs its prototype and checkCall its
    // operations.
    kind = findKind(kindName);
    if (!kind) {
      why = "unknown component kind \"" + std::string(kindName) + "\" in \"" + text() + "\"";
      return false;
    }
    node = resolvePath(view.substr(0, hash), scope, why);
    if (node < 0) return false;
    const std::span<const CompDef> comps = componentsOf(node);
    // With several components of the kind, the first in file order is taken. `comp` is its place
    // among the node's components, the same numbering that build uses.
    for (size_t i = 0; i < comps.size(); ++i)
      if (comps[i].kind == kind) {
        comp = static_cast<int>(i);
        return true;
      }
    why = std::string(view.substr(0, hash)) + " has no " + std::string(kindName) + " component";
    return false;
  }

  // Checks one value against its field's type and fills `out`. On false the error has been
  // reported and `out` may be partly filled; resolve drops the field's whole plan then.
  bool convert(const FieldType& type, const json::Value& v, const Ctx& ctx, Plan& out) {
    if (type.array) {
      if (v.type != json::Type::Array) {
        fieldError(ctx, v.at, "expected " + type.describe() + ", not " + json::describe(v));
        return false;
      }
      // The element type is the same type without the array flag, so an array directly inside an
      // array is refused as a wrong value.
      FieldType element = type;
      element.array = false;
      out.kind = Plan::Kind::Array;
      out.items.resize(v.items.size());
      bool ok = true;
      // convert stands before `&& ok`, so the remaining elements are still checked after a bad one
      // and each mistake gets its own line.
      for (size_t i = 0; i < v.items.size(); ++i)
        ok = convert(element, v.items[i], ctx, out.items[i]) && ok;
      return ok;
    }
    auto wrong = [&] {
      fieldError(ctx, v.at, "expected " + type.describe() + ", not " + json::describe(v));
      return false;
    };
    switch (type.kind) {
      case ValueKind::Bool:
        if (v.type != json::Type::Bool) return wrong();
        out.kind = Plan::Kind::Bool;
        out.boolean = v.boolean;
        return true;
      case ValueKind::Int:
        // Only a value parsed as Int is taken; one parsed as Float is refused and not rounded.
        if (v.type == json::Type::Int) {
          // Tested on the wider number before the cast, which would otherwise change it:
          // 2147483647 passes, 2147483648 does not.
          if (v.integer < std::numeric_limits<int32_t>::min() ||
              v.integer > std::numeric_limits<int32_t>::max()) {
            fieldError(
                ctx, v.at,
                "integer " + std::to_string(v.integer) + " is out of range (a 32-bit integer)");
            return false;
          }
          out.kind = Plan::Kind::Int;
          out.integer = static_cast<int32_t>(v.integer);
          return true;
        }
        return wrong();
      case ValueKind::Float:
        if (!v.isNumber()) return wrong();
        // Compared while still a double. 1e39 is beyond the largest float, about 3.4e38, and
        // casting it would be undefined.
        if (std::abs(v.number) > FLT_MAX) {
          fieldError(ctx, v.at, json::describe(v) + " is out of range for a number field");
          return false;
        }
        out.kind = Plan::Kind::Float;
        out.number = static_cast<float>(v.number);
        return true;
      case ValueKind::String:
        if (v.type != json::Type::String) return wrong();
        out.kind = Plan::Kind::String;
        out.text = v.text;
        return true;
      case ValueKind::Vec3:
        if (!readVec3(v, out.vec)) return wrong();
        out.kind = Plan::Kind::Vec3;
        return true;
      case ValueKind::Object: {
        // The plan's kind stays None, which build turns into a default value for the field.
        if (v.isNull()) return true;  // left empty on purpose
        if (v.type != json::Type::String) return wrong();
        // Caught here for a clear message; resolvePath would search for an object with the '#' in
        // its name and only say that there is none.
        if (v.text.find('#') != std::string::npos) {
          fieldError(ctx, v.at,
                     "\"" + std::string(v.text) +
                         "\" is a component path; the field takes an object path");
          return false;
        }
        std::string why;
        int node = resolvePath(v.text, ctx.scope, why);
        if (node < 0) {
          fieldError(ctx, v.at, why);
          return false;
        }
        out.kind = Plan::Kind::Object;
        out.node = node;
        return true;
      }
      case ValueKind::Component: {
        if (v.isNull()) return true;
        if (v.type != json::Type::String) return wrong();
        std::string why;
        const ComponentKind* kind = nullptr;
        if (!resolveComponent(v.text, ctx.scope, out.node, out.component, kind, why)) {
          fieldError(ctx, v.at, why);
          return false;
        }
        // The test runs on the kind's prototype, as no component of the scene has been made yet. A
        // field type without a test accepts no component.
        if (!type.accepts || !type.accepts(kind->prototype())) {
          fieldError(ctx, v.at,
                     "\"" + std::string(v.text) + "\" is a " + kind->name +
                         " component; the field takes a " + type.describe());
          return false;
        }
        out.kind = Plan::Kind::Component;
        return true;
      }
      case ValueKind::Asset:
        if (v.isNull()) return true;
        if (v.type != json::Type::String) return wrong();
        return checkAsset(v, type.asset, ctx, out);
      case ValueKind::Call:
        if (v.isNull()) return true;
        if (v.type != json::Type::Object) return wrong();
        return checkCall(v, ctx, out);
    }
    // Reached only if `kind` holds none of the values above; such a field refuses any value.
    return wrong();
  }

  // Checks the path's text first and goes to the disk only if it passes. The asset's kind plays no
  // part in the lookup: it is named in the message and stored in the plan.
  bool checkAsset(const json::Value& v, AssetKind kind, const Ctx& ctx, Plan& out) {
    const std::string p(v.text);
    auto bad = [&](const std::string& why) {
      fieldError(ctx, v.at, why);
      return false;
    };
    if (p.empty()) return bad("an empty asset path; write null for no asset");
    for (unsigned char c : p)
      if (c < 0x20 || c == 0x7f || c == '\\')
        return bad("asset path \"" + p + "\" has a backslash or a control character");
    // has_root_name also catches a Windows path such as C:a.png, which names a drive without being
    // absolute.
    if (p.front() == '/' || fs::path(p).is_absolute() || fs::path(p).has_root_name())
      return bad("asset path \"" + p + "\" is absolute; asset paths are relative to assets/");
    // Compares whole parts: "a/../b" is refused even though it would end inside the folder, while
    // "a..b" is an ordinary name.
    for (const fs::path& part : fs::path(p))
      if (part == "..") return bad("asset path \"" + p + "\" leaves assets/ (\"..\")");
    // The answer is remembered by path, but the error below is added for each field that names a
    // missing file.
    auto cached = assetSeen_.find(p);
    bool exists;
    if (cached != assetSeen_.end()) {
      exists = cached->second;
    } else {
      std::error_code ec;
      fs::path assets = options_.root / "assets";
      fs::path file = assets / p;
      exists = fs::is_regular_file(file, ec);
      if (exists) {
        // A link inside assets/ must not lead out of it either.
        fs::path canonAssets = fs::weakly_canonical(assets, ec);
        fs::path canonFile = fs::weakly_canonical(file, ec);
        fs::path rel = canonFile.lexically_relative(canonAssets);
        exists = !ec && !rel.empty() && *rel.begin() != "..";
      }
      assetSeen_[p] = exists;
    }
    if (!exists) {
      std::string hint =
          p.starts_with("assets/") ? " (paths are relative to assets/: drop \"assets/\")" : "";
      return bad(std::string(assetKindName(kind)) + " \"" + p + "\" not found under assets/" +
                 hint);
    }
    out.kind = Plan::Kind::Asset;
    out.asset = kind;
    out.text = v.text;
    return true;
  }

  // A call's plan needs a target component and one of its kind's operations. The argument is
  // stored as text, whatever type it had in the file, once it is known to parse as the operation
  // expects.
  bool checkCall(const json::Value& v, const Ctx& ctx, Plan& out) {
    const json::Value* target = nullptr;
    const json::Value* operation = nullptr;
    const json::Value* argument = nullptr;
    bool ok = true;
    for (const json::Member& m : v.members) {
      if (is(m.key, "target"))
        target = &m.value;
      else if (is(m.key, "operation"))
        operation = &m.value;
      else if (is(m.key, "argument"))
        argument = &m.value;
      else {
        fieldError(
            ctx, m.keyAt,
            "unknown key \"" + std::string(m.key) + "\" (a call has target, operation, argument)");
        // Makes the call fail in the end, but the target, operation and argument are still checked
        // first.
        ok = false;
      }
    }
    if (!target || target->type != json::Type::String) {
      fieldError(ctx, target ? target->at : v.at,
                 target ? "a call's \"target\" must be a component path \"/Path#Kind\", not " +
                              json::describe(*target)
                        : "a call needs a \"target\" (\"/Path#Kind\")");
      return false;
    }
    if (!operation || operation->type != json::Type::String) {
      fieldError(ctx, operation ? operation->at : v.at,
                 operation
                     ? "a call's \"operation\" must be a text, not " + json::describe(*operation)
                     : "a call needs an \"operation\"");
      return false;
    }
    std::string why;
    const ComponentKind* kind = nullptr;
    if (!resolveComponent(target->text, ctx.scope, out.node, out.component, kind, why)) {
      fieldError(ctx, target->at, why);
      return false;
    }
    // Looked up in the kind of the target, not in ctx.kind, which is the component that owns the
    // field.
    const OperationInfo* op = kind->operation(operation->text);
    if (!op) {
      std::string known;
      for (const OperationInfo& o : kind->operations)
        known += (known.empty() ? "" : ", ") + o.name;
      fieldError(ctx, operation->at,
                 kind->name + " has no operation \"" + std::string(operation->text) + "\"" +
                     (known.empty() ? std::string(" (it has none)") : " (it has " + known + ")"));
      return false;
    }
    std::optional<std::string> arg;
    // An argument of null counts as no argument.
    if (argument && !argument->isNull()) {
      switch (argument->type) {
        case json::Type::String:
          arg = argument->text;
          break;
        case json::Type::Bool:
          arg = argument->boolean ? "true" : "false";
          break;
        case json::Type::Int:
          arg = std::to_string(argument->integer);
          break;
        case json::Type::Float: {
          char buf[32];
          // Writes the shortest text that reads back as the same number, so 2.5 becomes "2.5",
          // independent of the locale. Such a text has at most 24 characters for a double, so the
          // buffer suffices.
          auto res = std::to_chars(buf, buf + sizeof buf, argument->number);
          arg = std::string(buf, res.ptr);
          break;
        }
        default:
          fieldError(ctx, argument->at,
                     "a call's \"argument\" must be a text, number or boolean, not " +
                         json::describe(*argument));
          return false;
      }
    }
    std::string callName = kind->name + "." + op->name;
    if (op->arg == ArgKind::None && arg) {
      fieldError(ctx, argument->at, callName + " takes no argument");
      return false;
    }
    if (op->arg != ArgKind::None) {
      if (!arg) {
        fieldError(ctx, v.at, callName + " needs " + argKindName(op->arg) + " \"argument\"");
        return false;
      }
      // Only tests that the text can be parsed; the plan keeps the text.
      if (!parseOperationArg(op->arg, *arg)) {
        fieldError(
            ctx, argument->at,
            callName + " needs " + argKindName(op->arg) + ", not " + json::describe(*argument));
        return false;
      }
    }
    out.kind = Plan::Kind::Call;
    // Views the name in the registry and not the one in the document.
    out.text = op->name;
    if (arg) {
      // The plan stores an index and not a view, as the text of a number exists nowhere in the
      // document and arguments_ may move its strings while it grows.
      out.argument = static_cast<int>(arguments_.size());
      arguments_.push_back(std::move(*arg));
    }
    return ok;
  }

  // ---- building

  std::unique_ptr<GameObject> make(int n) {
    // Makes the object of node `n`, then its components, then its children by recursion, and
    // passes ownership up to the caller. objects_ and made_ keep plain pointers, which stay valid
    // because the objects and components live on the heap.
    Node& node = nodes_[n];
    auto object = std::make_unique<GameObject>(
        ObjectDef{.name = std::string(node.name),
                  .tag = std::string(node.tag),
                  .active = node.active,
                  .position = node.position,
                  .rotation = node.rotation == Vec3{} ? Quat{} : Quat::fromEuler(node.rotation)});
    objects_[n] = object.get();
    // Must be noted before the first component is added, as it is the start of the node's run in
    // made_.
    firstMade_[n] = made_.size();
    object->reserveComponents(static_cast<size_t>(node.compCount));
    for (const CompDef& c : componentsOf(n)) {
      std::unique_ptr<Component> made = c.kind->create();
      made->setEnabled(c.enabled);
      made_.push_back(made.get());
      object->attachComponent(std::move(made));
    }
    for (int child : node.children)
      object->adoptChild(make(child));
    return object;
  }

  // Valid only after all objects have been made. It adds the component's place to the start of its
  // node's run, as build does for the owner of a field.
  Component* madeAt(const Plan& p) const {
    return made_[firstMade_[static_cast<size_t>(p.node)] + static_cast<size_t>(p.component)];
  }

  // Turns a plan into the value a field is given, with indices replaced by references to the
  // objects made. Texts are copied into strings here, since the scene outlives the loader and its
  // documents.
  FieldValue materialize(const Plan& p) const {
    FieldValue v;
    switch (p.kind) {
      case Plan::Kind::None:
        break;
      case Plan::Kind::Bool:
        v.value = p.boolean;
        break;
      case Plan::Kind::Int:
        v.value = p.integer;
        break;
      case Plan::Kind::Float:
        v.value = p.number;
        break;
      case Plan::Kind::String:
        v.value = std::string(p.text);
        break;
      case Plan::Kind::Vec3:
        v.value = p.vec;
        break;
      case Plan::Kind::Object:
        v.value = ObjectRef(objects_[static_cast<size_t>(p.node)]);
        break;
      case Plan::Kind::Component:
        v.value = Ref<Component>(madeAt(p));
        break;
      case Plan::Kind::Asset:
        v.value = AssetValue{p.asset, std::string(p.text)};
        break;
      case Plan::Kind::Call:
        v.value = Call{Ref<Component>(madeAt(p)), std::string(p.text),
                       p.argument >= 0
                           ? std::optional<std::string>(arguments_[static_cast<size_t>(p.argument)])
                           : std::nullopt};
        break;
      case Plan::Kind::Array: {
        FieldArray items;
        items.reserve(p.items.size());
        for (const Plan& e : p.items)
          items.push_back(materialize(e));
        v.value = std::move(items);
        break;
      }
    }
    return v;
  }

  // Held by reference, so the options must live as long as the loader.
  const SceneFileOptions& options_;
  // Owns every document read, including prefabs that failed. Names, tags and field values refer to
  // them until build is done.
  std::vector<std::unique_ptr<Doc>> docs_;
  // A null entry marks a prefab that was looked for and could not be used.
  std::map<std::string, const Doc*> prefabDocs_;
  // The names of the prefabs being read, outermost first.
  std::vector<std::string> prefabStack_;
  std::vector<Scope> scopes_;
  std::vector<Node> nodes_;
  std::vector<int> roots_;
  std::vector<CompDef> comps_;    // every node's components, node by node
  std::vector<FieldDef> fields_;  // every component's fields, chained per component
  ChildTable children_;
  static constexpr size_t kRecentKinds = 16;
  mutable std::vector<std::pair<std::string_view, const ComponentKind*>> recentKinds_;
  mutable std::unordered_map<std::string_view, const ComponentKind*> kindCache_;  // the rest
  // By asset path: whether a regular file was found that really lies inside assets/.
  std::map<std::string, bool> assetSeen_;
  std::vector<Err> errors_;
  bool stopped_ = false;
  // The object made for each node, by node index; owned by its parent or by the scene.
  std::vector<GameObject*> objects_;
  /// Every checked field value, in file order: object, component, field.
  struct Planned {
    int node;
    int comp;
    const FieldInfo* field;
    Plan value;
  };
  std::vector<Planned> planned_;
  std::vector<std::string> arguments_;  // call arguments, as their plans number them
  std::vector<Component*> made_;        // every component made, node by node
  std::vector<size_t> firstMade_;       // a node's first entry in made_
};

// A parse error goes straight into `errors`, as there is no loader yet to collect it. A null
// result therefore always comes with a line.
std::unique_ptr<Doc> parseDoc(std::string_view text, const std::string& display,
                              std::vector<std::string>& errors) {
  auto doc = std::make_unique<Doc>();
  doc->display = display;
  json::ParseError pe;
  // The text outlives the loader that uses the document.
  if (!json::parseBorrowed(text, doc->json, pe)) {
    errors.push_back(json::oneLine(display + ":" + std::to_string(pe.at.line) + ":" +
                                   std::to_string(pe.at.column) + ": invalid JSON: " + pe.message));
    return nullptr;
  }
  return doc;
}

// Shared by loading and checking, so both report the same errors; `build` only decides whether a
// scene is made at the end. On any error the result has no scene.
SceneFileResult run(std::string_view text, const std::string& display,
                    const SceneFileOptions& options, bool build, const std::string& defaultName) {
  SceneFileResult result;
  std::unique_ptr<Doc> doc = parseDoc(text, display, result.errors);
  if (!doc) return result;
  Loader loader(options);
  loader.readScene(std::move(doc));
  loader.resolve();
  if (loader.failed()) {
    result.errors = loader.errors();
    return result;
  }
  if (build)
    result.scene = loader.build(options.sceneName.empty() ? defaultName : options.sceneName,
                                options.buildIndex);
  return result;
}

// `text` is a local that the documents view during run(). The finished scene holds its own strings
// and does not need it afterwards.
SceneFileResult runFile(const fs::path& file, const SceneFileOptions& options, bool build) {
  std::string display = displayName(file, options.root);
  std::string text, why;
  if (!readFile(file, text, why)) {
    SceneFileResult result;
    result.errors.push_back(json::oneLine(display + ": " + why));
    return result;
  }
  // The stem is the scene's name if the options give none: levels/town.json becomes "town".
  return run(text, display, options, build, file.stem().string());
}

}  // namespace

SceneFileResult loadSceneFile(const fs::path& file, const SceneFileOptions& options) {
  return runFile(file, options, true);
}

// `fileName` is not opened. It is shown in error lines as it stands, and its stem serves as the
// default scene name.
SceneFileResult loadSceneText(std::string_view text, const std::string& fileName,
                              const SceneFileOptions& options) {
  return run(text, fileName, options, true, fs::path(fileName).stem().string());
}

// An empty list means that the file would pass the same checks as for loading.
std::vector<std::string> checkSceneFile(const fs::path& file, const SceneFileOptions& options) {
  return runFile(file, options, false).errors;
}

// Checks the prefab as a single instance without a scene around it, so its paths are resolved from
// its own root. Nothing is built.
std::vector<std::string> checkPrefabFile(const fs::path& file, const SceneFileOptions& options) {
  std::vector<std::string> errors;
  std::string display = displayName(file, options.root);
  std::string text, why;
  if (!readFile(file, text, why)) return {json::oneLine(display + ": " + why)};
  std::unique_ptr<Doc> doc = parseDoc(text, display, errors);
  if (!doc) return errors;
  Loader loader(options);
  // The file's stem is the name under which the prefab is registered, for instance Car for
  // prefabs/Car.json.
  loader.readPrefabAlone(std::move(doc), file.stem().string());
  loader.resolve();
  return loader.errors();
}

}  // namespace engine
