#include "idle-screen/HalcrestThumbnailFetchers.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lowercased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

HalcrestThumbnailFetchers::HalcrestThumbnailFetchers(
    std::shared_ptr<HalcrestUserFetchers> userFetchers, std::set<std::string> authorizedHosts)
    : userFetchers_(std::move(userFetchers)) {
  for (const auto& host : authorizedHosts) authorizedHosts_.insert(lowercased(host));
}

bool HalcrestThumbnailFetchers::mayAuthorize(const platform::Url& url) const {
  return lowercased(url.scheme()) == "https" && !url.userInfo() &&
         authorizedHosts_.contains(lowercased(url.host()));
}

std::shared_ptr<VXTHTTPFetcher> HalcrestThumbnailFetchers::fetcherForURL(
    const platform::Url& url) const {
  const platform::UrlRequest request(url);
  auto fetcher = mayAuthorize(url) && userFetchers_ ? userFetchers_->fetcherWithRequest(request)
                                                    : VXTHTTPFetcher::fetcherWithRequest(request);
  if (fetcher) fetcher->setShouldFetchInBackground(true);
  return fetcher;
}
