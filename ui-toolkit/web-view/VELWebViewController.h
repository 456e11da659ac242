#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Url.h"
#include "platform/net/UrlRequest.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Observable.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewDelegate.h"
#include "ui-toolkit/navigation/VELUIViewController.h"
#include "ui-toolkit/web-view/VELWebViewControllerDelegate.h"

// When the toolbar shows, unless an update asks to show it always. Any other value shows it
// always, as kAlways does.
enum VELWebViewToolbarStyle : std::int32_t {
  // Shown when the screen is modal, else only while the page can go back.
  VELWebViewToolbarStyleDefault = 0,
  VELWebViewToolbarStyleAlways = 1,
  VELWebViewToolbarStyleWhenCanGoBack = 2,
  VELWebViewToolbarStyleNever = 3,
};

// One web page on the toolkit's navigation controller: the title follows the page (the loading
// text while it loads), a spinner sits in the header while loading, and the footer is a toolbar
// with back, forward, reload and action buttons. A lone screen of a presented navigation
// controller gets a close button. A failed load that the delegate does not take shows in an
// error dialog. Main thread only.
class VELWebViewController : public platform::ViewController,
                             public VELUIViewController,
                             public platform::WebViewDelegate {
 public:
  explicit VELWebViewController(std::optional<platform::UrlRequest> request = std::nullopt);
  explicit VELWebViewController(const platform::Url& url);

  void loadRequest(const platform::UrlRequest& request);
  void loadURL(const platform::Url& url);
  const std::optional<platform::UrlRequest>& request() const { return request_; }

  // Made when the view loads.
  const std::shared_ptr<platform::WebView>& webView() const { return webView_; }
  const std::shared_ptr<platform::ActivityIndicatorView>& activityIndicator() const {
    return activityIndicator_;
  }
  const std::shared_ptr<platform::BarButtonItem>& activityBarButtonItem() const {
    return activityBarButtonItem_;
  }

  bool isShowingLoadingTitle() const { return showingLoadingTitle_; }
  bool isModal() const { return modal_; }
  bool isVisible() const { return visible_; }

  // Off: "tel" and "facetime" links load without asking the delegate.
  bool disableDefaultDialerRequestHandling() const { return disableDialerHandling_; }
  void setDisableDefaultDialerRequestHandling(bool disable) { disableDialerHandling_ = disable; }

  std::int32_t toolbarStyle() const { return toolbarStyle_; }
  void setToolbarStyle(std::int32_t style);
  std::shared_ptr<VELWebViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<VELWebViewControllerDelegate>& delegate);

  // Button actions.
  void didTapBackButton();
  void didTapForwardButton();
  void didTapReload();
  void didTapAction();
  void didTapClose();

  // ViewController.
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  bool canPerformAction(std::string_view action, const platform::Responder* sender) const override;
  void performAction(std::string_view action, platform::Responder* sender) override;

  // VELUIViewController.
  std::optional<ViewPointer> footerView() const override { return footerView_; }
  bool setFooterView(ViewPointer view) override;
  bool loadFooterViewWithBounds(const Rect& bounds) override;

  // WebViewDelegate.
  std::optional<bool> webViewShouldStartLoad(platform::WebView& webView,
                                             const platform::UrlRequest& request,
                                             platform::WebViewNavigationType type) override;
  void webViewDidStartLoad(platform::WebView& webView) override;
  void webViewDidFinishLoad(platform::WebView& webView) override;
  void webViewDidFailLoad(platform::WebView& webView, const platform::Error& error) override;

 private:
  void scrollViewDidScroll(platform::Point contentOffset);
  void makeActivityBarButtonItem();
  void showSpinner();
  void hideSpinner();
  void showLoadingTitle();
  void showPageTitle();
  void updateToolbar(bool showAlways, bool animated);
  void updateToolbarActionButtonVisibility();
  bool toolbarHiddenByStyle() const;

  std::optional<std::string> previousTitle_;
  std::shared_ptr<platform::ActivityIndicatorView> activityIndicator_;
  std::shared_ptr<platform::BarButtonItem> activityBarButtonItem_;
  std::shared_ptr<platform::WebView> webView_;
  std::optional<platform::UrlRequest> request_;
  bool showingLoadingTitle_ = false;
  bool modal_ = false;
  bool visible_ = false;
  bool lastLoadFailed_ = false;
  bool disableDialerHandling_ = false;
  ViewPointer footerView_;
  std::int32_t toolbarStyle_ = VELWebViewToolbarStyleDefault;
  std::weak_ptr<VELWebViewControllerDelegate> delegate_;
  platform::ObservationToken contentOffsetToken_;
};
