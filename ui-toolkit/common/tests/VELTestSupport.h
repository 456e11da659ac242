#pragma once

#include <memory>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/PlatformProfile.h"
#include "platform/ui/Screen.h"
#include "tests/fixtures/UiTestEnvironment.h"

namespace veltest {

// A fresh main screen of the profile, an application, the fake text engine, a manual clock and
// one key window.
using UiFixture = kbtest::UiWindowTestEnvironment;

inline platform::PlatformProfile phoneWithScale(float scale) {
  auto profile = platform::PlatformProfile::phone();
  profile.scale = scale;
  return profile;
}

}  // namespace veltest
