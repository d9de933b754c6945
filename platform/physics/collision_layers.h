#pragma once
// Collision layers: a collider belongs to one named layer and may let the colliders of other
// layers through. The truck, for example, is one solid block to traffic and obstacles, while
// an animal on foot meets only its cab, rails and tailgate and so can walk up into the bed.
//
// Layer names are the scene's own words; each new name takes the next free bit, in the order
// names are first met, so the same files give the same bits on every run. The empty name and
// "default" are the same layer, the one every collider is on unless its scene says otherwise.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// One bit for each layer a pair test can tell apart.
using LayerBits = uint16_t;

/// The most layers a game can name, "default" included.
inline constexpr int kMaxCollisionLayers = 16;

/// The bit of `name`, given a bit on first use; nullopt once every bit is taken.
std::optional<LayerBits> collisionLayerBit(std::string_view name);

/// What a collider's layer fields come to: the bit it is on and the bits it lets through.
struct LayerFilter {
  LayerBits layer = 1;
  LayerBits passes = 0;
  friend bool operator==(const LayerFilter&, const LayerFilter&) = default;
};

/// The filter of a collider on `layer` that lets `passLayers` through; a name that found no
/// free bit is written into `unknown` and left out.
LayerFilter layerFilterOf(std::string_view layer, const std::vector<std::string>& passLayers,
                          std::string& unknown);

/// Whether two colliders meet: neither lets the other's layer through.
inline bool layersMeet(const LayerFilter& a, const LayerFilter& b) {
  return (a.passes & b.layer) == 0 && (b.passes & a.layer) == 0;
}

}  // namespace engine
