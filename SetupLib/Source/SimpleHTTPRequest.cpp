/*
 * Runs one HTTP exchange over a platform connection and reports its end to a weakly held delegate.
 * The three start methods share start(), which builds the request and hands the connection a weak
 * reference to this object. Connection events then fill in the status, headers and body until
 * didFinishLoading(), fail() or abandon() reports the outcome. The started flag stays set after
 * the exchange ends, so another start is ignored until cancel() clears it.
 */
#include "SetupLib/Source/SimpleHTTPRequest.h"

#include <algorithm>

#include "SetupLib/Source/PlixSetupError.h"
#include "platform/core/Assert.h"
#include "platform/core/Format.h"
#include "platform/net/UrlError.h"

SimpleHTTPRequest::~SimpleHTTPRequest() {
  if (connection_) connection_->cancel();
}

void SimpleHTTPRequest::startGetRequest(const platform::Url& url) {
  start(url, "GET", std::nullopt);
}

void SimpleHTTPRequest::startPostRequest(const platform::Url& url,
                                         const std::optional<MimeData>& data) {
  start(url, "POST", data);
}

void SimpleHTTPRequest::startDeleteRequest(const platform::Url& url) {
  start(url, "DELETE", std::nullopt);
}

void SimpleHTTPRequest::start(const platform::Url& url, const char* method,
                              const std::optional<MimeData>& body) {
  if (started_) return;
  url_ = url;
  // Clears what the last exchange left, since a cancelled request may start again. A status of 0
  // later means that no HTTP response came.
  finalURL_.reset();
  truncated_ = false;
  status_ = 0;
  platform::UrlRequest request(url, timeout_);
  request.setMethod(method);
  for (const auto& [name, value] : requestHeaders_.fields()) request.setValueForHeader(name, value);
  if (body) {
    request.setBody(body->data());
    // Set after the stored headers so that the body's own type wins.
    if (body->type()) request.setValueForHeader("Content-Type", *body->type());
  }
  // Runs after the method, headers and body are set, so the delegate sees the complete request and
  // its changes win.
  if (const auto delegate = delegate_.lock()) delegate->configureURLRequest(request, *this);
  // The connection gets only a weak reference, so it does not keep this request alive; whoever
  // started it must hold it until the end.
  connection_ = platform::UrlConnection::create(std::move(request), weak_from_this());
  started_ = true;
  connection_->start();
}

void SimpleHTTPRequest::cancel() {
  if (!started_) return;
  if (connection_) connection_->cancel();
  connection_.reset();
  started_ = false;
}

void SimpleHTTPRequest::setValueForHTTPHeaderField(std::optional<std::string> value,
                                                   std::string_view name) {
  PLATFORM_ASSERT(!started_,
                  "Must not call setValue:forHTTPHeaderField: after starting the request");
  if (value)
    requestHeaders_.set(name, std::move(*value));
  else
    requestHeaders_.remove(name);
}

std::string SimpleHTTPRequest::description() const {
  return platform::format("<%p:SimpleHTTPRequest> %@", static_cast<const void*>(this),
                          url_ ? url_->absoluteString() : std::string("(none)"));
}

std::optional<platform::UrlRequest> SimpleHTTPRequest::willSendRequest(
    platform::UrlConnection&, platform::UrlRequest request, const platform::UrlResponse&) {
  // Each redirect is compared with the URL first asked for, not with the previous hop.
  if (!followsRedirectsToOtherOrigins_ && url_ && !request.url().hasSameOrigin(*url_)) {
    abandon(
        platform::UrlError::make(platform::UrlError::kBadServerResponse, url_->absoluteString()));
    return std::nullopt;
  }
  finalURL_ = request.url();
  return request;
}

void SimpleHTTPRequest::didReceiveResponse(platform::UrlConnection&,
                                           const platform::UrlResponse& response) {
  responseHeaders_ = response.headers();
  status_ = response.statusCode();
  // Starts an empty body, so a reply without data still yields a present, empty one, and bytes
  // from an earlier response are dropped.
  responseData_.emplace();
  responseMimeType_ =
      response.mimeType().empty() ? std::nullopt : std::optional(response.mimeType());
}

void SimpleHTTPRequest::didReceiveData(platform::UrlConnection&, std::span<const uint8_t> data) {
  if (truncated_) return;
  if (!responseData_) responseData_.emplace();
  auto& buffer = *responseData_;
  // A cap of 0 admits only an empty body, and a body of exactly the cap's size still passes.
  if (maxResponseSize_ >= 0 && buffer.size() + data.size() > size_t(maxResponseSize_)) {
    truncated_ = true;
    // Keeps just what fits: with a cap of 4096 and 4000 bytes stored, a chunk of 200 adds 96. The
    // min() keeps the unsigned subtraction from wrapping if the cap was lowered during the
    // transfer.
    data = data.first(size_t(maxResponseSize_) - std::min(buffer.size(), size_t(maxResponseSize_)));
    buffer.insert(buffer.end(), data.begin(), data.end());
    // The rest of the reply is of no use: stop reading it rather than wait for its end.
    abandon(PlixSetupError(PlixSetupError::kHTTPResponseTooLarge));
    return;
  }
  buffer.insert(buffer.end(), data.begin(), data.end());
}

void SimpleHTTPRequest::didFinishLoading(platform::UrlConnection&) {
  const auto self = shared_from_this();  // the delegate may let go of this request
  connection_.reset();
  if (status_ == 0) {
    fail(platform::UrlError::make(platform::UrlError::kUnsupportedUrl,
                                  url_ ? url_->absoluteString() : std::string()));
    return;
  }
  const auto delegate = delegate_.lock();
  if (truncated_) {
    if (delegate)
      delegate->httpRequest(*this, PlixSetupError(PlixSetupError::kHTTPResponseTooLarge));
    return;
  }
  std::optional<MimeData> body;
  if (responseData_)
    body = MimeData(responseData_, responseMimeType_.value_or("application/octet-stream"));
  // finalUrl() has a value here because start() set url_.
  if (delegate) delegate->httpRequest(*this, status_, *finalUrl(), responseHeaders_, body);
}

void SimpleHTTPRequest::didFailWithError(platform::UrlConnection&, const platform::Error& error) {
  const auto self = shared_from_this();
  fail(error);
}

// Unlike fail(), cancels a connection that is still running and keeps the bytes received so far.
void SimpleHTTPRequest::abandon(const platform::Error& error) {
  const auto self = shared_from_this();  // the delegate may let go of this request
  if (connection_) connection_->cancel();
  connection_.reset();
  if (const auto delegate = delegate_.lock()) delegate->httpRequest(*this, error);
}

void SimpleHTTPRequest::fail(const platform::Error& error) {
  // A failed exchange leaves no partial body behind; status and headers stay as received.
  responseData_.reset();
  connection_.reset();
  if (const auto delegate = delegate_.lock()) delegate->httpRequest(*this, error);
}
