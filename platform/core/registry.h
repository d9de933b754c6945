#pragma once
// The registry of component kinds: each kind's name, how to make one, its fields (the scene's
// wiring keys, letter for letter) and its public operations (for buttons, delayed calls and
// scenarios). Each component class registers itself with one declaration next to it:
//
//   RC_REGISTER_COMPONENT(TimeCounter, [](auto& k) {
//     k.field("Minutes", &TimeCounter::Minutes);
//     k.operation("StartTime", &TimeCounter::StartTime);
//   });

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/value_types.h"

namespace engine {

/// What a field holds: a value of a value type (value_types.h), or something the scene
/// checker resolves against the scene and its folder.
enum class ValueKind { Plain, Object, Component, Asset, Call };

/// A call of a registered operation on a wired component: what a button's listener or a
/// start-up binding holds. Scene data: {"target": "/Path#Kind", "operation": "_pause"}, with
/// "argument" for an operation that takes one.
struct Call {
  Ref<Component> target;
  std::string operation;
  std::optional<std::string> argument;
  /// Calls the operation; an empty target or a failed call is an error line, never a crash.
  void invoke(Log& log) const;
  friend bool operator==(const Call& a, const Call& b) {
    return a.target == b.target && a.operation == b.operation && a.argument == b.argument;
  }
};

/// What a field holds, known without an instance, so that scene data can be checked first.
struct FieldType {
  ValueKind kind = ValueKind::Plain;
  /// For plain values: their type.
  const ValueType* value = nullptr;
  bool array = false;
  /// For component references: whether a component is of the referenced kind.
  std::function<bool(const Component&)> accepts;
  /// For component references: the C++ type of the referenced kind.
  std::type_index componentType = typeid(void);
  AssetKind asset = AssetKind::AudioClip;

  /// "number", "array of object references", "reference to a Text component", ...
  std::string describe() const;
};

struct FieldValue;
using FieldArray = std::vector<FieldValue>;

struct AssetValue {
  AssetKind kind;
  std::string path;
  friend bool operator==(const AssetValue&, const AssetValue&) = default;
};

namespace detail {
template <class List>
struct FieldVariant;
template <class... Plain>
struct FieldVariant<TypeList<Plain...>> {
  using type = std::variant<std::monostate, Plain..., ObjectRef, Ref<Component>, AssetValue, Call,
                            FieldArray>;
};
}  // namespace detail

/// One field's value, as scene data gives it and as `print` shows it.
struct FieldValue {
  detail::FieldVariant<ValueTypes>::type value;
  /// Readable text: 5, true, "text", (1, 2, 3), /Path/To/Object, /Path#Kind, [a, b].
  std::string toText() const;
};

/// The value type of T, for field types and for reading values without a field.
template <HasValueTraits T>
const ValueType& valueTypeOf() {
  static constexpr ValueType type{
      &ValueTraits<T>::describe, &ValueTraits<T>::check, [](const json::Value& v, FieldValue& out) {
        if constexpr (NamedEnum<T>)
          out.value = EnumValue{static_cast<int32_t>(ValueTraits<T>::parse(v)), &enumType<T>()};
        else
          out.value = ValueTraits<T>::parse(v);
      }};
  return type;
}

struct FieldInfo {
  std::string key;
  FieldType type;
  std::function<void(Component&, const FieldValue&)> assign;
  std::function<FieldValue(const Component&)> read;
  /// For plain values, arrays of them and single assets: reads checked scene data straight
  /// into the field.
  std::function<void(Component&, const json::Value&)> load;
  /// Whether `member` is this field of `c` (true, `element` unset) or one of its elements
  /// (true, `element` set): lets a component name a field from the member alone.
  std::function<bool(const Component& c, FieldAddress member, std::optional<size_t>& element)>
      locate;
};

enum class ArgKind { None, Bool, Int, Float, String };
using OperationArg = std::variant<std::monostate, bool, int32_t, float, std::string>;

struct OperationInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const OperationArg&)> invoke;
};

/// Parses `text` as an argument of `kind`; nullopt when it is not one.
std::optional<OperationArg> parseOperationArg(ArgKind kind, std::string_view text);
const char* argKindName(ArgKind kind);

