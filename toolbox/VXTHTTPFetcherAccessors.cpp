/*
 * Reads and writes a fetcher's settings and results under mutex_, so callers on other threads
 * never see a half-assigned value. Getters return copies that do not follow later setter calls,
 * though a copied pointer still refers to the same object. The log texts set here are used by
 * VXTHTTPFetcherLogging::logFetchWithError, which needs mutex_ held by its caller. Ending the
 * deferral of response body logging is the one setter that starts work: it posts that log call to
 * the main run loop.
 */
#include "platform/core/Assert.h"
#include "platform/core/Format.h"
#include "toolbox/VXTHTTPFetcher.h"
#include "toolbox/VXTHTTPFetcherLogging.h"

using platform::Error;

// Plain accessors

std::shared_ptr<platform::UrlRequest> VXTHTTPFetcher::mutableRequest() const {
  // The lock covers only the copying of the pointer. The caller then shares the request object
  // with the fetcher, so changes made through it act on the fetcher's own request.
  std::lock_guard lock(mutex_);
  return request_;
}

void VXTHTTPFetcher::setMutableRequest(std::optional<platform::UrlRequest> request) {
  std::lock_guard lock(mutex_);
  // An If-None-Match in the new request belongs to the caller. If the flag stayed true,
  // updateConditionalRequestLocked would remove that header as one added by the fetch history.
  historyAddedTag_ = false;
  // A new object is made instead of overwriting the old one, so code holding an earlier
  // mutableRequest result keeps that request unchanged. Passing nullopt leaves no request.
  request_ = request ? std::make_shared<platform::UrlRequest>(std::move(*request)) : nullptr;
}

std::optional<VXTHTTPFetcher::Data> VXTHTTPFetcher::postData() const {
  std::lock_guard lock(mutex_);
  return postData_;
}

void VXTHTTPFetcher::setPostData(std::optional<Data> data) {
  std::lock_guard lock(mutex_);
  postData_ = std::move(data);
}

void VXTHTTPFetcher::setPostStream(std::shared_ptr<platform::InputStream> stream) {
  std::lock_guard lock(mutex_);
  postStream_ = std::move(stream);
}

int VXTHTTPFetcher::statusCode() const {
  std::lock_guard lock(mutex_);
  // Zero means there is no response; responseHeaders treats a response whose own status is zero as
  // having none.
  return response_ ? response_->statusCode() : 0;
}

std::optional<platform::HttpHeaders> VXTHTTPFetcher::responseHeaders() const {
  std::lock_guard lock(mutex_);
  if (!response_ || response_->statusCode() == 0) return std::nullopt;
  return response_->headers();
}

std::optional<platform::UrlResponse> VXTHTTPFetcher::response() const {
  std::lock_guard lock(mutex_);
  return response_;
}

std::shared_ptr<VXTHTTPFetcherDelegate> VXTHTTPFetcher::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_;
}

void VXTHTTPFetcher::setSentDataBlock(SentDataBlock block) {
  std::lock_guard lock(mutex_);
  sentDataBlock_ = std::move(block);
}

void VXTHTTPFetcher::setReceivedDataBlock(ReceivedDataBlock block) {
  std::lock_guard lock(mutex_);
  receivedDataBlock_ = std::move(block);
}

std::shared_ptr<platform::DispatchQueue> VXTHTTPFetcher::delegateQueue() const {
  std::lock_guard lock(mutex_);
  return delegateQueue_;
}

void VXTHTTPFetcher::setDelegateQueue(std::shared_ptr<platform::DispatchQueue> queue) {
  std::lock_guard lock(mutex_);
  delegateQueue_ = std::move(queue);
}

std::shared_ptr<VXTFetcherAuthorizationProtocol> VXTHTTPFetcher::authorizer() const {
  std::lock_guard lock(mutex_);
  return authorizer_;
}

