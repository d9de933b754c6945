/*
 * Checks every field of a draft against its declared type and turns each good value into a plan
 * the builder can assign without checking again. The walk goes by node, component and field;
 * convert picks the check by field type, resolving paths to node and component indexes and looking
 * assets up on disk. Errors are added to the draft and the walk goes on to the next field, so one
 * run reports many problems. Plans keep pointers into the parsed JSON, which must therefore
 * outlive them.
 */
#include "platform/data/scene_checker.h"

#include <cassert>
#include <charconv>
#include <filesystem>
#include <optional>

#include "platform/core/registry.h"

namespace engine::draft {

namespace fs = std::filesystem;

CheckedScene SceneChecker::check() {
  // The result is moved out at the end, so each run starts from a fresh one.
  checked_ = {};
  if (draft_.stopped) return std::move(checked_);
  checked_.fields.reserve(draft_.fields.size());
  for (size_t n = 0; n < draft_.nodes.size(); ++n) {
    const std::span<const CompDef> comps = draft_.componentsOf(static_cast<int>(n));
    for (size_t ci = 0; ci < comps.size(); ++ci) {
      // A component's fields form a chain of indexes into draft_.fields, ended by a negative one:
      // firstField 4 with next 7, then -1, visits 4 and 7.
      for (int fi = comps[ci].firstField; fi >= 0;
           fi = draft_.fields[static_cast<size_t>(fi)].next) {
        const FieldDef& f = draft_.fields[static_cast<size_t>(fi)];
        // The scope comes from the field, not the node: it decides which document errors point
        // into and how paths are resolved.
        Ctx ctx{f.scope, static_cast<int>(n), comps[ci].kind, f.info};
        CheckedField& p = checked_.fields.emplace_back();
        p.node = static_cast<int>(n);
        p.comp = static_cast<int>(ci);
        p.field = f.info;
        // The entry was appended first so that convert could fill it in place. A failed one is
        // taken off again, leaving only plans the builder can use.
        if (!convert(f.info->type, *f.value, ctx, p.value)) checked_.fields.pop_back();
      }
    }
  }
  return std::move(checked_);
}

void SceneChecker::fieldError(const Ctx& ctx, json::Position at, const std::string& what) {
  draft_.error(*draft_.scopes[static_cast<size_t>(ctx.scope)].doc, at,
               Where::component(ctx.node, ctx.scope, ctx.kind).withField(ctx.field->key), what);
}

bool SceneChecker::checkValue(const ValueType& type, const json::Value& v, const Ctx& ctx) {
  ValueProblem problem;
  if (type.check(v, problem)) return true;
  // The problem may lie deeper, in one part of the value; without such a spot the whole value is
  // blamed.
  const json::Value& at = problem.at ? *problem.at : v;
  fieldError(ctx, at.at,
             problem.what.empty() ? "expected " + type.describe() + ", not " + json::describe(at)
                                  : problem.what);
  return false;
}

// Returns false once an error has been reported, and the plan must then be dropped, as it may be
// half filled. A null reference succeeds and leaves the plan as it came.
bool SceneChecker::convert(const FieldType& type, const json::Value& v, const Ctx& ctx, Plan& out) {
  if (type.array && v.type != json::Type::Array) {
    fieldError(ctx, v.at, "expected " + type.describe() + ", not " + json::describe(v));
    return false;
  }
  if (type.kind == ValueKind::Plain) {
    assert(type.value && "a plain field type is made by FieldTraits, which names its value type");
    bool ok = true;
    if (type.array) {
      // The check stands before "&& ok" so that it runs for every item; the other way round, the
      // first bad item would hide errors in the rest.
      for (const json::Value& item : v.items)
        ok = checkValue(*type.value, item, ctx) && ok;
    } else {
      ok = checkValue(*type.value, v, ctx);
    }
    // A plain array stays one plan holding its whole JSON value, because the field's loader reads
    // it in one go. Only arrays of references are split into items.
    out.kind = Plan::Kind::Value;
    out.source = &v;
    return ok;
  }
  if (type.array) {
    // Clearing the array flag on a copy makes the recursion below handle single items, and so end
    // after one level.
    FieldType element = type;
    element.array = false;
    out.kind = Plan::Kind::Array;
    out.items.resize(v.items.size());
    bool ok = true;
    for (size_t i = 0; i < v.items.size(); ++i)
      ok = convert(element, v.items[i], ctx, out.items[i]) && ok;
    return ok;
  }
  auto wrong = [&] {
    fieldError(ctx, v.at, "expected " + type.describe() + ", not " + json::describe(v));
    return false;
  };
  switch (type.kind) {
    // Plain types have already returned above.
    case ValueKind::Plain:
      break;
    case ValueKind::Object: {
      if (v.isNull()) return true;  // left empty on purpose
      if (v.type != json::Type::String) return wrong();
      // Caught before the lookup, so that "/Door#Lock" gets a message about the kind of path
      // rather than a failed search.
      if (v.text.find('#') != std::string::npos) {
        fieldError(
            ctx, v.at,
            "\"" + std::string(v.text) + "\" is a component path; the field takes an object path");
        return false;
      }
      std::string why;
      int node = paths_.resolve(v.text, ctx.scope, why);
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
      if (!paths_.resolveComponent(v.text, ctx.scope, out.node, out.component, kind, why)) {
        fieldError(ctx, v.at, why);
        return false;
      }
      // Tested on the kind's prototype, since no component of the scene exists yet.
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
  return wrong();
}

bool SceneChecker::checkAsset(const json::Value& v, AssetKind kind, const Ctx& ctx, Plan& out) {
  // The cache remembers whether a well-formed path exists, so the disk is asked once per path,
  // while a missing file is still reported at each use. Malformed paths return before they are
  // stored.
  auto cached = assetSeen_.find(v.text);
  if (cached == assetSeen_.end()) {
    const std::string p(v.text);
    auto bad = [&](const std::string& why) {
      fieldError(ctx, v.at, why);
      return false;
    };
    if (p.empty()) return bad("an empty asset path; write null for no asset");
    // Unsigned, because where char is signed the bytes of UTF-8 letters beyond ASCII would be
    // negative and pass for control characters.
    for (unsigned char c : p)
      if (c < 0x20 || c == 0x7f || c == '\\')
        return bad("asset path \"" + p + "\" has a backslash or a control character");
    // The three tests differ on Windows, where "/a.png" is not absolute and "C:a.png" is relative
    // yet names a drive.
    if (p.front() == '/' || fs::path(p).is_absolute() || fs::path(p).has_root_name())
      return bad("asset path \"" + p + "\" is absolute; asset paths are relative to assets/");
    // Compared part by part: "a/../b.png" is refused, "a..b.png" is fine.
    for (const fs::path& part : fs::path(p))
      if (part == "..") return bad("asset path \"" + p + "\" leaves assets/ (\"..\")");
    std::error_code ec;
    fs::path assets = options_.root / "assets";
    fs::path file = assets / p;
    bool exists = fs::is_regular_file(file, ec);
    if (exists) {
      // A link inside assets/ must not lead out of it either.
      fs::path canonAssets = fs::weakly_canonical(assets, ec);
      fs::path canonFile = fs::weakly_canonical(file, ec);
      // With assets in /game/assets, a link to /tmp/x.png gives "../../tmp/x.png", whose first
      // part shows that it leads outside.
      fs::path rel = canonFile.lexically_relative(canonAssets);
      exists = !ec && !rel.empty() && *rel.begin() != "..";
    }
    cached = assetSeen_.emplace(p, exists).first;
  }
  const bool exists = cached->second;
  const std::string& p = cached->first;
  auto bad = [&](const std::string& why) {
    fieldError(ctx, v.at, why);
    return false;
  };
  if (!exists) {
    // "assets/a.png" would be looked for at assets/assets/a.png.
    std::string hint =
        p.starts_with("assets/") ? " (paths are relative to assets/: drop \"assets/\")" : "";
    return bad(std::string(assetKindName(kind)) + " \"" + p + "\" not found under assets/" + hint);
  }
  out.kind = Plan::Kind::Asset;
  out.asset = kind;
  // Both forms are kept: the builder loads from the JSON value if the field has a loader, and
  // otherwise uses the text.
  out.source = &v;
  out.text = v.text;
  return true;
}

bool SceneChecker::checkCall(const json::Value& v, const Ctx& ctx, Plan& out) {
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
      // Noted rather than returned, so the rest of the call is checked too; the final return still
      // fails it.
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
  if (!paths_.resolveComponent(target->text, ctx.scope, out.node, out.component, kind, why)) {
    fieldError(ctx, target->at, why);
    return false;
  }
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
  // A null argument counts as none. The others become text, the form in which the builder hands
  // them over: true gives "true", 5 gives "5".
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
        // Writes the shortest text that reads back as the same number, so 0.1 stays "0.1" and 2.0
        // becomes "2"; 32 characters are enough.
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
  // A filled arg means argument is not null, so its position can be used here.
  if (op->arg == ArgKind::None && arg) {
    fieldError(ctx, argument->at, callName + " takes no argument");
    return false;
  }
  if (op->arg != ArgKind::None) {
    if (!arg) {
      fieldError(ctx, v.at, callName + " needs " + argKindName(op->arg) + " \"argument\"");
      return false;
    }
    // Only tests that the text can be read as the operation's kind of argument; the plan keeps the
    // text itself.
    if (!parseOperationArg(op->arg, *arg)) {
      fieldError(
          ctx, argument->at,
          callName + " needs " + argKindName(op->arg) + ", not " + json::describe(*argument));
      return false;
    }
  }
  out.kind = Plan::Kind::Call;
  out.text = op->name;
  if (arg) {
    // The third stored argument gets index 2. Arguments of calls that are dropped later stay in
    // the list, so indexes already given out remain right.
    out.argument = static_cast<int>(checked_.arguments.size());
    checked_.arguments.push_back(std::move(*arg));
  }
  return ok;
}

}  // namespace engine::draft
