/*
 * Hands out collision bits from one process-wide table that only grows, so a name keeps its bit
 * once it has one, and merely asking for a collider's filter can use up free bits.
 */
#include "platform/physics/collision_layers.h"

#include <array>

namespace engine {

namespace {

std::string_view canonical(std::string_view name) {
  return name.empty() ? std::string_view("default") : name;
}

struct LayerNames {
  std::array<std::string, kMaxCollisionLayers> names{"default"};
  int used = 1;
};

LayerNames& layerNames() {
  static LayerNames table;
  return table;
}

}  // namespace

std::optional<LayerBits> collisionLayerBit(std::string_view name) {
  name = canonical(name);
  LayerNames& table = layerNames();
  for (int i = 0; i < table.used; ++i)
    if (table.names[static_cast<size_t>(i)] == name) return static_cast<LayerBits>(1u << i);
  if (table.used == kMaxCollisionLayers) return std::nullopt;
  table.names[static_cast<size_t>(table.used)] = std::string(name);
  // The shift uses the old count: with only "default" stored, a new name goes to index 1 and gets
  // bit 2.
  return static_cast<LayerBits>(1u << table.used++);
}

LayerFilter layerFilterOf(std::string_view layer, const std::vector<std::string>& passLayers,
                          std::string& unknown) {
  LayerFilter filter;
  unknown.clear();
  // When this finds no bit, the filter keeps its initial layer bit 1, which is that of "default".
  if (std::optional<LayerBits> bit = collisionLayerBit(layer))
    filter.layer = *bit;
  else
    unknown = std::string(layer);
  // Only the first name without a bit is reported, the collider's own layer before these.
  for (const std::string& name : passLayers) {
    if (std::optional<LayerBits> bit = collisionLayerBit(name))
      filter.passes |= *bit;
    else if (unknown.empty())
      unknown = name;
  }
  return filter;
}

}  // namespace engine
