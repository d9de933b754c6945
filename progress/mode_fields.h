#pragma once
// One field of a component for each animal mode, each registered under the wiring key that
// the mode's definition names. The component derives from `ModeFields` and holds a slot for
// every mode in the table, so a new mode brings its field with it, and there is no list of
// members that must follow the table's order.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "progress/animal_modes.h"

template <class T, class Owner, AnimalModeId Id>
struct ModeSlot {
  T value{};
};

template <class T, class Owner, class Ids = std::make_index_sequence<kAnimalModeCount>>
class ModeFields;

/// `Owner` is the deriving component: it keeps the slots of two components apart.
template <class T, class Owner, size_t... I>
class ModeFields<T, Owner, std::index_sequence<I...>>
    : public ModeSlot<T, Owner, static_cast<AnimalModeId>(I)>... {
 public:
  T& ofMode(AnimalModeId id) {
    T* slots[] = {&static_cast<ModeSlot<T, Owner, static_cast<AnimalModeId>(I)>&>(*this).value...};
    return *slots[static_cast<size_t>(id)];
  }
  const T& ofMode(AnimalModeId id) const { return const_cast<ModeFields&>(*this).ofMode(id); }

  /// Registers every mode's slot under the key `key` of the mode's definition, in the table's
  /// order.
  template <class Builder>
  static void declareModeFields(Builder& k, std::string_view AnimalMode::*key) {
    (k.field(std::string(kAnimalModes[I].*key),
             &ModeSlot<T, Owner, static_cast<AnimalModeId>(I)>::value),
     ...);
  }
};
