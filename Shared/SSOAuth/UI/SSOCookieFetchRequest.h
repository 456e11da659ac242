#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Shared/SSOAuth/SSOIdentity.h"
#include "platform/core/Error.h"
#include "platform/core/Url.h"

// One request for an account's web login cookies.
struct SSOCookieFetchRequest {
  using Callback = std::function<void(const std::optional<platform::Error>& error)>;

  static std::shared_ptr<SSOCookieFetchRequest> requestForIdentity(
      std::shared_ptr<SSOIdentity> identity, std::optional<std::string> service,
      platform::Url continueURL, Callback callback);

  // The account-system service the cookies are for, or none.
  std::optional<std::string> service;
  std::shared_ptr<SSOIdentity> identity;
  // The page the login ends on.
  platform::Url continueURL;
  Callback callback;
};
