#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "Shared/SSOAuth/SSOService.h"
#include "Shared/SSOAuth/UI/SSOCookieFetchRequest.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewDelegate.h"

// Puts an account's web login cookies into the web views' cookie store: it loads the account's
// token-login URL in a hidden web view until the page is redirected to the requested continue
// URL. Requests are served one at a time, in arrival order; a failed one does not stop the
// queue. Main thread only.
class SSOCookieFetcher : public platform::WebViewDelegate,
                         public std::enable_shared_from_this<SSOCookieFetcher> {
  struct PassKey {
    explicit PassKey() = default;
  };

 public:
  static constexpr double kDefaultFetchTimeout = 20.0;

  static std::shared_ptr<SSOCookieFetcher> create(std::shared_ptr<SSOService> service);
  SSOCookieFetcher(PassKey, std::shared_ptr<SSOService> service);
  ~SSOCookieFetcher() override;

  void fetchCookiesForIdentity(std::shared_ptr<SSOIdentity> identity,
                               std::optional<std::string> service, platform::Url continueURL,
                               SSOCookieFetchRequest::Callback callback);
  double fetchTimeout() const { return fetchTimeout_; }
  void setFetchTimeout(double seconds) { fetchTimeout_ = seconds; }
  const std::shared_ptr<platform::WebView>& cookieFetchWebView() const { return webView_; }

  // Whether a load reaches the continue URL: it holds it, and with a service also "auth=".
  static bool isURL(const platform::Url& url, const platform::Url& terminationURL,
                    const std::optional<std::string>& service);

  // WebViewDelegate.
  std::optional<bool> webViewShouldStartLoad(platform::WebView& webView,
                                             const platform::UrlRequest& request,
                                             platform::WebViewNavigationType type) override;
  void webViewDidFinishLoad(platform::WebView& webView) override;
  void webViewDidFailLoad(platform::WebView& webView, const platform::Error& error) override;

 private:
  void performFetchRequest(const std::shared_ptr<SSOCookieFetchRequest>& request);
  void currentRequestDidFinishWithError(const std::optional<platform::Error>& error);
  void timeoutDidFire();

  const std::shared_ptr<SSOService> ssoService_;
  std::deque<std::shared_ptr<SSOCookieFetchRequest>> requestQueue_;
  std::shared_ptr<platform::WebView> webView_;
  std::shared_ptr<SSOCookieFetchRequest> currentRequest_;
  bool continueURLStartedLoading_ = false;
  platform::TaskHandle timeoutTimer_;
  double fetchTimeout_ = kDefaultFetchTimeout;
};
