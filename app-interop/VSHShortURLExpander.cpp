/*
 * Looks up the long form of a short link with one GET to the shortener's service. expandShortURL
 * checks the host, builds the request and starts the fetch; longURLFromReply then judges the
 * answer. Each failure along the way ends in the completion with the original URL, so callers get
 * a usable link but no error.
 */
#include "app-interop/VSHShortURLExpander.h"

#include "platform/core/Json.h"
#include "toolbox/VXTHTTPFetcher.h"
#include "toolbox/VXTNSStringURLArgumentsAdditions.h"

namespace {

using platform::Url;

// The long URL of a reply; none for anything but a JSON object without "error" whose "status"
// is "OK" and whose "longUrl" is an absolute URL.
std::optional<Url> longURLFromReply(const std::optional<std::vector<std::uint8_t>>& body) {
  if (!body) return std::nullopt;
  const auto reply = platform::parseJson(
      std::string_view(reinterpret_cast<const char*>(body->data()), body->size()));
  // The mere presence of "error" rejects the reply, whatever its value and even beside an "OK"
  // status.
  if (!reply || !reply->is_object() || reply->contains("error")) return std::nullopt;
  const auto status = reply->find("status");
  if (status == reply->end() || *status != "OK") return std::nullopt;
  const auto longUrl = reply->find("longUrl");
  if (longUrl == reply->end() || !longUrl->is_string()) return std::nullopt;
  auto url = Url::parse(longUrl->get<std::string>());
  // A relative result would have no host to open, so it counts as a failed expansion.
  return url && url->isAbsolute() ? url : std::nullopt;
}

}  // namespace

VSHShortURLExpander::VSHShortURLExpander(
    std::optional<std::string> apiKey, std::string shortLinkHost, std::string serviceURL,
    std::shared_ptr<VXTHTTPFetcherServiceProtocol> fetcherService)
    : apiKey_(std::move(apiKey)),
      shortLinkHost_(std::move(shortLinkHost)),
      serviceURL_(std::move(serviceURL)),
      fetcherService_(std::move(fetcherService)) {}

std::string VSHShortURLExpander::apiKeyParam() const {
  return apiKey_ ? "&key=" + vxt_stringByEscapingForURLArgument(*apiKey_) : std::string();
}

bool VSHShortURLExpander::isShortURL(const Url& url) const {
  // The whole host must be equal; a subdomain of the short link host is not a short link.
  return url.host() == shortLinkHost_;
}

void VSHShortURLExpander::expandShortURL(const Url& url, Completion completion) {
  if (!isShortURL(url)) {
    completion(url);
    return;
  }
  // Escaping keeps an "&" or "=" inside the link from being read as part of the request's own
  // query. The path is appended as is, so serviceURL_ should not end in a slash.
  const auto request =
      Url::parse(serviceURL_ + "/urlshortener/v1/url?shortUrl=" +
                 vxt_stringByEscapingForURLArgument(url.absoluteString()) + apiKeyParam());
  // The completion runs before this method returns here, as it does for ordinary links.
  if (!request) {
    completion(url);
    return;
  }
  const platform::UrlRequest get(*request);
  const auto fetcher = fetcherService_ ? fetcherService_->fetcherWithRequest(get)
                                       : VXTHTTPFetcher::fetcherWithRequest(get);
  fetcher->setComment("short URL expansion");
  // A fetch that cannot begin still calls back later, with its error.
  fetcher->beginFetchWithCompletionHandler(
      [url, completion](const std::optional<VXTHTTPFetcher::Data>& data,
                        const std::optional<platform::Error>& error) {
        const auto expanded = error ? std::nullopt : longURLFromReply(data);
        completion(expanded.value_or(url));
      });
}
