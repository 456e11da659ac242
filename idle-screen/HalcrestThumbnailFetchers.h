#pragma once

#include <memory>
#include <set>
#include <string>

#include "idle-screen/HalcrestUserFetchers.h"
#include "toolbox/VXTHTTPFetcher.h"

// Fetchers for album thumbnails: the user's authorization goes only to https hosts on the
// allow-list; any other URL gets a plain fetcher, so a banner URL from an answer can't carry the
// user's token elsewhere.
class HalcrestThumbnailFetchers {
 public:
  HalcrestThumbnailFetchers(std::shared_ptr<HalcrestUserFetchers> userFetchers,
                            std::set<std::string> authorizedHosts);

  // Fetching in the background allowed.
  std::shared_ptr<VXTHTTPFetcher> fetcherForURL(const platform::Url& url) const;
  bool mayAuthorize(const platform::Url& url) const;

 private:
  std::shared_ptr<HalcrestUserFetchers> userFetchers_;
  std::set<std::string> authorizedHosts_;  // lower case
};
