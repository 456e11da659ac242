/*
 * Carries one logical request over a SimpleHTTPRequest and turns its outcome into delegate calls.
 * The perform methods get a prepared transport from makeHTTPRequest() and start it; the reply
 * comes back through one of the two httpRequest() overloads. processResponse() then decides
 * between success and an error code, while transport failures and failWithoutSending() meet in
 * reportFailure(). The request's own hook, didComplete() or didFailWithError(), runs before the
 * delegate hears of the result. The object must be owned by a shared_ptr, since callbacks reach it
 * through weak pointers.
 */
#include "SetupLib/Source/NetworkRequest.h"

#include <algorithm>
#include <cctype>

#include "SetupLib/Source/NetworkRequestError.h"
#include "SetupLib/Source/PlixLogger.h"
#include "SetupLib/Source/SetupLocale.h"
#include "platform/core/Assert.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/net/UrlError.h"

namespace {

// Keeps empty parts, and text without a dash comes back as a single part. When no dash is left,
// end - start is a huge count that substr() cuts to the rest.
std::vector<std::string> splitAtDashes(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('-', start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// Traditional Chinese speakers ask devices for "zh-TW"; everyone else gets the default.
bool prefersTraditionalChinese() {
  // Lowering first lets the parts match in any case: "zh-Hant-HK" and "zh-TW" are true,
  // "zh-Hans-HK" is false because "hans" overrules the region, and plain "zh" is false.
  const std::string language = platform::asciiLowercased(setup_preferredLanguageCode());
  if (!language.starts_with("zh")) return false;
  const auto parts = splitAtDashes(language);
  const auto has = [&](const char* part) {
    return std::find(parts.begin(), parts.end(), part) != parts.end();
  };
  return !has("hans") && (has("tw") || has("hk") || has("hant"));
}

// Codes are unique only within a domain, so both have to match.
bool isTimeout(const platform::Error& error) {
  return error.domain() == platform::UrlError::kDomain &&
         error.code() == platform::UrlError::kTimedOut;
}

}  // namespace

NetworkRequest::NetworkRequest(std::string userAgent) : userAgent_(std::move(userAgent)) {}

// Unlike cancel(), destruction stops the work without telling the delegate.
NetworkRequest::~NetworkRequest() {
  delegate_.reset();
  pendingFailure_.cancel();
  if (httpRequest_) httpRequest_->cancel();
}

// A missing identifier or version leaves its side empty, but the slash stays.
std::string NetworkRequest::buildUserAgentString() {
  const auto& bundle = platform::Bundle::main();
  return platform::format("%@/%@", bundle.bundleIdentifier().value_or(""),
                          bundle.infoString("CFBundleShortVersionString").value_or(""));
}

std::string NetworkRequest::origin() {
  return platform::Bundle::main().infoString(kOriginInfoKey).value_or(kDefaultOrigin);
}

void NetworkRequest::execute() {}

// Stops a failure still waiting to be reported as well as the transport. The delegate is told even
// when nothing had been sent.
void NetworkRequest::cancel() {
  pendingFailure_.cancel();
  if (httpRequest_) httpRequest_->cancel();
  if (const auto delegate = delegate_.lock()) delegate->networkRequestWasCancelled(*this);
}

std::optional<platform::Json> NetworkRequest::parseJSON(std::string_view text) {
  return platform::parseJson(text);
}

std::optional<std::string> NetworkRequest::writeJSON(const platform::Json& value) {
  return platform::writeJson(value);
}

std::string NetworkRequest::description() const {
  return platform::format("<%p:NetworkRequest> %@", static_cast<const void*>(this), httpRequest_);
}

std::shared_ptr<SimpleHTTPRequest> NetworkRequest::makeHTTPRequest(double timeout) {
  // Without a shared owner weak_from_this() is empty, and the transport would have no delegate to
  // report to.
  PLATFORM_ASSERT(!weak_from_this().expired(), "NetworkRequest must be owned by a shared_ptr");
  pendingFailure_.cancel();
  // The earlier transport loses its delegate, so its reply can't be taken for that of the new one.
  if (httpRequest_) httpRequest_->setDelegate({});
  httpRequest_ = std::make_shared<SimpleHTTPRequest>();
  addRequestHeaders(*httpRequest_);
  httpRequest_->setDelegate(weak_from_this());
  httpRequest_->setTimeout(timeout);
  httpRequest_->setFollowsRedirectsToOtherOrigins(followsRedirectsToOtherOrigins());
  return httpRequest_;
}

void NetworkRequest::performHTTPGet(const platform::Url& url, double timeout,
                                    int32_t maxResponseSize) {
  // The size limit is set between making and starting the request, so that it is in place before
  // any data arrives.
  const auto request = makeHTTPRequest(timeout);
  request->setMaxResponseSize(maxResponseSize);
  request->startGetRequest(url);
  PlixLogger::sharedInstance().logFromFunction(
      __func__, "started GET request for: %@ and maxsize: %ld", url, long(maxResponseSize));
}

void NetworkRequest::performHTTPPost(const platform::Url& url, const std::optional<MimeData>& data,
                                     double timeout, int32_t maxResponseSize) {
  const auto request = makeHTTPRequest(timeout);
  request->setMaxResponseSize(maxResponseSize);
  request->startPostRequest(url, data);
  PlixLogger::sharedInstance().logFromFunction(
      __func__, "started POST request for: %@ and data: %@ and maxsize: %ld", url, data,
      long(maxResponseSize));
}

void NetworkRequest::performHTTPDelete(const platform::Url& url, double timeout) {
  makeHTTPRequest(timeout)->startDeleteRequest(url);
}

// Reports an error found before sending, such as input from which no request can be made, in the
// same way as a transport failure. The report comes from the calling thread's run loop, so the
// caller returns before its delegate is called.
void NetworkRequest::failWithoutSending(const platform::Error& error) {
  PLATFORM_ASSERT(!weak_from_this().expired(), "NetworkRequest must be owned by a shared_ptr");
  if (httpRequest_) {
    httpRequest_->setDelegate({});
    httpRequest_->cancel();
    httpRequest_.reset();
  }
  // At most one failure is waiting at a time; a second call replaces the first.
  pendingFailure_.cancel();
  // Captured weakly, so a request released before the loop turns reports nothing.
  pendingFailure_ = platform::RunLoop::current().postAfter(0, [weak = weak_from_this(), error] {
    if (const auto self = weak.lock()) self->reportFailure(error);
  });
}

void NetworkRequest::addRequestHeaders(SimpleHTTPRequest& request) const {
  request.setValueForHTTPHeaderField(origin(), "Origin");
  request.setValueForHTTPHeaderField(userAgent_, "User-Agent");
  if (prefersTraditionalChinese()) request.setValueForHTTPHeaderField("zh-TW", "Accept-Language");
}

void NetworkRequest::configureURLRequest(platform::UrlRequest&, SimpleHTTPRequest&) {}

// 0 means success, and any other value becomes the code of the NetworkRequestError passed on. Only
// 200 is accepted here, so a 204 reply is a failure.
long NetworkRequest::processResponse(int statusCode, const platform::Url&,
                                     const platform::HttpHeaders&, const std::optional<MimeData>&) {
  return statusCode == 200 ? 0L : long(NetworkRequestError::kInvalidResponseReceived);
}

void NetworkRequest::didFailWithError(const platform::Error&) {}

void NetworkRequest::httpRequest(SimpleHTTPRequest&, int statusCode, const platform::Url& finalURL,
                                 const platform::HttpHeaders& headers,
                                 const std::optional<MimeData>& data) {
  const auto self = shared_from_this();  // the delegate may let go of this request
  // Used for the log line only; a missing body counts as 0 bytes.
  const long length = data && data->data() ? long(data->data()->size()) : 0;
  PlixLogger::sharedInstance().logFromFunction(
      __func__, "httpRequest:didCompleteWithStatusCode:%ld:data:%ld bytes", long(statusCode),
      length);
  const long code = processResponse(statusCode, finalURL, headers, data);
  if (code == 0) {
    didComplete();
    if (const auto delegate = delegate_.lock()) delegate->networkRequestDidComplete(*this);
    return;
  }
  const NetworkRequestError error(code);
  didFailWithError(error);
  if (const auto delegate = delegate_.lock()) delegate->networkRequest(*this, error);
}

void NetworkRequest::httpRequest(SimpleHTTPRequest& request, const platform::Error& error) {
  const auto self = shared_from_this();
  PlixLogger::sharedInstance().logFromFunction(__func__, "httpRequest:%@didFailWithError:%@",
                                               request, error);
  httpRequest_.reset();
  reportFailure(error);
}

// Narrows any cause to two codes, timeout or general I/O error, and keeps the original under
// kUnderlyingErrorKey for callers that need the detail.
void NetworkRequest::reportFailure(const platform::Error& cause) {
  const NetworkRequestError error(isTimeout(cause) ? NetworkRequestError::kNetworkIOTimeout
                                                   : NetworkRequestError::kNetworkIOError,
                                  {{platform::Error::kUnderlyingErrorKey, cause}});
  didFailWithError(error);
  if (const auto delegate = delegate_.lock()) delegate->networkRequest(*this, error);
}
