/*
 * Chooses between the signed-in user's fetchers and a plain one for a thumbnail URL, comparing its
 * scheme and host in lower case with a list fixed at construction.
 */
#include "idle-screen/HalcrestThumbnailFetchers.h"

#include "internal/HalcrestTextSupport.h"

HalcrestThumbnailFetchers::HalcrestThumbnailFetchers(
    std::shared_ptr<HalcrestUserFetchers> userFetchers, std::set<std::string> authorizedHosts)
    : userFetchers_(std::move(userFetchers)) {
  for (const auto& host : authorizedHosts)
    authorizedHosts_.insert(halcrest_support::lowercased(host));
}

bool HalcrestThumbnailFetchers::mayAuthorize(const platform::Url& url) const {
  // The host must match a listed name whole, and a URL with user info is refused even on a listed
  // host.
  return halcrest_support::lowercased(url.scheme()) == "https" && !url.userInfo() &&
         authorizedHosts_.contains(halcrest_support::lowercased(url.host()));
}

std::shared_ptr<VXTHTTPFetcher> HalcrestThumbnailFetchers::fetcherForURL(
    const platform::Url& url) const {
  const platform::UrlRequest request(url);
  // Without user fetchers a listed host gets the plain fetcher too.
  auto fetcher = mayAuthorize(url) && userFetchers_ ? userFetchers_->fetcherWithRequest(request)
                                                    : VXTHTTPFetcher::fetcherWithRequest(request);
  if (fetcher) fetcher->setShouldFetchInBackground(true);
  return fetcher;
}
