/*
 * Puts a chosen coat material on the horse renderers and remembers the pick in the settings store.
 * Each button operation passes its fixed number to chooseCoat, which lets the stored horse level
 * select both the renderer list and the settings key before calling dress. onStart works in the
 * other direction: it reads both keys and calls dress without writing anything.
 */
#include "missions/materialschangeshorse.h"

#include <string>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/settings.h"
#include "platform/engine/engine.h"
#include "platform/render/mesh_renderer.h"
#include "progress/animal_modes.h"

namespace {
constexpr std::string_view kLevel1Coat = "horse1cl";
constexpr std::string_view kLevel2Coat = "horse1cl2";
constexpr int32_t kCoats = 5;
// Renderers 0 and 1 of a horse carry its coat (body and mane).
constexpr size_t kDressedRenderers = 2;
}  // namespace

// The index is not checked, so coat must be 1 to 5; coat 1 reads slot 0. The buttons pass
// constants in that range and onStart passes its loop counter.
const std::vector<engine::Material>& materialschangeshorse::coatList(int32_t coat) const {
  const std::vector<engine::Material>* coats[] = {&_materialh1, &_materialh2, &_materialh3,
                                                  &_materialh4, &_materialh5};
  return *coats[coat - 1];
}

// An empty material list leaves the horse as it was. The field text is used only in error lines.
void materialschangeshorse::dress(const std::vector<engine::Ref<engine::MeshRenderer>>& horse,
                                  std::string_view field, int32_t coat) {
  const std::vector<engine::Material>& materials = coatList(coat);
  auto where = [&] { return kindName() + " on " + gameObject().path() + ": "; };
  if (materials.empty()) {
    engine().log().error(where() + "coat " + std::to_string(coat) + " has no material");
    return;
  }
  // Each slot is handled separately: with a single wired renderer, slot 0 is dressed and slot 1 is
  // logged.
  for (size_t i = 0; i < kDressedRenderers; ++i) {
    engine::MeshRenderer* renderer = i < horse.size() ? horse[i].get() : nullptr;
    if (!renderer) {
      engine().log().error(where() + std::string(field) + " has no renderer " + std::to_string(i) +
                           " to dress");
      continue;
    }
    renderer->material = materials.front();
  }
}

// Any level other than 1 or 2 changes no horse and stores nothing.
void materialschangeshorse::chooseCoat(int32_t coat) {
  engine::SettingsStore& settings = engine().settings();
  const int32_t level = settings.getInt(animalMode(AnimalModeId::Horse).levelKey);
  if (level == 2) {
    dress(_horse2, "_horse2", coat);
    settings.setInt(kLevel2Coat, coat);
  } else if (level == 1) {
    dress(_horse, "_horse", coat);
    settings.setInt(kLevel1Coat, coat);
  }
}

void materialschangeshorse::onStart() {
  engine::SettingsStore& settings = engine().settings();
  // Comparing against 1 to 5 doubles as the range check: a stored 0 or 7 matches no pass, so it
  // never reaches coatList as an index.
  for (int32_t coat = 1; coat <= kCoats; ++coat) {
    if (settings.getInt(kLevel1Coat) == coat) dress(_horse, "_horse", coat);
    if (settings.getInt(kLevel2Coat) == coat) dress(_horse2, "_horse2", coat);
  }
}

RC_REGISTER_COMPONENT(materialschangeshorse, [](auto& k) {
  k.field("_materialh1", &materialschangeshorse::_materialh1);
  k.field("_materialh2", &materialschangeshorse::_materialh2);
  k.field("_materialh3", &materialschangeshorse::_materialh3);
  k.field("_materialh4", &materialschangeshorse::_materialh4);
  k.field("_materialh5", &materialschangeshorse::_materialh5);
  k.field("_horse", &materialschangeshorse::_horse);
  k.field("_horse2", &materialschangeshorse::_horse2);
  k.operation("firstmaterial", &materialschangeshorse::firstmaterial);
  k.operation("secondmaterial", &materialschangeshorse::secondmaterial);
  k.operation("thirdmaterial", &materialschangeshorse::thirdmaterial);
  k.operation("fourmaterial", &materialschangeshorse::fourmaterial);
  k.operation("fivematerial", &materialschangeshorse::fivematerial);
});
