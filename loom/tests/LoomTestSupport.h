#pragma once

#include <memory>

#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/text/FakeTextEngine.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace loomtest {

// A fresh main screen of the profile, an application posting on its own centre, a manual
// clock and one key window.
class UiFixture {
 public:
  explicit UiFixture(platform::PlatformProfile profile = platform::PlatformProfile::phone()) {
    platform::Screen::setMain(std::make_shared<platform::Screen>(profile));
    platform::Application::setShared(std::make_shared<platform::Application>(lifecycle));
    window = platform::Window::make();
    window->makeKeyAndVisible();
  }
  ~UiFixture() {
    window.reset();
    platform::Application::setShared(nullptr);
    platform::Screen::setMain(nullptr);
  }
  UiFixture(const UiFixture&) = delete;
  UiFixture& operator=(const UiFixture&) = delete;

  void run(double seconds) { platform::RunLoop::main().runFor(seconds); }

  platform::ScopedManualClock clock;
  platform::ScopedTextEngine textEngine{std::make_shared<platform::FakeTextEngine>()};
  platform::NotificationCenter center;
  platform::ApplicationLifecycle lifecycle{center};
  std::shared_ptr<platform::Window> window;
};

}  // namespace loomtest
