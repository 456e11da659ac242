#pragma once

#include <stdlib.h>

#include <filesystem>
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