struct ComponentKind {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;
  /// The per-frame steps the class overrides; the frame passes over a component only in the
  /// steps it has. A class that is not registered takes part in all of them.
  struct Steps {
    bool fixed = true;
    bool frame = true;
    bool late = true;
  } steps;
  /// The physics reports the class overrides, as `Component::Report` bits; the physics world
  /// calls a component only for those. A class that is not registered hears every report.
  uint8_t reports = Component::kTriggerEnter | Component::kTriggerStay | Component::kTriggerExit |
                    Component::kCollisionEnter;

  const FieldInfo* field(std::string_view key) const;
  const OperationInfo* operation(std::string_view name) const;
  /// A default-made instance, for checks that need one (kind compatibility, defaults).
  const Component& prototype() const;

 private:
  mutable std::unique_ptr<Component> prototype_;
};

namespace detail {
template <class M>
struct FieldTraits;
template <class T>
struct IsVector;
template <class T>
struct IsAsset;

// &T::onFrame names Component's own empty handler unless T (or a base between) overrides it.
// An override that the class keeps private or protected can't be named from here: it is one.
using StepFn = void (Component::*)();
using TriggerFn = void (Component::*)(Collider&);
using CollisionFn = void (Component::*)(const Collision&);
#define RC_DETAIL_OVERRIDES(check, handler, BaseFn)          \
  template <class T>                                         \
  constexpr bool check() {                                   \
    if constexpr (requires { &T::handler; })                 \
      return !std::is_same_v<decltype(&T::handler), BaseFn>; \
    else                                                     \
      return true;                                           \
  }
RC_DETAIL_OVERRIDES(overridesFixedStep, onFixedStep, StepFn)
RC_DETAIL_OVERRIDES(overridesFrame, onFrame, StepFn)
RC_DETAIL_OVERRIDES(overridesLateFrame, onLateFrame, StepFn)
RC_DETAIL_OVERRIDES(overridesTriggerEnter, onTriggerEnter, TriggerFn)
RC_DETAIL_OVERRIDES(overridesTriggerStay, onTriggerStay, TriggerFn)
RC_DETAIL_OVERRIDES(overridesTriggerExit, onTriggerExit, TriggerFn)
RC_DETAIL_OVERRIDES(overridesCollisionEnter, onCollisionEnter, CollisionFn)
#undef RC_DETAIL_OVERRIDES
}  // namespace detail

template <class T>
class KindBuilder {
 public:
  explicit KindBuilder(ComponentKind& kind) : kind_(kind) {}

  template <class C, class M>
  requires std::is_base_of_v<C, T> KindBuilder& field(std::string key, M C::*member) {
    using Traits = detail::FieldTraits<M>;
    FieldInfo info;
    info.key = std::move(key);
    info.type = Traits::type();
    info.assign = [member](Component& c, const FieldValue& v) {
      Traits::assign(static_cast<T&>(c).*member, v);
    };
    info.read = [member](const Component& c) {
      return Traits::read(static_cast<const T&>(c).*member);
    };
    if constexpr (Traits::kPlain || detail::IsAsset<M>::value) {
      info.load = [member](Component& c, const json::Value& v) {
        Traits::load(static_cast<T&>(c).*member, v);
      };
    }
    info.locate = [member](const Component& c, FieldAddress at, std::optional<size_t>& element) {
      const M& value = static_cast<const T&>(c).*member;
      if (FieldAddress(&value) == at) return true;
      if constexpr (detail::IsVector<M>::value) {
        for (size_t i = 0; i < value.size(); ++i) {
          if (FieldAddress(&value[i]) == at) {
            element = i;
            return true;
          }
        }
      }
      return false;
    };
    kind_.fields.push_back(std::move(info));
    return *this;
  }

