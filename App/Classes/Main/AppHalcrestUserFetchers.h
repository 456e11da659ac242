#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Classes/App/AppUser.h"
#include "idle-screen/HalcrestUserFetchers.h"
#include "toolbox/VXTHTTPFetcherService.h"

// The idle-screen manager's fetchers from the signed-in user of the shared application's
// delegate, looked up at each use: the user changes with each new side panel.
class AppHalcrestUserFetchers : public HalcrestUserFetchers {
 public:
  // Without a user: an unsigned fetcher, and none for scopes.
  std::shared_ptr<VXTHTTPFetcher> fetcherWithRequest(const platform::UrlRequest& request) override;
  std::shared_ptr<VXTHTTPFetcher> fetcherWithRequest(
      const platform::UrlRequest& request, const std::vector<std::string>& scopes) override;
  std::optional<std::string> userID() const override;
  const void* signInStateSender() const override;

 private:
  static std::shared_ptr<AppUser> appUser();

  std::shared_ptr<VXTHTTPFetcherService> unsignedFetchers_ = VXTHTTPFetcherService::create();
};
