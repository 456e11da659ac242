/*
 * Answers the idle-screen screens by going through the shared application delegate on each call,
 * so a changed user is seen at the next call. A missing delegate or user reads as signed out, and
 * the actions then do nothing.
 */
#include "idle-screen/UI/HalcrestAppDelegateServices.h"

#include "platform/core/Clock.h"

HalcrestAppDelegateServices::HalcrestAppDelegateServices(platform::NotificationCenter* center)
    : center_(center ? *center : platform::NotificationCenter::defaultCenter()) {}

std::shared_ptr<AppUser> HalcrestAppDelegateServices::appUser() const {
  const auto delegate = AppDelegate::shared();
  return delegate ? delegate->appUser() : nullptr;
}

std::int32_t HalcrestAppDelegateServices::signInState() const {
  const auto user = appUser();
  return user ? user->signInState() : AppUser::kSignedOut;
}

std::optional<std::string> HalcrestAppDelegateServices::signedInUserID() const {
  const auto user = appUser();
  // No user, no identity and an identity without an id all give none.
  const auto identity = user ? user->ssoIdentity() : nullptr;
  return identity ? identity->userID() : std::nullopt;
}

void HalcrestAppDelegateServices::signIn() {
  if (const auto user = appUser()) user->signIn();
}

const void* HalcrestAppDelegateServices::signInStateSender() const {
  // The address serves as an identity to match senders by; it does not keep the user alive.
  return appUser().get();
}

void HalcrestAppDelegateServices::transitionToAppState(std::int32_t state) {
  if (const auto delegate = AppDelegate::shared()) delegate->transitionToAppState(state);
}

void HalcrestAppDelegateServices::logAnalyticsEvent(std::int32_t type,
                                                    std::optional<std::int64_t> value) {
  const auto delegate = AppDelegate::shared();
  // Without a log the event is dropped, not kept for later.
  if (!delegate || !delegate->analyticsLog()) return;
  delegate->analyticsLog()->addLoggingEventWithType(type, platform::Clock::current().now(),
                                                    std::nullopt, value, std::nullopt);
}

std::shared_ptr<VSHOpenInAppController> HalcrestAppDelegateServices::makeOpenInAppController() {
  return VSHOpenInAppController::create();
}

std::shared_ptr<platform::UrlLauncher> HalcrestAppDelegateServices::urlLauncher() {
  return platform::UrlLauncher::shared();
}
