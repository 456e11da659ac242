#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app-interop/VSHOpenInAppController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/system/UrlLauncher.h"

// What the idle-screen screens need of the app around them: the signed-in user, the app
// states, the analytics log, the centre of the app's notifications and the ways out to other
// apps. Main thread only.
class HalcrestAppServices {
 public:
  virtual ~HalcrestAppServices() = default;

  // 0: signed out.
  virtual std::int32_t signInState() const = 0;
  // The signed-in account's stable id; none when there is no account.
  virtual std::optional<std::string> signedInUserID() const = 0;
  virtual void signIn() = 0;
  // The object whose sign-in state changes the screens follow; null: any sender.
  virtual const void* signInStateSender() const = 0;

  virtual void transitionToAppState(std::int32_t state) = 0;
  // An event stamped with the current time, without duration or count.
  virtual void logAnalyticsEvent(std::int32_t type, std::optional<std::int64_t> value) = 0;

  // Where the sign-in changes and the application's life are posted.
  virtual platform::NotificationCenter& notificationCenter() = 0;
  virtual std::shared_ptr<VSHOpenInAppController> makeOpenInAppController() = 0;
  // The system's handlers of URLs.
  virtual std::shared_ptr<platform::UrlLauncher> urlLauncher() = 0;
};
