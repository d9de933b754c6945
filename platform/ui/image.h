#pragma once
// A picture on a canvas; a filled image shows only the `fillAmount` part of it (progress bars,
// cooldown rings).

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace engine {

class Image : public Component {
 public:
  /// Tint, opaque white (none) by default.
  Color color{};

  /// 0 (nothing shown) to 1 (the whole image).
  float fillAmount() const { return fillAmount_; }
  /// Stores `amount` clamped to 0..1 (NaN reads as 0).
  void setFillAmount(float amount);

  void onCreate() override { setFillAmount(fillAmount_); }  // scene data may hold any number

  static void declare(KindBuilder<Image>& k);

 private:
  float fillAmount_ = 1;
};

}  // namespace engine
