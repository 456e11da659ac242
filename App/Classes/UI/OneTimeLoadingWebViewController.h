/*
 * Declares a screen that is both the controller of a web page and the delegate of its web view.
 * The constructor only stores the address and the texts; the views come with loadView(), which
 * also starts the load. From then on the WebViewDelegate callbacks drive the screen.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "App/Classes/UI/OneTimeLoadingWebView.h"
#include "App/Classes/UI/OneTimeLoadingWebViewControllerDelegate.h"
#include "platform/core/Url.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebViewDelegate.h"
#include "ui-toolkit/navigation/VELUIViewController.h"

// One web page under a waiting page until it has loaded the first time. Links the user follows
// open outside the app.
class OneTimeLoadingWebViewController : public platform::ViewController,
                                        public VELUIViewController,
                                        public platform::WebViewDelegate {
 public:
  OneTimeLoadingWebViewController(platform::Url url, std::optional<std::string> loadingTopText,
                                  std::optional<std::string> loadingBottomText);

  const platform::Url& url() const { return url_; }
  const std::optional<std::string>& loadingTopText() const { return loadingTopText_; }
  const std::optional<std::string>& loadingBottomText() const { return loadingBottomText_; }
  // Made with the view.
  const std::shared_ptr<OneTimeLoadingWebView>& loadingWebView() const { return loadingWebView_; }

  // Null when no delegate was set or when it has been destroyed since.
  std::shared_ptr<OneTimeLoadingWebViewControllerDelegate> delegate() const {
    return delegate_.lock();
  }
  void setDelegate(std::weak_ptr<OneTimeLoadingWebViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  void loadView() override;
  // Keeps the page below the toolkit's navigation header.
  std::optional<bool> extendsToTopEdge() const override { return false; }

  // WebViewDelegate.
  std::optional<bool> webViewShouldStartLoad(platform::WebView& webView,
                                             const platform::UrlRequest& request,
                                             platform::WebViewNavigationType type) override;
  void webViewDidFinishLoad(platform::WebView& webView) override;
  void webViewDidFailLoad(platform::WebView& webView, const platform::Error& error) override;

 private:
  platform::Url url_;
  // Unset leaves the loading view's own text alone, while an empty string replaces it.
  std::optional<std::string> loadingTopText_;
  std::optional<std::string> loadingBottomText_;
  // Null before loadView(). webViewDidFinishLoad() uses it unchecked, since loadView() fills it
  // before it registers for callbacks.
  std::shared_ptr<OneTimeLoadingWebView> loadingWebView_;
  // Weak, so an owner that is also the delegate forms no reference cycle with this screen.
  std::weak_ptr<OneTimeLoadingWebViewControllerDelegate> delegate_;
};
