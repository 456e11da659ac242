/*
 * Drives one cookie request at a time from token URL to callback, with currentRequest_ as the busy
 * marker. The service supplies a login URL, the web view loads it, and the delegate methods watch
 * for the continue URL. Success, a failed load, a time-out and a failed token request all end in
 * currentRequestDidFinishWithError, which moves the queue on before it reports.
 */
#include "Shared/SSOAuth/UI/SSOCookieFetcher.h"

#include "platform/core/Assert.h"
#include "platform/net/UrlError.h"
#include "toolbox/VXTHTTPFetcher.h"

std::shared_ptr<SSOCookieFetcher> SSOCookieFetcher::create(std::shared_ptr<SSOService> service) {
  return std::make_shared<SSOCookieFetcher>(PassKey(), std::move(service));
}

SSOCookieFetcher::SSOCookieFetcher(PassKey, std::shared_ptr<SSOService> service)
    : ssoService_(std::move(service)) {
  PLATFORM_ASSERT(ssoService_ != nullptr, "An SSOService is required.");
}

SSOCookieFetcher::~SSOCookieFetcher() {
  // A caller may still hold the web view from cookieFetchWebView(), so it is detached from this
  // object first.
  if (webView_) webView_->setDelegate({});
}

void SSOCookieFetcher::fetchCookiesForIdentity(std::shared_ptr<SSOIdentity> identity,
                                               std::optional<std::string> service,
                                               platform::Url continueURL,
                                               SSOCookieFetchRequest::Callback callback) {
  auto request = SSOCookieFetchRequest::requestForIdentity(
      std::move(identity), std::move(service), std::move(continueURL), std::move(callback));
  // While A runs, B and C wait as [B, C]; B starts when A ends, whatever A's result.
  if (currentRequest_)
    requestQueue_.push_back(std::move(request));
  else
    performFetchRequest(request);
}

bool SSOCookieFetcher::isURL(const platform::Url& url, const platform::Url& terminationURL,
                             const std::optional<std::string>& service) {
  // A substring test, so text after the continue URL does matter: for service "mail", the URL
  // followed by "?auth=x" matches and the bare URL does not. Without a service both match.
  const std::string text = url.absoluteString();
  if (text.find(terminationURL.absoluteString()) == std::string::npos) return false;
  return !service || text.find("auth=") != std::string::npos;
}

void SSOCookieFetcher::performFetchRequest(const std::shared_ptr<SSOCookieFetchRequest>& request) {
  currentRequest_ = request;
  // A true value left from the previous request would end this one at its first finished page.
  continueURLStartedLoading_ = false;
  std::weak_ptr<SSOCookieFetcher> weakSelf = shared_from_this();
  ssoService_->requestTokenAuthURLForIdentity(
      request->identity, request->continueURL.absoluteString(), request->service, std::nullopt,
      [weakSelf, request](const std::optional<platform::Url>& url,
                          const std::optional<platform::Error>& error) {
        const auto self = weakSelf.lock();
        // Drops a reply that arrives after its request has ended. Pointers are compared, so two
        // requests with equal arguments stay distinct.
        if (!self || self->currentRequest_ != request) return;
        if (error || !url) {
          self->currentRequestDidFinishWithError(error.value_or(
              platform::Error(platform::UrlError::kDomain, platform::UrlError::kUnsupportedUrl)));
          return;
        }
        // Queued requests share one web view; it is made again only after the queue has run dry
        // and released it.
        if (!self->webView_) {
          self->webView_ = platform::View::make<platform::WebView>();
          self->webView_->setDelegate(self);
          // The login cookies the page sets go where the app's fetchers read them.
          self->webView_->setCookieStorage(VXTHTTPFetcher::staticCookieStorage());
        }
        self->webView_->loadRequest(platform::UrlRequest(*url));
      });
}

std::optional<bool> SSOCookieFetcher::webViewShouldStartLoad(platform::WebView& /*webView*/,
                                                             const platform::UrlRequest& request,
                                                             platform::WebViewNavigationType) {
  if (!currentRequest_) return false;
  // Only notes the arrival. The load still goes ahead, and success is reported when a page
  // finishes.
  if (isURL(request.url(), currentRequest_->continueURL, currentRequest_->service))
    continueURLStartedLoading_ = true;
  return true;
}

void SSOCookieFetcher::webViewDidFinishLoad(platform::WebView& webView) {
  // Each finished page restarts the wait. With 20 seconds, pages finishing at 0, 15 and 30 move
  // the deadline from 20 to 35 and then to 50.
  timeoutTimer_ = {};
  if (continueURLStartedLoading_) {
    // The callback may release the last outside owner, so this reference keeps the object alive
    // until the method returns.
    const auto self = shared_from_this();
    webView.stopLoading();
    currentRequestDidFinishWithError(std::nullopt);
    return;
  }
  // The login must reach the continue URL within the time-out after the last finished page.
  std::weak_ptr<SSOCookieFetcher> weakSelf = shared_from_this();
  timeoutTimer_ = platform::RunLoop::main().postAfter(fetchTimeout_, [weakSelf] {
    if (const auto self = weakSelf.lock()) self->timeoutDidFire();
  });
}

void SSOCookieFetcher::webViewDidFailLoad(platform::WebView& /*webView*/,
                                          const platform::Error& error) {
  // A cancelled load does not count as a failure: the request stays current and can still succeed
  // or time out.
  if (error.domain() == platform::UrlError::kDomain &&
      error.code() == platform::UrlError::kCancelled)
    return;
  if (currentRequest_) currentRequestDidFinishWithError(error);
}

void SSOCookieFetcher::timeoutDidFire() {
  const auto self = shared_from_this();
  if (webView_) webView_->stopLoading();
  if (currentRequest_)
    currentRequestDidFinishWithError(
        platform::Error(platform::UrlError::kDomain, platform::UrlError::kTimedOut));
}

void SSOCookieFetcher::currentRequestDidFinishWithError(
    const std::optional<platform::Error>& error) {
  timeoutTimer_ = {};
  // Copied out because the reset below may free the request that holds it.
  const auto callback = currentRequest_ ? currentRequest_->callback : nullptr;
  currentRequest_.reset();
  if (!requestQueue_.empty()) {
    const auto next = requestQueue_.front();
    requestQueue_.pop_front();
    performFetchRequest(next);
  } else if (webView_) {
    webView_->setDelegate({});
    webView_.reset();
  }
  // Runs last, when the state is already consistent, so the callback may ask for another fetch: it
  // starts at once if nothing is running, or else joins the queue.
  if (callback) callback(error);
}
