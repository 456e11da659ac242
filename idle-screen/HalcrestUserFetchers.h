#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/UrlRequest.h"
#include "toolbox/VXTHTTPFetcher.h"

// The signed-in user's fetchers: requests signed with the user's authorization.
class HalcrestUserFetchers {
 public:
  // Posted by the signed-in user object when the user signs in or out.
  static constexpr const char* kSignInStateChangeNotification =
      "kAppUserSignInStateChangeNotification";

  virtual ~HalcrestUserFetchers() = default;
  virtual std::shared_ptr<VXTHTTPFetcher> fetcherWithRequest(
      const platform::UrlRequest& request) = 0;
  // Null when the user has no authorization for the scopes.
  virtual std::shared_ptr<VXTHTTPFetcher> fetcherWithRequest(
      const platform::UrlRequest& request, const std::vector<std::string>& scopes) = 0;
  // The signed-in account's identifier; none when signed out.
  virtual std::optional<std::string> userID() const { return std::nullopt; }
  // The object whose sign-in notifications the manager follows; null: any sender.
  virtual const void* signInStateSender() const { return nullptr; }
};
