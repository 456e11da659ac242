#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Url.h"
#include "platform/net/HttpCookieStorage.h"
#include "platform/net/UrlRequest.h"
#include "platform/ui/Observable.h"
#include "platform/ui/View.h"
#include "platform/ui/WebViewDelegate.h"
#include "platform/ui/WebViewEngine.h"

namespace platform {

class WebViewClass : public ViewClass {
 public:
  static const WebViewClass& shared();
  std::string_view name() const override { return "WebView"; }
  const ViewClass* superclass() const override { return &ViewClass::shared(); }
};

// A web page in a view. The page itself comes from an engine (WebViewEngine): the host's native
// engine laid over the view's frame, or a fake in tests; the view tells its delegate what the
// engine does. Main thread only.
class WebView : public View, private WebViewEngineClient {
 public:
  // With the shared factory's engine.
  WebView();
  explicit WebView(std::shared_ptr<WebViewEngine> engine);
  ~WebView() override;

  const ViewClass& metadata() const override { return WebViewClass::shared(); }

  void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

  void loadRequest(const UrlRequest& request);
  void loadHtmlString(const std::string& html, const std::optional<Url>& baseUrl = std::nullopt);
  // The main frame's request: the one loading, else the one shown.
  std::optional<UrlRequest> request() const;

  bool canGoBack() const;
  bool canGoForward() const;
  void goBack();
  void goForward();
  // The shown page again; with none shown yet, the page last asked for with loadRequest.
  void reload();
  void stopLoading();
  bool isLoading() const;

  // The script's result as text; empty when it has none.
  std::string evaluateScript(const std::string& script);

  bool scalesPageToFit() const { return scalesPageToFit_; }
  void setScalesPageToFit(bool scales);
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled);
  // The page's scroll offset, as the engine last reported it.
  Point contentOffset() const { return contentOffset_.get(); }
  ObservationToken observeContentOffset(Observable<Point>::Observer observer) {
    return contentOffset_.observe(std::move(observer));
  }

  // The cookie jar the pages share: each navigation sends its cookies, and the cookies the
  // pages set are stored in it. Without one the engine keeps its own.
  const std::shared_ptr<HttpCookieStorage>& cookieStorage() const { return cookieStorage_; }
  void setCookieStorage(std::shared_ptr<HttpCookieStorage> storage);

  // The given width and the height of the page's content once a page has loaded (however tall
  // the view is); the given size before.
  Size sizeThatFits(Size size) const override;
  // Told when the page's size changes (its content laid out again at a new width, say): a view
  // sized by its page sizes it again.
  ObservationToken observeContentSize(Observable<Size>::Observer observer) {
    return contentSize_.observe(std::move(observer));
  }

  void layoutSubviews() override;
  void didMoveToWindow() override;

 protected:
  void didSetUp() override;

 private:
  void updatePlacement();
  // Hands the storage's cookies to the engine unless it holds them already.
  void sendStoredCookies();

  // WebViewEngineClient.
  bool engineShouldStartLoad(const UrlRequest& request, WebViewNavigationType type) override;
  void engineDidStartLoad() override;
  void engineDidFinishLoad() override;
  void engineDidFailLoad(const Error& error) override;
  void engineDidScroll(Point contentOffset) override;
  void engineDidChangeCookies(const std::vector<HttpCookie>& cookies) override;
  void engineShowsStill(std::shared_ptr<const Image> still) override;
  std::shared_ptr<const Image> seeThroughPicture() const override;
  void engineDidChangeContentSize(Size size) override;
  WebViewPlacement placement() const override;

  std::shared_ptr<WebViewEngine> engine_;
  std::weak_ptr<WebViewDelegate> delegate_;
  bool scalesPageToFit_ = false;
  bool scrollEnabled_ = true;
  Observable<Point> contentOffset_;
  Observable<Size> contentSize_;
  std::optional<WebViewPlacement> lastPlacement_;
  std::shared_ptr<HttpCookieStorage> cookieStorage_;
  // What the engine's jar holds as far as the view knows; empty until the view first sets it.
  std::optional<std::vector<HttpCookie>> engineCookies_;
};

}  // namespace platform
