#pragma once
// The ad kit's scene component. Here it only opens the two store pages held by the ad
// mediation service; screens bind their rate-us and more-apps buttons to it.
//
// The first instance created registers itself; a second one created while the first is
// still alive destroys its own scene object. A registered instance whose object has been
// destroyed (another scene loaded) counts as none.

#include "platform/core/component.h"
#include "platform/core/handle.h"

class TolvaneAds : public engine::Component {
 public:
  /// The registered instance, searching the running scene's active objects when none is
  /// registered; nullptr when there is none.
  static TolvaneAds* Instance();

  /// Opens the ad mediation service's rate-us address; a failure is an error line.
  void RateUs();
  /// Opens the ad mediation service's more-apps address; a failure is an error line.
  void MoreApps();

  void onCreate() override;

 private:
  static engine::Ref<TolvaneAds> _instance;
};
