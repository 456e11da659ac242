/*
 * Each call asks appUser() for the current user, which is null without a delegate or before it has
 * a user, and every method has its own answer for that null.
 */
#include "App/Classes/Main/AppHalcrestUserFetchers.h"

#include "App/Classes/App/AppDelegate.h"

std::shared_ptr<AppUser> AppHalcrestUserFetchers::appUser() {
  const auto delegate = AppDelegate::shared();
  return delegate ? delegate->appUser() : nullptr;
}

std::shared_ptr<VXTHTTPFetcher> AppHalcrestUserFetchers::fetcherWithRequest(
    const platform::UrlRequest& request) {
  if (const auto user = appUser()) return user->fetcherWithRequest(request);
  return unsignedFetchers_->fetcherWithRequest(request);
}

std::shared_ptr<VXTHTTPFetcher> AppHalcrestUserFetchers::fetcherWithRequest(
    const platform::UrlRequest& request, const std::vector<std::string>& scopes) {
  const auto user = appUser();
  return user ? user->fetcherWithRequest(request, scopes) : nullptr;
}

std::optional<std::string> AppHalcrestUserFetchers::userID() const {
  const auto user = appUser();
  const auto identity = user ? user->ssoIdentity() : nullptr;
  return identity ? identity->userID() : std::nullopt;
}

// Only an address for telling users apart: the shared pointer behind it is gone on return, so it
// keeps no user alive.
const void* AppHalcrestUserFetchers::signInStateSender() const {
  return appUser().get();
}
