/*
 * Clamps the slider's value; the registered field writes the member directly, so onCreate passes
 * it through setValue afterwards.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Slider::setValue(float v) {
  // NaN is tested first because it compares false with both bounds, so std::clamp would not catch
  // it.
  value_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

void Slider::declare(KindBuilder<Slider>& k) {
  k.field("value", &Slider::value_);
}

RC_REGISTER_COMPONENT(Slider, &Slider::declare);

}  // namespace engine
