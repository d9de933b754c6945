/*
 * Turns the indices a draft keeps into readable text, error lines and object paths, and finds
 * component kinds by name. An error's place is spelled out at once through text() and pathIn(), so
 * the nodes and scopes it names must already be in the draft. errors() sorts what has gathered and
 * moves it out. findKind() asks its two caches before the global registry.
 */
#include "platform/data/scene_draft.h"

#include <algorithm>
#include <set>

#include "platform/core/registry.h"

namespace engine::draft {

void SceneDraft::error(const Doc& doc, json::Position at, const Where& where,
                       const std::string& what) {
  std::string line =
      doc.display + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": ";
  std::string place = text(where);
  if (!place.empty()) line += place + ": ";
  line += what;
  errors_.push_back({doc.order, at, json::oneLine(line)});
}

std::vector<std::string> SceneDraft::errors() {
  std::stable_sort(errors_.begin(), errors_.end(), [](const Err& a, const Err& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.at.line != b.at.line) return a.at.line < b.at.line;
    return a.at.column < b.at.column;
  });
  std::vector<std::string> out;
  std::set<std::string> seen;
  // The set keeps its own copy of each text, so the original can be moved out; the list is
  // therefore good for one call.
  for (Err& e : errors_)
    if (seen.insert(e.text).second) out.push_back(std::move(e.text));
  return out;
}

std::string SceneDraft::text(const Where& w) const {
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

std::string SceneDraft::pathIn(int node, int scope) const {
  const Scope& s = scopes[static_cast<size_t>(scope)];
  std::vector<std::string_view> parts;
  for (int n = node; n >= 0; n = nodes[static_cast<size_t>(n)].parent) {
    // A prefab's scope ends here with the prefab's own root name: Horn under an instance Taxi1 of
    // Car is /Car/Horn there, but /Taxi1/Horn in the scene.
    if (n == s.rootNode) {
      parts.push_back(s.rootName);
      break;
    }
    parts.push_back(nodes[static_cast<size_t>(n)].name);
  }
  std::string out;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    out += '/';
    out += *it;
  }
  return out;
}

const ComponentKind* SceneDraft::findKind(std::string_view name) const {
  // A scene names a handful of kinds: comparing lengths and bytes beats hashing each time.
  for (const auto& [known, kind] : recentKinds_)
    if (known.size() == name.size() && std::memcmp(known.data(), name.data(), name.size()) == 0)
      return kind;
  if (recentKinds_.size() >= kRecentKinds) {
    auto it = kindCache_.find(name);
    if (it != kindCache_.end()) return it->second;
  }
  const ComponentKind* kind = Registry::global().find(name);
  // A name the registry does not know is remembered too, as nullptr.
  if (recentKinds_.size() < kRecentKinds)
    recentKinds_.emplace_back(name, kind);
  else
    kindCache_.emplace(name, kind);
  return kind;
}

}  // namespace engine::draft
