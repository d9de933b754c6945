#pragma once
// References to files under assets/ (audio clips, materials, meshes). A handle holds the
// path relative to assets/; the systems that use an asset (audio, rendering) load it.

#include <string>

namespace engine {

enum class AssetKind { AudioClip, Material, Mesh };

const char* assetKindName(AssetKind kind);

template <AssetKind K>
struct AssetHandle {
  static constexpr AssetKind kKind = K;
  /// Path relative to assets/, "" when none is set.
  std::string path;
  bool empty() const { return path.empty(); }
  explicit operator bool() const { return !path.empty(); }
  friend bool operator==(const AssetHandle&, const AssetHandle&) = default;
};

using AudioClip = AssetHandle<AssetKind::AudioClip>;
using Material = AssetHandle<AssetKind::Material>;
using Mesh = AssetHandle<AssetKind::Mesh>;

}  // namespace engine
