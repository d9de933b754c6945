/*
 * Keeps the component kinds and runs their operations by name, with arguments given as text.
 * Registration fills two maps, by name and by C++ type; a call goes from the component's type to
 * its kind, then to the operation, and parses the argument before invoking it. Failures come back
 * as messages, which Call::invoke writes to the log. The rest turns field types and values into
 * readable text.
 */
#include "platform/core/registry.h"

#include <cassert>
#include <charconv>
#include <cstdio>

namespace engine {

const char* assetKindName(AssetKind kind) {
  switch (kind) {
    case AssetKind::AudioClip:
      return "audio clip";
    case AssetKind::Material:
      return "material";
    case AssetKind::Mesh:
      return "mesh";
  }
  return "asset";
}

std::string FieldType::describe() const {
  std::string base;
  switch (kind) {
    case ValueKind::Plain:
      // A plain type without its ValueType set still gets a word, so describing it needs no check
      // by the caller.
      base = value ? value->describe() : std::string("value");
      break;
    case ValueKind::Object:
      base = "object reference";
      break;
    case ValueKind::Component: {
      const ComponentKind* k = Registry::global().findByType(componentType);
      base =
          std::string("reference to a ") + (k ? k->name : std::string("component")) + " component";
      break;
    }
    case ValueKind::Asset:
      base = std::string(assetKindName(asset)) + " asset";
      break;
    case ValueKind::Call:
      base = "operation call";
      break;
  }
  return array ? "array of " + base : base;
}

namespace {

// Visitor with an overload for each alternative a FieldValue can hold; the template covers the
// plain value types. An array calls toText on its elements, which comes back here for each of
// them.
struct TextOf {
  std::string operator()(std::monostate) const { return "none"; }
  template <HasValueTraits T>
  std::string operator()(const T& v) const {
    return ValueTraits<T>::print(v);
  }
  std::string operator()(const EnumValue& e) const { return e.text(); }
  std::string operator()(const ObjectRef& r) const {
    if (GameObject* o = r.get()) return o->path();
    // A reference that once had a target is told apart from one that was never set.
    return r.wasSet() ? "none (destroyed)" : "none";
  }
  std::string operator()(const Ref<Component>& r) const {
    if (Component* c = r.get()) return c->gameObject().path() + "#" + c->kindName();
    return r.wasSet() ? "none (destroyed)" : "none";
  }
  std::string operator()(const AssetValue& a) const { return a.path.empty() ? "none" : a.path; }
  // Prints the target as a component reference, then the operation: /Door#Lock.open(5). A missing
  // argument and an empty one both print as ().
  std::string operator()(const Call& c) const {
    std::string target = (*this)(c.target);
    return target + "." + c.operation + "(" + (c.argument ? *c.argument : std::string()) + ")";
  }
  std::string operator()(const FieldArray& arr) const {
    std::string out = "[";
    for (size_t i = 0; i < arr.size(); ++i)
      out += (i ? ", " : "") + arr[i].toText();
    return out + "]";
  }
};

}  // namespace

std::string FieldValue::toText() const {
  return std::visit(TextOf{}, value);
}

void Call::invoke(Log& log) const {
  Component* c = target.get();
  if (!c) {
    log.error("call of \"" + operation +
              "\": " + (target.wasSet() ? "its target was destroyed" : "no target is wired"));
    return;
  }
  // The returned text is empty on success; anything else is the message to log.
  std::string failure = Registry::global().call(*c, operation, argument);
  if (!failure.empty()) log.error(failure);
}

const char* argKindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::None:
      return "no argument";
    case ArgKind::Bool:
      return "a boolean";
    case ArgKind::Int:
      return "an integer";
    case ArgKind::Float:
      return "a number";
    case ArgKind::String:
      return "a text";
  }
  return "?";
}