void VXTHTTPFetcher::setAuthorizer(std::shared_ptr<VXTFetcherAuthorizationProtocol> authorizer) {
  std::lock_guard lock(mutex_);
  authorizer_ = std::move(authorizer);
}

std::shared_ptr<VXTHTTPFetcherServiceProtocol> VXTHTTPFetcher::service() const {
  std::lock_guard lock(mutex_);
  return service_;
}

void VXTHTTPFetcher::setService(std::shared_ptr<VXTHTTPFetcherServiceProtocol> service) {
  std::lock_guard lock(mutex_);
  service_ = std::move(service);
}

std::optional<std::string> VXTHTTPFetcher::serviceHost() const {
  std::lock_guard lock(mutex_);
  return serviceHost_;
}

void VXTHTTPFetcher::setServiceHost(std::optional<std::string> host) {
  std::lock_guard lock(mutex_);
  serviceHost_ = std::move(host);
}

long VXTHTTPFetcher::servicePriority() const {
  std::lock_guard lock(mutex_);
  return servicePriority_;
}

void VXTHTTPFetcher::setServicePriority(long priority) {
  std::lock_guard lock(mutex_);
  servicePriority_ = priority;
}

platform::RunLoop* VXTHTTPFetcher::thread() const {
  std::lock_guard lock(mutex_);
  return thread_;
}

void VXTHTTPFetcher::setThread(platform::RunLoop* loop) {
  std::lock_guard lock(mutex_);
  // Only a bare pointer is stored, so whoever sets it must keep the loop alive for as long as it
  // can be used.
  thread_ = loop;
}

std::optional<platform::UrlCredential> VXTHTTPFetcher::credential() const {
  std::lock_guard lock(mutex_);
  return credential_;
}

void VXTHTTPFetcher::setCredential(std::optional<platform::UrlCredential> credential) {
  std::lock_guard lock(mutex_);
  credential_ = std::move(credential);
}

std::optional<platform::UrlCredential> VXTHTTPFetcher::proxyCredential() const {
  std::lock_guard lock(mutex_);
  return proxyCredential_;
}

void VXTHTTPFetcher::setProxyCredential(std::optional<platform::UrlCredential> credential) {
  std::lock_guard lock(mutex_);
  proxyCredential_ = std::move(credential);
}

std::vector<std::string> VXTHTTPFetcher::allowedInsecureSchemes() const {
  std::lock_guard lock(mutex_);
  return allowedInsecureSchemes_;
}

void VXTHTTPFetcher::setAllowedInsecureSchemes(std::vector<std::string> schemes) {
  std::lock_guard lock(mutex_);
  allowedInsecureSchemes_ = std::move(schemes);
}

bool VXTHTTPFetcher::allowLocalhostRequest() const {
  std::lock_guard lock(mutex_);
  return allowLocalhostRequest_;
}

void VXTHTTPFetcher::setAllowLocalhostRequest(bool allow) {
  std::lock_guard lock(mutex_);
  allowLocalhostRequest_ = allow;
}

bool VXTHTTPFetcher::shouldFetchInBackground() const {
  std::lock_guard lock(mutex_);
  return shouldFetchInBackground_;
}

void VXTHTTPFetcher::setShouldFetchInBackground(bool value) {
  std::lock_guard lock(mutex_);
  shouldFetchInBackground_ = value;
}

std::any VXTHTTPFetcher::userData() const {
  std::lock_guard lock(mutex_);
  // Copying a std::any copies the value inside, so changes to the result do not reach the fetcher
  // unless that value is itself a pointer.
  return userData_;
}

void VXTHTTPFetcher::setUserData(std::any value) {
  std::lock_guard lock(mutex_);
  userData_ = std::move(value);
}

std::map<std::string, std::any> VXTHTTPFetcher::properties() const {
  std::lock_guard lock(mutex_);
  return properties_.value_or(std::map<std::string, std::any>{});
}

