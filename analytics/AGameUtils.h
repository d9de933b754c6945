#pragma once
// The kit's settings holder: texts fixed on first use, and store links built from them.

#include <string>

class AGameUtils {
 public:
  /// The application's package identifier as the platform reports it ("" when none), read
  /// once, on first use.
  static const std::string& PACKAGE_NAME();
  /// The publisher name the more-apps link searches for.
  static const std::string& MORE_APPS_DN();

  /// Opens "market://details?id=" + PACKAGE_NAME.
  static void rateUsLink();
  /// Opens "market://search?q=pub:" + MORE_APPS_DN.
  static void moreAppsLink();
};
