#pragma once
// A horizontal bar with a handle; its value runs from 0 (empty) to 1 (full).

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace engine {

class Slider : public Component {
 public:
  /// 0 to 1.
  float value() const { return value_; }
  /// Stores `v` clamped to 0..1 (NaN reads as 0).
  void setValue(float v);

  void onCreate() override { setValue(value_); }  // scene data may hold any number

  static void declare(KindBuilder<Slider>& k);

 private:
  float value_ = 0;
};

}  // namespace engine
