#pragma once

#include <memory>

#include "platform/core/RunLoop.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "tests/fixtures/UiTestEnvironment.h"

namespace loomtest {

// A fresh main screen of the profile, an application, the fake text engine, a manual clock and
// one key window.
using UiFixture = kbtest::UiWindowTestEnvironment;

// A blank bitmap image of that size in points.
inline std::shared_ptr<const platform::Image> makeImage(platform::Size size, float scale = 1) {
  return platform::GraphicsContext::createBitmap(size, false, scale)->makeImage();
}

}  // namespace loomtest
