/*
 * Walks the JSON of a scene recursively and fills the draft's flat lists of nodes, components and
 * fields, which refer to each other by index. Where an object names a prefab, the prefab's file is
 * loaded once, its root is read again for every instance in a new scope, and then the instance's
 * own changes are laid over the result. Most problems add an error line and skip just the faulty
 * part, so one pass can report many. Only the object limit ends the whole walk, through a stop
 * value that each caller hands up.
 */
#include "platform/data/scene_reader.h"

#include <algorithm>
#include <filesystem>
#include <span>

#include "platform/assets/safe_names.h"
#include "platform/core/registry.h"
#include "platform/core/value_types.h"
#include "platform/data/data_files.h"
#include "platform/data/scene_paths.h"

namespace engine::draft {

namespace fs = std::filesystem;

namespace {

// Beyond this many objects a file is surely not a scene of this game but a mistake (or
// hostile input): stop before memory runs out.
constexpr size_t kMaxObjects = 1'000'000;
// Differs from -1, which means that one object was rejected and its siblings are still read; this
// value ends the reading altogether.
constexpr int kStop = -3;
// Prefabs within prefabs, the outermost counted as the first. Real scenes stay far below
// this; a deeper chain is a mistake or hostile data, and reading it would exhaust the stack.
constexpr size_t kMaxPrefabDepth = 64;
// The depth error prints entries 0, 1, size-2 and size-1 of the stack, which are four different
// ones only from a size of 4 up.
static_assert(kMaxPrefabDepth >= 4, "the error line names two prefabs at each end of the chain");

// These lists only word the error messages. The keys really accepted are those compared in the
// reading methods, so a new key has to be added in both places.
const char* const kObjectKeys = "name, tag, active, position, rotation, components, children";
const char* const kInstanceKeys =
    "prefab, name, tag, active, position, rotation, overrides, children";
const char* const kOverrideKeys = "active, tag, position, rotation, components, children";

}  // namespace

void SceneReader::readScene(std::unique_ptr<Doc> doc) {
  // The reference stays good after the move below, since moving a unique_ptr leaves the Doc itself
  // where it is.
  const Doc& d = *doc;
  draft_.docs.push_back(std::move(doc));
  // Every object, component and field is a JSON object or member of the file (prefabs add
  // more): lists reserved to that never move while they fill, and what stays unused is never
  // touched, so it costs no memory.
  draft_.nodes.reserve(d.json.objectCount());
  draft_.comps.reserve(d.json.objectCount());
  draft_.fields.reserve(d.json.memberCount());
  // A scope without a pending root keeps rootNode at -1, so paths in a scene start at its top
  // level.
  int scope = draft_.addScope(&d, false);
  const json::Value& root = d.root();
  if (root.type != json::Type::Object) {
    draft_.error(d, root.at, Where::nowhere(),
                 "a scene file holds an object {\"objects\": [...]}, not " +
                     std::string(json::describe(root)));
    return;
  }
  const json::Value* objects = nullptr;
  for (const json::Member& m : root.members) {
    if (is(m.key, "objects"))
      objects = &m.value;
    else
      draft_.error(d, m.keyAt, Where::nowhere(),
                   "unknown key \"" + std::string(m.key) + "\" (a scene file has \"objects\")");
  }
  if (!objects) {
    draft_.error(d, root.at, Where::nowhere(),
                 "a scene file needs \"objects\", the list of its top-level objects");
    return;
  }
  if (objects->type != json::Type::Array) {
    draft_.error(d, objects->at, Where::nowhere(),
                 "\"objects\" must be an array, not " + json::describe(*objects));
    return;
  }
  // A rejected object returns -1 and the loop goes on to the next one; only the object limit
  // breaks it off.
  for (const json::Value& o : objects->items)
    if (readObject(o, -1, scope) == kStop) return;
}

// The prefab is put on the stack as if an instance had opened it, so a nested use of its own name
// is caught as a cycle. Its scope has a pending root, which the first node made in it fills.
void SceneReader::readPrefabAlone(std::unique_ptr<Doc> doc, const std::string& prefabName) {
  const Doc& d = *doc;
  draft_.docs.push_back(std::move(doc));
  prefabDocs_[prefabName] = &d;
  prefabStack_.push_back(prefabName);
  int scope = draft_.addScope(&d, true);
  readObject(d.root(), -1, scope);
  prefabStack_.pop_back();
}

// Appends a node, links it as the last child of its parent (or as a root for -1) and returns its
// index. A parent is always made before its children, so its index is the lower one. Adding a node
// may move the list once prefabs outgrow the reserved space, so no Node reference may be kept
// across this call.
int SceneReader::newNode(int parent, int scope) {
  if (draft_.nodes.size() >= kMaxObjects) {
    // The flag keeps the limit to a single error line, however often this is reached.
    if (!draft_.stopped)
      draft_.error(*draft_.scopes[scope].doc, {}, Where::nowhere(),
                   "more than " + std::to_string(kMaxObjects) + " objects; stopping");
    draft_.stopped = true;
    return kStop;
  }
  int index = static_cast<int>(draft_.nodes.size());
  draft_.nodes.emplace_back();
  draft_.nodes.back().parent = parent;
  if (parent >= 0) {
    Node& p = draft_.nodes[static_cast<size_t>(parent)];
    // With children 5 and 8 already linked, adding 9 sets nodes[8].nextSibling and lastChild to 9
    // and leaves firstChild at 5. Keeping lastChild spares a walk along the chain.
    if (p.lastChild >= 0)
      draft_.nodes[static_cast<size_t>(p.lastChild)].nextSibling = index;
    else
      p.firstChild = index;
    p.lastChild = index;
  } else {
    draft_.roots.push_back(index);
  }
  Scope& s = draft_.scopes[scope];
  // The first node made in a prefab's scope is its root; clearing the flag keeps later nodes from
  // taking that place. If the root is itself an instance, its node is made in the inner scope, and
  // readInstance settles this one.
  if (s.pendingRoot) {
    s.rootNode = index;
    s.pendingRoot = false;
  }
  return index;
}

// `out` is written only on success, so a caller can tell a bad name from the value it had set
// before.
bool SceneReader::checkName(const json::Value& v, const Doc& doc, const Where& where,
                            std::string_view& out) {
  if (v.type != json::Type::String) {
    draft_.error(doc, v.at, where, "\"name\" must be a text, not " + json::describe(v));
    return false;
  }
  if (v.text.empty()) {
    draft_.error(doc, v.at, where, "an object's name may not be empty");
    return false;
  }
  // A plain loop: find_first_of looks each character up in the set with a call of its own.
  if (std::any_of(v.text.begin(), v.text.end(), [](char c) { return c == '/' || c == '#'; })) {
    draft_.error(doc, v.at, where,
                 "object name \"" + std::string(v.text) +
                     "\" may not contain '/' or '#' (they separate paths and kinds)");
    return false;
  }
  out = v.text;
  return true;
}

// Returns whether the key is a placement key, not whether its value was good. A bad value is
// reported here and still gives true, or the caller would report the key as unknown as well. No
// node is added here, so the `node` reference holds throughout.
bool SceneReader::readPlacement(const json::Member& m, Node& node, const Doc& doc,
                                const Where& where) {
  const json::Value& v = m.value;
  if (is(m.key, "active")) {
    if (v.type == json::Type::Bool)
      node.active = v.boolean;
    else
      draft_.error(doc, v.at, where, "\"active\" must be true or false, not " + json::describe(v));
  } else if (is(m.key, "tag")) {
    if (v.type == json::Type::String)
      node.tag = v.text;
    else
      draft_.error(doc, v.at, where, "\"tag\" must be a text, not " + json::describe(v));
  } else if (is(m.key, "position") || is(m.key, "rotation")) {
    using Traits = ValueTraits<Vec3>;
    // An empty `what` after a failed check means that the value as a whole has the wrong form, so
    // the message describes the expected type. Otherwise the problem has its own text and perhaps
    // a position of its own, such as that of one entry.
    ValueProblem problem;
    if (Traits::check(v, problem))
      (is(m.key, "position") ? node.position : node.rotation) = Traits::parse(v);
    else if (problem.what.empty())
      draft_.error(doc, v.at, where,
                   "\"" + std::string(m.key) + "\" must be a " + Traits::describe() + ", not " +
                       json::describe(v));
    else
      draft_.error(doc, (problem.at ? *problem.at : v).at, where,
                   "\"" + std::string(m.key) + "\": " + problem.what);
  } else {
    return false;
  }
  return true;
}

// Returns the new node's index, -1 when the object was rejected with an error, or kStop. The node
// is made before its components and children are read, as both need its index.
int SceneReader::readObject(const json::Value& v, int parent, int scope) {
  const Doc& doc = *draft_.scopes[scope].doc;
  if (v.type != json::Type::Object) {
    draft_.error(doc, v.at, Where::parentOf(parent, scope),
                 "expected an object {\"name\": ...}, not " + json::describe(v));
    return -1;
  }
  // Looked up before any other key is handled, so the position of "prefab" among the keys doesn't
  // matter.
  if (member(v, "prefab")) return readInstance(v, parent, scope);

  const json::Value* nameValue = member(v, "name");
  std::string_view name;
  // There is no node yet, so errors about the name are placed by the parent and the name as
  // written, or "?" when it is not a text.
  Where where = Where::child(
      parent, scope, nameValue && nameValue->type == json::Type::String ? nameValue->text : "?");
  if (!nameValue)
    draft_.error(doc, v.at, where, "an object needs a \"name\"");
  else
    checkName(*nameValue, doc, where, name);
  // An object with a bad name still gets a node, so that problems further inside it are found in
  // the same run. The error already recorded keeps the draft from being built.
  if (name.empty())
    name = nameValue && nameValue->type == json::Type::String ? nameValue->text : "?";

  int self = newNode(parent, scope);
  if (self == kStop) return kStop;
  draft_.nodes[self].name = name;
  // True only for the root of a prefab's scope. Its name as the prefab's file writes it is stored
  // now, before an instance can rename the node.
  if (draft_.scopes[scope].rootNode == self)
    draft_.scopes[scope].rootName = draft_.nodes[self].name;
  where = Where::object(self, scope);

  const json::Value* children = nullptr;
  for (const json::Member& m : v.members) {
    if (is(m.key, "name")) continue;
    if (readPlacement(m, draft_.nodes[self], doc, where)) continue;
    if (is(m.key, "components")) {
      readComponents(m.value, self, scope);
    } else if (is(m.key, "children")) {
      // Children wait until every other key is read. That way an object's components stand in the
      // list before those of its descendants, and they form one unbroken run, whatever the order
      // of the keys.
      children = &m.value;
    } else if (is(m.key, "overrides")) {
      draft_.error(doc, m.keyAt, where,
                   "\"overrides\" belong to a prefab instance (an object with \"prefab\")");
    } else {
      draft_.error(
          doc, m.keyAt, where,
          "unknown key \"" + std::string(m.key) + "\" (an object has " + kObjectKeys + ")");
    }
  }
  if (children && readChildren(*children, self, scope) == kStop) return kStop;
  return self;
}

// Returns 0 even for a value that is no array or for rejected children, as those are already
// reported; the only other result is kStop.
int SceneReader::readChildren(const json::Value& v, int parent, int scope) {
  if (v.type != json::Type::Array) {
    draft_.error(*draft_.scopes[scope].doc, v.at, Where::object(parent, scope),
                 "\"children\" must be an array of objects, not " + json::describe(v));
    return 0;
  }
  for (const json::Value& c : v.items)
    if (readObject(c, parent, scope) == kStop) return kStop;
  return 0;
}

void SceneReader::readComponents(const json::Value& v, int node, int scope) {
  const Doc& doc = *draft_.scopes[scope].doc;
  Where where = Where::object(node, scope);
  if (v.type != json::Type::Array) {
    draft_.error(doc, v.at, where, "\"components\" must be an array, not " + json::describe(v));
    return;
  }
  Node& self = draft_.nodes[node];
  // The run starts at the current end of the list: with 7 components there already and 3 good
  // entries here, firstComp is 7, compCount 3, and the run covers 7 to 9. Rejected entries are
  // neither added nor counted.
  if (self.compCount == 0) self.firstComp = static_cast<int>(draft_.comps.size());
  for (const json::Value& c : v.items) {
    if (c.type != json::Type::Object) {
      draft_.error(doc, c.at, where,
                   "expected a component {\"kind\": ...}, not " + json::describe(c));
      continue;
    }
    const json::Value* kindValue = member(c, "kind");
    if (!kindValue) {
      draft_.error(doc, c.at, where, "a component needs a \"kind\"");
      continue;
    }
    if (kindValue->type != json::Type::String) {
      draft_.error(doc, kindValue->at, where,
                   "\"kind\" must be a text, not " + json::describe(*kindValue));
      continue;
    }
    const ComponentKind* kind = draft_.findKind(kindValue->text);
    if (!kind) {
      draft_.error(doc, kindValue->at, where,
                   "unknown component kind \"" + std::string(kindValue->text) + "\"");
      continue;
    }
    CompDef def;
    def.kind = kind;
    Where compWhere = Where::component(node, scope, kind);
    for (const json::Member& m : c.members) {
      if (is(m.key, "kind")) continue;
      if (is(m.key, "enabled")) {
        if (m.value.type == json::Type::Bool)
          def.enabled = m.value.boolean;
        else
          draft_.error(doc, m.value.at, compWhere,
                       "\"enabled\" must be true or false, not " + json::describe(m.value));
      } else if (is(m.key, "fields")) {
        // `def` is still a local here. Its fields are chained by index through the draft's list,
        // so copying it into the component list afterwards keeps the chain whole.
        readFields(m.value, *kind, scope, compWhere, def);
      } else {
        draft_.error(
            doc, m.keyAt, compWhere,
            "unknown key \"" + std::string(m.key) + "\" (a component has kind, enabled, fields)");
      }
    }
    draft_.comps.push_back(def);
    ++draft_.nodes[node].compCount;
  }
}

// Serves both a component's first reading and later overrides: a field the component already has
// gets the new value, any other is added to the end of its chain.
void SceneReader::readFields(const json::Value& v, const ComponentKind& kind, int scope,
                             const Where& where, CompDef& comp) {
  const Doc& doc = *draft_.scopes[scope].doc;
  if (v.type != json::Type::Object) {
    draft_.error(doc, v.at, where,
                 "\"fields\" must be an object {KEY: VALUE}, not " + json::describe(v));
    return;
  }
  for (const json::Member& m : v.members) {
    const FieldInfo* info = kind.field(m.key);
    if (!info) {
      draft_.error(doc, m.keyAt, where.withField(m.key),
                   kind.name + " has no field \"" + std::string(m.key) + "\"");
      continue;
    }
    // The chain is searched from its start, which is cheap for the few fields a component has.
    int same = comp.firstField;
    while (same >= 0 && draft_.fields[static_cast<size_t>(same)].info != info)
      same = draft_.fields[static_cast<size_t>(same)].next;
    if (same >= 0) {
      FieldDef& f = draft_.fields[static_cast<size_t>(same)];
      // The value is replaced in place, so the field keeps its position in the chain. The scope
      // changes along with it, because paths in the new value are written from the point of view
      // of the overriding file.
      f.value = &m.value;
      f.scope = scope;
      continue;
    }
    // If the chain ends at field 11 and the list holds 57 entries, the new field gets index 57,
    // fields[11].next becomes 57, and so does lastField. The entries of a chain therefore need not
    // be neighbours.
    const int added = static_cast<int>(draft_.fields.size());
    draft_.fields.push_back({info, &m.value, scope});
    if (comp.lastField >= 0)
      draft_.fields[static_cast<size_t>(comp.lastField)].next = added;
    else
      comp.firstField = added;
    comp.lastField = added;
  }
}

// Loads a prefab's document at most once and returns nullptr with `why` set when that fails. The
// caller adds `why` at the place of the instance, while read and parse errors also get a line
// under the prefab's own file.
const Doc* SceneReader::prefabDoc(const std::string& name, std::string& why) {
  auto it = prefabDocs_.find(name);
  if (it != prefabDocs_.end()) {
    if (!it->second) why = "prefab \"" + name + "\" could not be read";
    return it->second;
  }
  // The failure is recorded before the attempt and replaced only on success. Each early return
  // below thus leaves a null entry, and later instances of the same name get the short message
  // without touching the disk.
  prefabDocs_[name] = nullptr;
  fs::path file, folder;
  std::error_code ec;
  // The folders are tried in order and the first one with such a file wins, so an earlier folder
  // can replace a prefab of a later one.
  for (const fs::path& dir : options_.prefabDirs) {
    fs::path candidate = dir / (name + ".json");
    if (fs::is_regular_file(candidate, ec)) {
      file = candidate;
      folder = dir;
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
  // Equals the document's place in the list: with the scene at 0, the first prefab gets 1. Failed
  // documents are pushed too, otherwise the next one would get the same number and their error
  // lines would mix when sorted.
  doc->order = static_cast<int>(draft_.docs.size());
  std::string readWhy;
  // The text is read into the Doc itself because the JSON views it, and the Doc stays at its heap
  // address when the pointer is moved into the draft.
  if (!readDataFile(file, doc->text, readWhy, folder)) {
    draft_.error(*doc, {}, Where::nowhere(), readWhy);
    why = "prefab \"" + name + "\" could not be read";
    draft_.docs.push_back(std::move(doc));
    return nullptr;
  }
  json::ParseError pe;
  if (!json::parse(doc->text, doc->json, pe)) {
    draft_.error(*doc, pe.at, Where::nowhere(), "invalid JSON: " + pe.message);
    why = "prefab \"" + name + "\" is not valid JSON";
    draft_.docs.push_back(std::move(doc));
    return nullptr;
  }
  const Doc* raw = doc.get();
  draft_.docs.push_back(std::move(doc));
  prefabDocs_[name] = raw;
  return raw;
}

// Reads the prefab's root as a new node under `parent`, then applies the instance's name,
// placement, overrides and extra children, in that order of precedence over the prefab's values.
// Results are as for readObject, the only caller, which has made sure that "prefab" is present.
int SceneReader::readInstance(const json::Value& v, int parent, int scope) {
  const Doc& doc = *draft_.scopes[scope].doc;
  const json::Value& prefabValue = *member(v, "prefab");
  const json::Value* nameValue = member(v, "name");
  std::string_view shownName =
      nameValue && nameValue->type == json::Type::String
          ? nameValue->text
          : (prefabValue.type == json::Type::String ? prefabValue.text : "?");
  Where where = Where::child(parent, scope, shownName);
  if (prefabValue.type != json::Type::String) {
    draft_.error(doc, prefabValue.at, where,
                 "\"prefab\" must be a text, not " + json::describe(prefabValue));
    return -1;
  }
  const std::string prefab(prefabValue.text);
  // The name becomes part of a file path in prefabDoc, so it has to pass this check first.
  if (!isSafeDataName(prefab, true)) {
    draft_.error(
        doc, prefabValue.at, Where::parentOf(parent, scope),
        "\"" + prefab + "\" is not a prefab name (a name or folder/name, without \"..\" or '\\')");
    return -1;
  }
  // The stack holds the prefabs being read right now. If A contains B and B contains A again, the
  // stack is A, B and the message reads "A -> B -> A"; anything that led to A is left out.
  if (std::find(prefabStack_.begin(), prefabStack_.end(), prefab) != prefabStack_.end()) {
    std::string chain;
    auto first = std::find(prefabStack_.begin(), prefabStack_.end(), prefab);
    for (auto it = first; it != prefabStack_.end(); ++it)
      chain += *it + " -> ";
    draft_.error(doc, prefabValue.at, where, "prefab cycle: " + chain + prefab);
    return -1;
  }
  // With 64 prefabs open, the 65th is refused. At that size the stack surely has the four entries
  // that the message picks out.
  if (prefabStack_.size() >= kMaxPrefabDepth) {
    std::string chain = prefabStack_[0] + " -> " + prefabStack_[1] + " -> ... -> " +
                        prefabStack_[prefabStack_.size() - 2] + " -> " + prefabStack_.back();
    draft_.error(doc, prefabValue.at, where,
                 "prefabs nest more than " + std::to_string(kMaxPrefabDepth) + " deep (" + chain +
                     " -> " + prefab + ")");
    return -1;
  }
  std::string why;
  const Doc* pdoc = prefabDoc(prefab, why);
  if (!pdoc) {
    draft_.error(doc, prefabValue.at, where, why);
    return -1;
  }

  // The name is on the stack only while the prefab's own content is read. Overrides and children
  // below belong to the instance's file, so they may use the same prefab again without being taken
  // for a cycle.
  prefabStack_.push_back(prefab);
  int inner = draft_.addScope(pdoc, true);
  int self = readObject(pdoc->root(), parent, inner);
  prefabStack_.pop_back();
  if (self == kStop) return kStop;
  if (self < 0) return -1;

  const json::Value* overrides = nullptr;
  const json::Value* children = nullptr;
  if (nameValue) {
    std::string_view name;
    // Only the node is renamed. The inner scope keeps the prefab's own root name, with which the
    // paths in the prefab's file begin.
    if (checkName(*nameValue, doc, where, name)) draft_.nodes[self].name = name;
  }
  // Has to happen before overrides and children are read: those make nodes in this scope, and with
  // the root still pending the first of them would be taken for it.
  if (Scope& s = draft_.scopes[scope]; s.pendingRoot) {
    // A prefab whose root is itself an instance of another prefab.
    s.rootNode = self;
    s.pendingRoot = false;
    s.rootName = draft_.nodes[self].name;
  }
  where = Where::object(self, scope);
  for (const json::Member& m : v.members) {
    if (is(m.key, "prefab") || is(m.key, "name")) continue;
    // Only the keys the instance gives are written, so everything else keeps the prefab's value.
    if (readPlacement(m, draft_.nodes[self], doc, where)) continue;
    if (is(m.key, "overrides"))
      overrides = &m.value;
    else if (is(m.key, "children"))
      children = &m.value;
    else if (is(m.key, "components"))
      draft_.error(doc, m.keyAt, where,
                   "a prefab instance changes its components through \"overrides\" (\"\": "
                   "{\"components\": ...})");
    else
      draft_.error(doc, m.keyAt, where,
                   "unknown key \"" + std::string(m.key) + "\" (a prefab instance has " +
                       kInstanceKeys + ")");
  }
  // Overrides come first, so their paths are looked up before the instance's own children exist
  // and cannot reach them.
  if (overrides && readOverrides(*overrides, self, scope) == kStop) return kStop;
  if (children && readChildren(*children, self, scope) == kStop) return kStop;
  return self;
}

// Applies each PATH: CHANGES pair to the object the path names, with "" for the instance's root. A
// path that fails or a value of the wrong type skips just that pair.
int SceneReader::readOverrides(const json::Value& v, int instance, int scope) {
  const Doc& doc = *draft_.scopes[scope].doc;
  Where where = Where::object(instance, scope);
  if (v.type != json::Type::Object) {
    draft_.error(doc, v.at, where,
                 "\"overrides\" must be an object {PATH: CHANGES}, not " + json::describe(v));
    return 0;
  }
  for (const json::Member& m : v.members) {
    std::string why;
    // Paths are resolved one at a time as the pairs are read, so a later one can name a child that
    // an earlier override added.
    int target = findRelative(draft_, instance, m.key, why);
    if (target < 0) {
      draft_.error(doc, m.keyAt, where, "override: " + why);
      continue;
    }
    Where targetWhere = Where::object(target, scope);
    if (m.value.type != json::Type::Object) {
      draft_.error(
          doc, m.value.at, targetWhere,
          "an override must be an object {\"active\": ...}, not " + json::describe(m.value));
      continue;
    }
    const json::Value* children = nullptr;
    for (const json::Member& o : m.value.members) {
      // The node is looked up anew for each key instead of being held in a reference, as children
      // read for an earlier pair may have moved the list.
      if (readPlacement(o, draft_.nodes[target], doc, targetWhere)) continue;
      if (is(o.key, "components"))
        overrideComponents(o.value, target, scope);
      else if (is(o.key, "children"))
        children = &o.value;
      else
        draft_.error(
            doc, o.keyAt, targetWhere,
            "unknown key \"" + std::string(o.key) + "\" (an override has " + kOverrideKeys + ")");
    }
    if (children && readChildren(*children, target, scope) == kStop) return kStop;
  }
  return 0;
}

// Changes the fields of components the object already has; it cannot add one, as the object's run
// in the component list is already laid down.
void SceneReader::overrideComponents(const json::Value& v, int node, int scope) {
  const Doc& doc = *draft_.scopes[scope].doc;
  Where where = Where::object(node, scope);
  if (v.type != json::Type::Object) {
    draft_.error(doc, v.at, where,
                 "override \"components\" must be an object {KIND: {FIELD: VALUE}}, not " +
                     json::describe(v));
    return;
  }
  for (const json::Member& m : v.members) {
    const ComponentKind* kind = draft_.findKind(m.key);
    if (!kind) {
      draft_.error(doc, m.keyAt, where, "unknown component kind \"" + std::string(m.key) + "\"");
      continue;
    }
    std::span<CompDef> comps = draft_.componentsOf(node);
    // Takes the first component of the kind, so with two of the same kind the second is out of
    // reach here.
    auto it =
        std::find_if(comps.begin(), comps.end(), [&](const CompDef& c) { return c.kind == kind; });
    if (it == comps.end()) {
      draft_.error(doc, m.keyAt, where,
                   "the object has no " + kind->name + " component to override");
      continue;
    }
    // `*it` refers to the entry in the draft itself, so a field added here extends the real chain.
    // readFields grows only the field list, which leaves this reference valid.
    readFields(m.value, *kind, scope, Where::component(node, scope, kind), *it);
  }
}

}  // namespace engine::draft
