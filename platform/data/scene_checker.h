#pragma once
// Checks every field value of a read draft against the type its field declares: numbers in
// range, references naming exactly one object (and a component of a kind that fits), assets
// that exist under assets/, calls of operations the target's kind has. Each problem is an
// error line of the draft; what passes becomes a checked value, ready for the builder.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/asset.h"
#include "platform/data/scene_draft.h"
#include "platform/data/scene_file.h"
#include "platform/data/scene_paths.h"

namespace engine {

struct FieldType;
struct ValueType;

namespace draft {

struct Plan;
using PlanList = std::vector<Plan>;

/// A checked field value: scene data that a plain field reads itself, or references that are
/// still node and component indices.
struct Plan {
  enum class Kind { None, Value, Object, Component, Asset, Call, Array };
  Kind kind = Kind::None;
  const json::Value* source = nullptr;  // a plain value (or an array of them) or asset path
  AssetKind asset = AssetKind::AudioClip;
  int node = -1;
  int component = -1;
  int argument = -1;  // a call's argument: its entry in CheckedScene::arguments, -1 for none
  // An asset path (a view into its document) or an operation name (a view into the registry);
  // each becomes a string only when the scene is built.
  std::string_view text;
  PlanList items;
};

/// Every checked field value, in file order: object, component, field.
struct CheckedField {
  int node;
  int comp;  // the component's place among its object's
  const FieldInfo* field;
  Plan value;
};

struct CheckedScene {
  std::vector<CheckedField> fields;
  std::vector<std::string> arguments;  // call arguments, as their plans number them
};

class SceneChecker {
 public:
  SceneChecker(SceneDraft& draft, const SceneFileOptions& options)
      : draft_(draft), options_(options), paths_(draft) {}

  /// Checks every value; afterwards the draft's errors are final.
  CheckedScene check();

 private:
  struct Ctx {
    int scope;
    int node;
    const ComponentKind* kind;
    const FieldInfo* field;
  };
  void fieldError(const Ctx& ctx, json::Position at, const std::string& what);
  bool convert(const FieldType& type, const json::Value& v, const Ctx& ctx, Plan& out);
  bool checkValue(const ValueType& type, const json::Value& v, const Ctx& ctx);
  bool checkAsset(const json::Value& v, AssetKind kind, const Ctx& ctx, Plan& out);
  bool checkCall(const json::Value& v, const Ctx& ctx, Plan& out);

  SceneDraft& draft_;
  const SceneFileOptions& options_;
  ScenePaths paths_;
  // Whether an asset path that passed the path checks names a file inside assets/; a path is
  // split and looked up on disk once per load, however many fields name it.
  std::map<std::string, bool, std::less<>> assetSeen_;
  CheckedScene checked_;
};

}  // namespace draft
}  // namespace engine
