/*
 * Connects a fetcher to its cookie storage and fetch history. Stored cookies are added to a
 * request, the history may add an If-None-Match tag, and cookies in a response go back to the
 * storage. cookieStorageMethod_ picks the storage, and applyCookieStorageMethodLocked brings
 * cookieStorage_ into line when the method or the history is set. Methods ending in Locked need
 * mutex_ held by the caller.
 */
#include "internal/VXTHTTPFetcherSupport.h"
#include "platform/core/Assert.h"
#include "toolbox/VXTHTTPFetcher.h"

using platform::Error;
using vxt_http_fetcher::consoleLine;

std::shared_ptr<VXTCookieStorage> VXTHTTPFetcher::staticCookieStorage() {
  // One storage is shared by all fetchers that use the static method; the language initialises it
  // once, even when threads arrive together.
  static const auto storage = std::make_shared<VXTCookieStorage>();
  return storage;
}

void VXTHTTPFetcher::updateConditionalRequestLocked(bool isGet) {
  // A tag the history added for an earlier attempt is for the history to add again, or not.
  if (historyAddedTag_) request_->headers().remove("If-None-Match");
  historyAddedTag_ = false;
  // This return comes after the removal above, so an unconditional refetch goes out without the
  // history's tag.
  if (refetchedUnconditionally_) return;
  // A tag still present here is the caller's own. It is not marked as the history's, so the next
  // attempt leaves it in place.
  const bool hadTag = request_->valueForHeader("If-None-Match").has_value();
  fetchHistory_->updateRequest(*request_, isGet);
  historyAddedTag_ = !hadTag && request_->valueForHeader("If-None-Match");
}

// Cookies

void VXTHTTPFetcher::addCookiesToRequestLocked(platform::UrlRequest& request) const {
  PLATFORM_ASSERT(mutex_.isHeldByCurrentThread(), "The fetcher's lock must be held");
  if (cookieStorageMethod_ == kVXTHTTPFetcherCookieStorageMethodSystemDefault ||
      cookieStorageMethod_ == kVXTHTTPFetcherCookieStorageMethodNone || !cookieStorage_)
    return;
  const auto cookies = cookieStorage_->cookiesForURL(request.url());
  if (cookies.empty()) return;
  const auto fields = platform::HttpCookie::requestHeaderFields(cookies);
  if (const auto value = fields.value("Cookie")) request.addValueForHeader("Cookie", *value);
}

void VXTHTTPFetcher::handleCookiesForResponseLocked(const platform::UrlResponse& response) const {
  PLATFORM_ASSERT(mutex_.isHeldByCurrentThread(), "The fetcher's lock must be held");
  if (cookieStorageMethod_ == kVXTHTTPFetcherCookieStorageMethodSystemDefault ||
      cookieStorageMethod_ == kVXTHTTPFetcherCookieStorageMethodNone || !cookieStorage_ ||
      response.headers().empty())
    return;
  const auto cookies =
      platform::HttpCookie::cookiesFromResponseHeaders(response.headers(), response.url());
  if (!cookies.empty()) cookieStorage_->setCookies(cookies);
}

int VXTHTTPFetcher::cookieStorageMethod() const {
  std::lock_guard lock(mutex_);
  return cookieStorageMethod_;
}

void VXTHTTPFetcher::setCookieStorageMethod(int method) {
  std::lock_guard lock(mutex_);
  applyCookieStorageMethodLocked(method);
}

void VXTHTTPFetcher::applyCookieStorageMethodLocked(int method) {
  PLATFORM_ASSERT(mutex_.isHeldByCurrentThread(), "The fetcher's lock must be held");
  cookieStorageMethod_ = method;
  // Clearing first means that the system default and none methods, and the history method without
  // a history, end with no storage.
  cookieStorage_.reset();
  if (method == kVXTHTTPFetcherCookieStorageMethodStatic) {
    cookieStorage_ = staticCookieStorage();
    if (!cookieStorage_) consoleLine("cookie storage requires VXTHTTPFetchHistory");
  } else if (method == kVXTHTTPFetcherCookieStorageMethodFetchHistory && fetchHistory_) {
    cookieStorage_ = fetchHistory_->cookieStorage();
  }
}

std::shared_ptr<VXTCookieStorageProtocol> VXTHTTPFetcher::cookieStorage() const {
  std::lock_guard lock(mutex_);
  return cookieStorage_;
}

std::shared_ptr<VXTHTTPFetchHistoryProtocol> VXTHTTPFetcher::fetchHistory() const {
  std::lock_guard lock(mutex_);
  return fetchHistory_;
}

void VXTHTTPFetcher::setFetchHistory(std::shared_ptr<VXTHTTPFetchHistoryProtocol> history) {
  std::lock_guard lock(mutex_);
  // Stored before the method is applied, because that step reads fetchHistory_. A null history
  // moves a fetcher from the history method to the static one and leaves other methods as they
  // were.
  fetchHistory_ = std::move(history);
  if (fetchHistory_)
    applyCookieStorageMethodLocked(kVXTHTTPFetcherCookieStorageMethodFetchHistory);
  else if (cookieStorageMethod_ == kVXTHTTPFetcherCookieStorageMethodFetchHistory)
    applyCookieStorageMethodLocked(kVXTHTTPFetcherCookieStorageMethodStatic);
}
