#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "App/Classes/App/AppUser.h"
#include "idle-screen/UI/HalcrestAppServices.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "tests/fixtures/FakeUrlLauncher.h"

namespace hometest {

// The app around the idle-screen screens: a user the test signs in and out, and records of the
// app states, analytics events and opened URLs.
class FakeAppServices : public HalcrestAppServices {
 public:
  explicit FakeAppServices(platform::NotificationCenter& center) : center_(center) {
    launcher->setHandledSchemes({"https", "http", "vphotos", "veltraapp", "kestrelbox"});
  }

  std::int32_t signInState() const override {
    return userID ? AppUser::kSignedIn : AppUser::kSignedOut;
  }
  std::optional<std::string> signedInUserID() const override { return userID; }
  void signIn() override { ++signInRequests; }
  const void* signInStateSender() const override { return nullptr; }
  void transitionToAppState(std::int32_t state) override { appStates.push_back(state); }
  void logAnalyticsEvent(std::int32_t type, std::optional<std::int64_t> value) override {
    events.emplace_back(type, value);
  }
  platform::NotificationCenter& notificationCenter() override { return center_; }
  std::shared_ptr<VSHOpenInAppController> makeOpenInAppController() override {
    return VSHOpenInAppController::createWithAppsList(appsList(), platform::Json::array(), {},
                                                      launcher);
  }
  std::shared_ptr<platform::UrlLauncher> urlLauncher() override { return launcher; }

  // Signs the user in (an id) or out (none) and tells the screens.
  void switchUser(std::optional<std::string> id) {
    userID = std::move(id);
    center_.post(kAppUserSignInStateChangeNotification);
  }

  // A photo app for one web host (its icon on a closed loopback port), and the app that a
  // callback returns to.
  static platform::Json appsList() {
    return platform::Json::parse(R"json([
      {"AppName": "Photos", "AppPriority": 10,
       "AppIconURLs": ["http://127.0.0.1:1/photos-29x29-1x.png", "http://127.0.0.1:1/photos-29x29-2x.png"],
       "Mapping": [{"SourceScheme": "https", "SourcePattern": "^https://photos\\.example\\.com/",
                    "DestinationScheme": "vphotos"}]},
      {"AppName": "Veltra", "AppPriority": 5,
       "Mapping": [{"SourceScheme": "veltraapp", "SourcePattern": "^veltraapp:",
                    "DestinationScheme": "veltraapp"}]}
    ])json");
  }

  std::optional<std::string> userID = "user-1";
  int signInRequests = 0;
  std::vector<std::int32_t> appStates;
  std::vector<std::pair<std::int32_t, std::optional<std::int64_t>>> events;
  std::shared_ptr<kbtest::FakeUrlLauncher> launcher = std::make_shared<kbtest::FakeUrlLauncher>();

 private:
  platform::NotificationCenter& center_;
};

// A 4 x 2 pixel PNG picture.
inline std::vector<std::uint8_t> pictureData() {
  return {137, 80, 78,  71,  13,  10, 26,  10,  0,  0,   0,   13,  73,  72, 68, 82, 0,  0,  0,
          4,   0,  0,   0,   2,   8,  2,   0,   0,  0,   240, 202, 234, 52, 0,  0,  0,  16, 73,
          68,  65, 84,  120, 156, 99, 104, 112, 80, 128, 35,  6,   100, 14, 0,  94, 26, 7,  1,
          205, 44, 112, 53,  0,   0,  0,   0,   73, 69,  78,  68,  174, 66, 96, 130};
}

// Fresh standard user defaults for the test's lifetime.
class ScopedDefaults {
 public:
  ScopedDefaults() { platform::UserDefaults::setStandard(defaults); }
  ~ScopedDefaults() { platform::UserDefaults::setStandard(nullptr); }
  ScopedDefaults(const ScopedDefaults&) = delete;
  ScopedDefaults& operator=(const ScopedDefaults&) = delete;

  std::shared_ptr<platform::UserDefaults> defaults = std::make_shared<platform::UserDefaults>("");
};

}  // namespace hometest
