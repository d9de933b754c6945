#pragma once
// Reads a scene or prefab file into a draft: objects, their placement, components and field
// values, with every prefab instance expanded into its own copy of the prefab's objects and
// the instance's overrides applied. Mistakes of form (an unknown key, a wrong kind of value
// for a key, a missing prefab) are error lines of the draft; field values are left for the
// checker.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/scene_draft.h"
#include "platform/data/scene_file.h"

namespace engine::draft {

class SceneReader {
 public:
  SceneReader(SceneDraft& draft, const SceneFileOptions& options)
      : draft_(draft), options_(options) {}

  /// Reads a scene document: {"objects": [...]}.
  void readScene(std::unique_ptr<Doc> doc);
  /// Reads a prefab file as if a scene held one instance of it.
  void readPrefabAlone(std::unique_ptr<Doc> doc, const std::string& prefabName);

 private:
  int newNode(int parent, int scope);
  bool checkName(const json::Value& v, const Doc& doc, const Where& where, std::string_view& out);
  /// Reads active, tag, position, rotation of an object, an instance or an override.
  /// Returns false when the key is none of them.
  bool readPlacement(const json::Member& m, Node& node, const Doc& doc, const Where& where);
  /// Reads an object (or a prefab instance) under `parent`; returns its node, -1 when it
  /// could not be made, kStop when reading must stop.
  int readObject(const json::Value& v, int parent, int scope);
  int readChildren(const json::Value& v, int parent, int scope);
  void readComponents(const json::Value& v, int node, int scope);
  /// Adds (or replaces) the fields of an object `{KEY: VALUE}` to the component's.
  void readFields(const json::Value& v, const ComponentKind& kind, int scope, const Where& where,
                  CompDef& comp);
  const Doc* prefabDoc(const std::string& name, std::string& why);
  int readInstance(const json::Value& v, int parent, int scope);
  int readOverrides(const json::Value& v, int instance, int scope);
  void overrideComponents(const json::Value& v, int node, int scope);

  SceneDraft& draft_;
  const SceneFileOptions& options_;
  std::map<std::string, const Doc*> prefabDocs_;  // nullptr: could not be read
  std::vector<std::string> prefabStack_;          // the prefabs being read, outermost first
};

}  // namespace engine::draft
