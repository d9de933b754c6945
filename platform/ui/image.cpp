/*
 * Limits the fill amount to its range and registers the scene fields, the private one through a
 * static member.
 */
#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Image::setFillAmount(float amount) {
  // std::clamp would let NaN through.
  fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

void Image::declare(KindBuilder<Image>& k) {
  k.field("color", &Image::color);
  k.field("fillAmount", &Image::fillAmount_);
}

RC_REGISTER_COMPONENT(Image, &Image::declare);

}  // namespace engine
