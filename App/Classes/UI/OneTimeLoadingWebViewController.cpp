/*
 * Builds the web screen and answers its web view's callbacks. loadView() creates the views, fills
 * in the optional texts and starts the request; the callbacks then uncover the page, divert
 * followed links or pass a failure to the delegate.
 */
#include "App/Classes/UI/OneTimeLoadingWebViewController.h"

#include "internal/AppUISupport.h"
#include "platform/net/UrlRequest.h"

OneTimeLoadingWebViewController::OneTimeLoadingWebViewController(
    platform::Url url, std::optional<std::string> loadingTopText,
    std::optional<std::string> loadingBottomText)
    : url_(std::move(url)),
      loadingTopText_(std::move(loadingTopText)),
      loadingBottomText_(std::move(loadingBottomText)) {}

void OneTimeLoadingWebViewController::loadView() {
  loadingWebView_ = platform::View::make<OneTimeLoadingWebView>();
  // The view was made just above and no fade has run, so the loading view is still there to take
  // the texts.
  const auto& loading = loadingWebView_->loadingView();
  if (loadingTopText_) loading->topTextView()->setText(*loadingTopText_);
  if (loadingBottomText_) loading->bottomTextView()->setText(*loadingBottomText_);
  loadingWebView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                       platform::AutoresizingFlexibleHeight);
  setView(loadingWebView_);
  const auto self = std::static_pointer_cast<OneTimeLoadingWebViewController>(shared_from_this());
  // Set before loadRequest(), so that the first navigation already passes through this controller.
  loadingWebView_->webView()->setDelegate(std::weak_ptr<platform::WebViewDelegate>(self));
  loadingWebView_->webView()->loadRequest(platform::UrlRequest(url_));
}

std::optional<bool> OneTimeLoadingWebViewController::webViewShouldStartLoad(
    platform::WebView& /*webView*/, const platform::UrlRequest& request,
    platform::WebViewNavigationType type) {
  if (type != platform::WebViewNavigationType::LinkClicked) return true;
  app_ui::openURL(request.url().absoluteString());
  return false;
}

void OneTimeLoadingWebViewController::webViewDidFinishLoad(platform::WebView& /*webView*/) {
  // Runs for later page loads too; stopLoading() returns at once when the loading view is gone.
  loadingWebView_->stopLoading();
}

void OneTimeLoadingWebViewController::webViewDidFailLoad(platform::WebView& /*webView*/,
                                                         const platform::Error& error) {
  // Only reports: the waiting page stays up unless the delegate acts.
  if (const auto delegate = delegate_.lock())
    delegate->oneTimeLoadingWebViewControllerDidFailLoadWithError(*this, error);
}
