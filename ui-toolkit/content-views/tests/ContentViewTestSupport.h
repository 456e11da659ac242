#pragma once

#include <memory>

#include "platform/core/RunLoop.h"
#include "platform/gfx/GraphicsContextStack.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "tests/fixtures/UiTestEnvironment.h"

namespace contentviewtest {

// A fresh main screen of the profile, an application, the fake text engine and a manual clock.
using UiFixture = kbtest::UiTestEnvironment;

// A blank image of that size in points.
inline std::shared_ptr<const platform::Image> blankImage(platform::Size size) {
  platform::GraphicsContextStack::beginImageContext(size, false, 1);
  auto image = platform::GraphicsContextStack::imageFromCurrentImageContext();
  platform::GraphicsContextStack::endImageContext();
  return image;
}

}  // namespace contentviewtest
