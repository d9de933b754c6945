#pragma once
// The horse coats of horse levels 1 and 2: five coat buttons dress the horse of the level
// being played and store the choice ("horse1cl" for level 1, "horse1cl2" for level 2); at
// start the stored coats are put back on both horses.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace engine {
class MeshRenderer;
}

class materialschangeshorse : public engine::Component {
 public:
  /// Coats 1 to 5. A renderer draws with one material, so a coat dresses it with its first.
  std::vector<engine::Material> _materialh1;
  std::vector<engine::Material> _materialh2;
  std::vector<engine::Material> _materialh3;
  std::vector<engine::Material> _materialh4;
  std::vector<engine::Material> _materialh5;
  /// The renderers of the level-1 and level-2 horses; the first two of each are dressed.
  std::vector<engine::Ref<engine::MeshRenderer>> _horse;
  std::vector<engine::Ref<engine::MeshRenderer>> _horse2;

  void onStart() override;

  void firstmaterial() { chooseCoat(1); }
  void secondmaterial() { chooseCoat(2); }
  void thirdmaterial() { chooseCoat(3); }
  void fourmaterial() { chooseCoat(4); }
  void fivematerial() { chooseCoat(5); }

 private:
  void chooseCoat(int32_t coat);
  const std::vector<engine::Material>& coatList(int32_t coat) const;
  void dress(const std::vector<engine::Ref<engine::MeshRenderer>>& horse, std::string_view field,
             int32_t coat);
};
