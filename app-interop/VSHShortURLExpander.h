#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app-interop/VSHShortURLExpanderProtocol.h"
#include "toolbox/VXTHTTPFetcherServiceProtocol.h"

// Expands links of the maker's URL shortener by asking its service, asynchronously: a GET of
// "<service>/urlshortener/v1/url?shortUrl=<escaped link>&key=<escaped key>" answered by a JSON
// object whose "status" "OK" comes with the long URL under "longUrl".
class VSHShortURLExpander final : public VSHShortURLExpanderProtocol {
 public:
  static constexpr const char* kDefaultShortLinkHost = "go.veltra.com";
  static constexpr const char* kDefaultServiceURL = "https://api.veltra.com";

  // Without a fetcher service the fetches are made alone; callbacks come on the run loop of the
  // thread that asked.
  explicit VSHShortURLExpander(std::optional<std::string> apiKey = std::nullopt,
                               std::string shortLinkHost = kDefaultShortLinkHost,
                               std::string serviceURL = kDefaultServiceURL,
                               std::shared_ptr<VXTHTTPFetcherServiceProtocol> fetcherService = {});

  const std::optional<std::string>& apiKey() const { return apiKey_; }
  // "&key=<escaped key>", or "" without a key.
  std::string apiKeyParam() const;

  bool isShortURL(const platform::Url& url) const override;
  void expandShortURL(const platform::Url& url, Completion completion) override;

 private:
  std::optional<std::string> apiKey_;
  std::string shortLinkHost_;
  std::string serviceURL_;
  std::shared_ptr<VXTHTTPFetcherServiceProtocol> fetcherService_;
};
