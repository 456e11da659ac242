#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/text/FakeTextEngine.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace veltest {

// A fresh main screen of the profile, an application, the fake text engine, a manual clock and
// one key window.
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

inline platform::PlatformProfile phoneWithScale(float scale) {
  auto profile = platform::PlatformProfile::phone();
  profile.scale = scale;
  return profile;
}

// A directory that is removed with everything in it when the object goes.
class ScopedDirectory {
 public:
  ScopedDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vel-test-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScopedDirectory() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  ScopedDirectory(const ScopedDirectory&) = delete;
  ScopedDirectory& operator=(const ScopedDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace veltest
