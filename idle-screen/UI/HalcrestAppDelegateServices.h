#pragma once

#include <memory>

#include "App/Classes/App/AppDelegate.h"
#include "idle-screen/UI/HalcrestAppServices.h"

// The idle-screen screens' services from the shared application's delegate and its signed-in
// user, looked up at each use (the user changes with the side panel).
class HalcrestAppDelegateServices : public HalcrestAppServices {
 public:
  // center: where the application's life is reported; the default centre when null.
  explicit HalcrestAppDelegateServices(platform::NotificationCenter* center = nullptr);

  std::int32_t signInState() const override;
  std::optional<std::string> signedInUserID() const override;
  void signIn() override;
  const void* signInStateSender() const override;
  void transitionToAppState(std::int32_t state) override;
  void logAnalyticsEvent(std::int32_t type, std::optional<std::int64_t> value) override;
  platform::NotificationCenter& notificationCenter() override { return center_; }
  std::shared_ptr<VSHOpenInAppController> makeOpenInAppController() override;
  std::shared_ptr<platform::UrlLauncher> urlLauncher() override;

 private:
  std::shared_ptr<AppUser> appUser() const;

  platform::NotificationCenter& center_;
};
