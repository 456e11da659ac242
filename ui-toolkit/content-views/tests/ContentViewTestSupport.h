#pragma once

#include <memory>

#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gfx/GraphicsContextStack.h"
#include "platform/gfx/Image.h"
#include "platform/text/FakeTextEngine.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

namespace contentviewtest {

// A fresh main screen of the profile, an application, the fake text engine and a manual clock.
class UiFixture {
 public:
  explicit UiFixture(platform::PlatformProfile profile = platform::PlatformProfile::phone()) {
    platform::Screen::setMain(std::make_shared<platform::Screen>(profile));
    platform::Application::setShared(std::make_shared<platform::Application>(lifecycle));
  }
  ~UiFixture() {
    platform::Application::setShared(nullptr);
    platform::Screen::setMain(nullptr);
  }
  UiFixture(const UiFixture&) = delete;
  UiFixture& operator=(const UiFixture&) = delete;

  platform::ScopedManualClock clock;
  platform::ScopedTextEngine textEngine{std::make_shared<platform::FakeTextEngine>()};
  platform::NotificationCenter center;
  platform::ApplicationLifecycle lifecycle{center};
};

// A blank image of that size in points.
inline std::shared_ptr<const platform::Image> blankImage(platform::Size size) {
  platform::GraphicsContextStack::beginImageContext(size, false, 1);
  auto image = platform::GraphicsContextStack::imageFromCurrentImageContext();
  platform::GraphicsContextStack::endImageContext();
  return image;
}

}  // namespace contentviewtest