  template <class C>
  requires std::is_base_of_v<C, T> KindBuilder& operation(std::string name, void (C::*fn)()) {
    kind_.operations.push_back(
        {std::move(name), ArgKind::None,
         [fn](Component& c, const OperationArg&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }

  template <class C, class A>
  requires std::is_base_of_v<C, T> KindBuilder& operation(std::string name, void (C::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    ArgKind kind;
    if constexpr (std::is_same_v<Arg, bool>)
      kind = ArgKind::Bool;
    else if constexpr (std::is_same_v<Arg, int32_t>)
      kind = ArgKind::Int;
    else if constexpr (std::is_same_v<Arg, float>)
      kind = ArgKind::Float;
    else {
      static_assert(std::is_same_v<Arg, std::string>,
                    "operation argument must be bool, int, float or string");
      kind = ArgKind::String;
    }
    kind_.operations.push_back({std::move(name), kind, [fn](Component& c, const OperationArg& a) {
                                  if (auto* v = std::get_if<Arg>(&a)) (static_cast<T&>(c).*fn)(*v);
                                }});
    return *this;
  }

 private:
  ComponentKind& kind_;
};

class Registry {
 public:
  /// The registry that component declarations fill at start-up.
  static Registry& global();

  template <class T, class Declare>
  bool add(std::string name, Declare declare) {
    static_assert(std::is_base_of_v<Component, T>, "only components can be registered");
    static_assert(std::is_default_constructible_v<T>,
                  "a component kind needs a default constructor");
    auto kind = std::make_unique<ComponentKind>();
    kind->name = std::move(name);
    kind->type = typeid(T);
    kind->create = [] { return std::make_unique<T>(); };
    kind->steps = {.fixed = detail::overridesFixedStep<T>(),
                   .frame = detail::overridesFrame<T>(),
                   .late = detail::overridesLateFrame<T>()};
    kind->reports = static_cast<uint8_t>(
        (detail::overridesTriggerEnter<T>() ? Component::kTriggerEnter : 0) |
        (detail::overridesTriggerStay<T>() ? Component::kTriggerStay : 0) |
        (detail::overridesTriggerExit<T>() ? Component::kTriggerExit : 0) |
        (detail::overridesCollisionEnter<T>() ? Component::kCollisionEnter : 0));
    KindBuilder<T> builder(*kind);
    declare(builder);
    return addKind(std::move(kind));
  }

  const ComponentKind* find(std::string_view name) const;
  const ComponentKind* findByType(std::type_index type) const;
  /// The kind of a component's dynamic type, or nullptr for an unregistered class.
  const ComponentKind* kindOf(const Component& component) const;
  /// Every kind, sorted by name.
  std::vector<const ComponentKind*> kinds() const;

  /// Calls an operation by name. `arg` is the text of the argument, if any. Returns an
  /// error message, or "" on success.
  std::string call(Component& component, std::string_view operation,
                   std::optional<std::string_view> arg = std::nullopt) const;

 private:
  bool addKind(std::unique_ptr<ComponentKind> kind);
  std::map<std::string, std::unique_ptr<ComponentKind>, std::less<>> byName_;
  std::map<std::type_index, const ComponentKind*> byType_;
};

#define RC_REGISTER_COMPONENT(Type, ...)                         \
  [[maybe_unused]] static const bool rc_registered_kind_##Type = \
      ::engine::Registry::global().add<Type>(#Type, __VA_ARGS__)

namespace detail {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsAsset : std::false_type {};
template <AssetKind K>
struct IsAsset<AssetHandle<K>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
  using Element = T;
};

template <class M>
struct FieldTraits {
  /// A value of a value type, or an array of them: read from scene data without the
  /// checker's help.
  static constexpr bool kPlain = [] {
    if constexpr (IsVector<M>::value)
      return HasValueTraits<typename IsVector<M>::Element>;
    else
      return HasValueTraits<M>;
  }();

  static FieldType type() {
    FieldType t;
    if constexpr (HasValueTraits<M>) {
      t.kind = ValueKind::Plain;
      t.value = &valueTypeOf<M>();
    } else if constexpr (std::is_same_v<M, ObjectRef>) {
      t.kind = ValueKind::Object;
    } else if constexpr (std::is_same_v<M, Call>) {
      t.kind = ValueKind::Call;
    } else if constexpr (IsRef<M>::value) {
      using Target = typename IsRef<M>::Target;
      static_assert(std::is_base_of_v<Component, Target>,
                    "Ref<T> fields name components or GameObject");
      t.kind = ValueKind::Component;
      t.componentType = typeid(Target);
      t.accepts = [](const Component& c) {
        // A Ref<Component> field takes any kind (and the cast would be a no-op GCC warns of).
        if constexpr (std::is_same_v<Target, Component>)
          return true;
        else
          return dynamic_cast<const Target*>(&c) != nullptr;
      };
    } else if constexpr (IsAsset<M>::value) {
      t.kind = ValueKind::Asset;
      t.asset = M::kKind;
    } else if constexpr (IsVector<M>::value) {
      using Element = typename IsVector<M>::Element;
      static_assert(!IsVector<Element>::value, "arrays of arrays are not a field type");
      t = FieldTraits<Element>::type();
      t.array = true;
    } else {
      static_assert(sizeof(M) == 0,
                    "unsupported field type: give it a ValueTraits entry (value_types.h), or "
                    "EnumNames for an enum");
    }
    return t;
  }

  /// A fresh element of an array field.
  static M fresh() {
    if constexpr (HasValueTraits<M>)
      return ValueTraits<M>::defaultValue();
    else
      return M{};
  }

  static void assign(M& target, const FieldValue& v) {
    if constexpr (IsVector<M>::value) {
      using Element = typename IsVector<M>::Element;
      if (auto* arr = std::get_if<FieldArray>(&v.value)) {
        target.clear();
        for (const FieldValue& e : *arr) {
          Element item = FieldTraits<Element>::fresh();
          FieldTraits<Element>::assign(item, e);
          target.push_back(std::move(item));
        }
      }
    } else if constexpr (NamedEnum<M>) {
      if (auto* e = std::get_if<EnumValue>(&v.value); e && e->type == &enumType<M>())
        target = static_cast<M>(e->value);
    } else if constexpr (std::is_same_v<M, float>) {
      // Code may hand a whole number where a real one is meant.
      if (auto* f = std::get_if<float>(&v.value))
        target = *f;
      else if (auto* i = std::get_if<int32_t>(&v.value))
        target = static_cast<float>(*i);
    } else if constexpr (HasValueTraits<M>) {
      if (auto* x = std::get_if<M>(&v.value)) target = *x;
    } else if constexpr (std::is_same_v<M, ObjectRef>) {
      if (auto* r = std::get_if<ObjectRef>(&v.value))
        target = *r;
      else
        target.reset();
    } else if constexpr (IsRef<M>::value) {
      using Target = typename IsRef<M>::Target;
      if (auto* r = std::get_if<Ref<Component>>(&v.value)) {
        target.reset(dynamic_cast<Target*>(r->get()));
      } else {
        target.reset();
      }
    } else if constexpr (IsAsset<M>::value) {
      if (auto* a = std::get_if<AssetValue>(&v.value))
        target.path = a->path;
      else
        target.path.clear();
    } else {
      if (auto* x = std::get_if<M>(&v.value)) target = *x;
    }
  }

  static FieldValue read(const M& source) {
    FieldValue v;
    if constexpr (IsVector<M>::value) {
      using Element = typename IsVector<M>::Element;
      FieldArray arr;
      for (const Element& e : source)
        arr.push_back(FieldTraits<Element>::read(e));
      v.value = std::move(arr);
    } else if constexpr (NamedEnum<M>) {
      v.value = EnumValue{static_cast<int32_t>(source), &enumType<M>()};
    } else if constexpr (IsRef<M>::value && !std::is_same_v<M, ObjectRef>) {
      v.value = Ref<Component>(source.get());
    } else if constexpr (IsAsset<M>::value) {
      v.value = AssetValue{M::kKind, source.path};
    } else {
      v.value = source;
    }
    return v;
  }

  /// Scene data that the checker passed, into the field (kPlain fields and single assets).
  static void load(M& target, const json::Value& v) {
    if constexpr (IsAsset<M>::value) {
      // The path as the file gives it, without a FieldValue made and copied on the way.
      target.path.assign(v.text);
    } else if constexpr (IsVector<M>::value) {
      using Element = typename IsVector<M>::Element;
      target.clear();
      target.reserve(v.items.size());
      for (const json::Value& e : v.items)
        target.push_back(ValueTraits<Element>::parse(e));
    } else {
      target = ValueTraits<M>::parse(v);
    }
  }
};

}  // namespace detail
}  // namespace engine