// The alternative placed in the result has to match the kind, because the invoker made by
// KindBuilder does nothing when it finds another type in the variant.
std::optional<OperationArg> parseOperationArg(ArgKind kind, std::string_view text) {
  switch (kind) {
    case ArgKind::None:
      return OperationArg{};
    case ArgKind::String:
      return OperationArg{std::string(text)};
    case ArgKind::Bool:
      if (text == "true") return OperationArg{true};
      if (text == "false") return OperationArg{false};
      return std::nullopt;
    case ArgKind::Int: {
      int32_t v = 0;
      auto res = std::from_chars(text.data(), text.data() + text.size(), v);
      // The whole text must be the number: "12a" stops at the a and is refused, as is "5.5" for an
      // integer. Empty text and 3000000000, too big for 32 bits, fail through ec.
      if (res.ec != std::errc{} || res.ptr != text.data() + text.size()) return std::nullopt;
      return OperationArg{v};
    }
    case ArgKind::Float: {
      float v = 0;
      auto res = std::from_chars(text.data(), text.data() + text.size(), v);
      if (res.ec != std::errc{} || res.ptr != text.data() + text.size()) return std::nullopt;
      return OperationArg{v};
    }
  }
  return std::nullopt;
}

const FieldInfo* ComponentKind::field(std::string_view key) const {
  // The result points into the vector, so it holds only while no field is added to the kind.
  for (const FieldInfo& f : fields)
    if (f.key == key) return &f;
  return nullptr;
}

const OperationInfo* ComponentKind::operation(std::string_view opName) const {
  for (const OperationInfo& o : operations)
    if (o.name == opName) return &o;
  return nullptr;
}

const Component& ComponentKind::prototype() const {
  // Made on first request and kept, so a kind whose prototype nobody asks for never creates one.
  if (!prototype_) prototype_ = create();
  return *prototype_;
}

Registry& Registry::global() {
  // Built on first use, so registrations that run during static initialization find it ready
  // whatever order their source files are initialized in.
  static Registry registry;
  return registry;
}

bool Registry::addKind(std::unique_ptr<ComponentKind> kind) {
  assert(!byName_.contains(kind->name) && "component kind registered twice");
  // byName_ owns the kind and byType_ only points to it. Moving the unique_ptr below leaves the
  // object at its address, so this pointer stays valid.
  byType_[kind->type] = kind.get();
  std::string name = kind->name;
  byName_.emplace(std::move(name), std::move(kind));
  return true;
}

const ComponentKind* Registry::find(std::string_view name) const {
  // The map's std::less<> lets a string_view be looked up without making a string.
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const ComponentKind* Registry::findByType(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

const ComponentKind* Registry::kindOf(const Component& component) const {
  // Matches the exact dynamic type: an unregistered class derived from a registered one is not
  // found under its base.
  return findByType(typeid(component));
}

std::vector<const ComponentKind*> Registry::kinds() const {
  // The map iterates in key order, which gives the sorting by name.
  std::vector<const ComponentKind*> out;
  for (auto& [name, kind] : byName_)
    out.push_back(kind.get());
  return out;
}

std::string Registry::call(Component& component, std::string_view operation,
                           std::optional<std::string_view> arg) const {
  const ComponentKind* kind = kindOf(component);
  std::string where =
      component.hasOwner() ? component.gameObject().path() : std::string("(no object)");
  if (!kind) return "the component on " + where + " is of no registered kind";
  const OperationInfo* op = kind->operation(operation);
  if (!op)
    return kind->name + " on " + where + " has no operation \"" + std::string(operation) + "\"";
  if (op->arg == ArgKind::None) {
    if (arg) return kind->name + "." + op->name + " takes no argument";
    // An empty result says that the operation was invoked; what it did is not reported.
    op->invoke(component, OperationArg{});
    return "";
  }
  if (!arg) return kind->name + "." + op->name + " needs " + argKindName(op->arg);
  std::optional<OperationArg> parsed = parseOperationArg(op->arg, *arg);
  if (!parsed)
    return kind->name + "." + op->name + " needs " + argKindName(op->arg) + ", not \"" +
           std::string(*arg) + "\"";
  op->invoke(component, *parsed);
  return "";
}

}  // namespace engine