void VXTHTTPFetcher::setProperties(std::map<std::string, std::any> properties) {
  std::lock_guard lock(mutex_);
  properties_ = std::move(properties);
}

void VXTHTTPFetcher::setProperty(const std::string& key, std::any value) {
  std::lock_guard lock(mutex_);
  // An empty value means removal: after setProperty("a", 1), setProperty("a", {}) erases "a".
  // Without a dictionary there is nothing to erase, and none is created.
  if (!value.has_value()) {
    if (properties_) properties_->erase(key);
    return;
  }
  if (!properties_) properties_.emplace();
  (*properties_)[key] = std::move(value);
}

std::any VXTHTTPFetcher::propertyForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  if (!properties_) return {};
  const auto found = properties_->find(key);
  return found == properties_->end() ? std::any() : found->second;
}

void VXTHTTPFetcher::addPropertiesFromDictionary(
    const std::map<std::string, std::any>& properties) {
  std::lock_guard lock(mutex_);
  if (!properties_) properties_.emplace();
  // Merges into what is there: adding {b:3} to {a:1, b:2} gives {a:1, b:3}. An empty value is
  // stored here, not taken as a removal as in setProperty.
  for (const auto& [key, value] : properties) (*properties_)[key] = value;
}

std::optional<std::string> VXTHTTPFetcher::comment() const {
  std::lock_guard lock(mutex_);
  return comment_;
}

void VXTHTTPFetcher::setComment(std::optional<std::string> comment) {
  std::lock_guard lock(mutex_);
  comment_ = std::move(comment);
}

std::optional<std::string> VXTHTTPFetcher::log() const {
  std::lock_guard lock(mutex_);
  return log_;
}

void VXTHTTPFetcher::setLog(std::optional<std::string> log) {
  std::lock_guard lock(mutex_);
  log_ = std::move(log);
}

std::optional<std::string> VXTHTTPFetcher::logRequestBody() const {
  std::lock_guard lock(mutex_);
  return logRequestBody_;
}

void VXTHTTPFetcher::setLogRequestBody(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  // The text stands in for the request body in one log entry. logFetchWithError takes it out when
  // it builds that entry, after which logRequestBody returns nullopt.
  logRequestBody_ = std::move(text);
}

std::optional<std::string> VXTHTTPFetcher::logResponseBody() const {
  std::lock_guard lock(mutex_);
  return logResponseBody_;
}

void VXTHTTPFetcher::setLogResponseBody(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  // Used once, like the request text, and preferred to the received body; the byte count in the
  // entry still comes from downloadedLength_.
  logResponseBody_ = std::move(text);
}

bool VXTHTTPFetcher::shouldDeferResponseBodyLogging() const {
  std::lock_guard lock(mutex_);
  return deferResponseBodyLogging_;
}

void VXTHTTPFetcher::setShouldDeferResponseBodyLogging(bool defer) {
  bool writeNow = false;
  {
    std::lock_guard lock(mutex_);
    // Only a change from true to false asks for an entry. False to false gives writeNow false, and
    // so does a fetch whose error is already logged.
    writeNow = deferResponseBodyLogging_ && !defer && !hasLoggedError_;
    deferResponseBodyLogging_ = defer;
  }
  // The lock is released before posting, and the posted call takes it afresh because
  // logFetchWithError asserts that it is held. The captured pointer keeps the fetcher alive until
  // then; shared_from_this needs the fetcher to be owned by a shared_ptr.
  if (writeNow)
    platform::RunLoop::main().post([self = shared_from_this()] {
      std::lock_guard lock(self->mutex_);
      VXTHTTPFetcherLogging::logFetchWithError(*self, std::nullopt);
    });
}

std::string VXTHTTPFetcher::description() const {
  std::lock_guard lock(mutex_);
  return platform::format("%@ %p (%@)", "VXTHTTPFetcher", static_cast<const void*>(this),
                          request_ ? request_->url().absoluteString() : std::string("(null)"));
}
