#pragma once

// The desktop host's page engine.

#include <webkit/webkit.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/PassKey.h"
#include "platform/ui/WebViewEngine.h"

namespace platform {

class WebOverlay;

// A WebKitGTK web view behind a web-view facade, laid over the host window at the facade's
// place. Main-frame navigations ask the client; load events and failures are reported to it.
// Each engine has its own cookie jar, in memory only; what the pages change in it is read back
// (WebKit answers asynchronously) and reported before the load that set it is reported finished.
// Main thread only.
class WebKitWebViewEngine final : public WebViewEngine,
                                  public std::enable_shared_from_this<WebKitWebViewEngine> {
 public:
  // Seconds a script may run before evaluateScript gives up on its result.
  static constexpr double kScriptTimeout = 5;

  // Not shown anywhere without an overlay.
  static std::shared_ptr<WebKitWebViewEngine> create(const std::shared_ptr<WebOverlay>& overlay);
  ~WebKitWebViewEngine() override;

  // WebViewEngine.
  void setClient(std::weak_ptr<WebViewEngineClient> client) override;
  void loadRequest(const UrlRequest& request) override;
  void loadHtmlString(const std::string& html, const std::optional<Url>& baseUrl) override;
  std::optional<UrlRequest> currentRequest() const override;
  bool canGoBack() const override;
  bool canGoForward() const override;
  void goBack() override;
  void goForward() override;
  void reload() override;
  void stopLoading() override;
  bool isLoading() const override;
  std::string evaluateScript(const std::string& script) override;
  void setScalesPageToFit(bool scales) override;
  void setScrollEnabled(bool enabled) override;
  Size contentSize() const override { return contentSize_; }
  void setPlacement(const WebViewPlacement& placement) override;
  void setCookies(const std::vector<HttpCookie>& cookies) override;

  const WebViewPlacement& placement() const { return placement_; }
  // Whether the page scrolls inside its view (else the app's views around it scroll).
  bool scrollsItself() const { return scrollEnabled_; }
  // Asks the client for the placement again; answers whether it changed.
  bool refreshPlacement();

  WebKitWebViewEngine(PassKey<WebKitWebViewEngine>, std::weak_ptr<WebOverlay> overlay);

 private:
  static gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                               WebKitPolicyDecisionType type, gpointer data);
  static void loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data);
  static gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                             gpointer data);
  static void cookiesChanged(WebKitCookieManager*, gpointer data);
  void startLoad(const UrlRequest& request);
  WebKitCookieManager* cookieManager() const;
  // Reads the jar back and reports what the pages changed in it; waits for a jar being set.
  void readCookies();
  void cookiesRead(unsigned generation, std::vector<HttpCookie> jar);
  void cookiesSet();
  // Reports a finished load once nothing is left to read or set.
  bool finishIsDue() const;
  void reportFinishIfDue();
  void reportFinish();
  void deliverFinish();
  // Measures the shown page, then zooms it to the view's width when asked to; then done.
  void measureContent(std::function<void()> done = {});
  // The same, measured again up to `retries` times while the page is not laid out at the view's
  // width yet.
  void measureContent(std::function<void()> done, int retries);
  // Whether a page laid out this many CSS pixels wide fills the view's width.
  bool laidOutAtViewWidth(float cssWidth) const;
  // The same, in a view that is shown: one that is not keeps the width it was last laid out at.
  bool shownAtViewWidth(float cssWidth) const;
  // Whether the page's zoom was judged at the view's present width.
  bool fittedAtViewWidth() const;
  // Fits a page measured at the view's width, then tells the client of a new size.
  void contentMeasured(Size size, bool atViewWidth);
  void fitPage(float pageWidth);
  // The page was drawn again: the picture the client draws under what covers part of it
  // follows.
  static void pageDrawn(GdkPaintable*, gpointer data);
  void showStill(std::shared_ptr<const Image> still);
  // What WebKit's news changed shows in the next frame.
  void requestFrame() const;
  // Runs the task from an idle call (or a timer's, the milliseconds on) while the engine lives.
  void later(std::function<void(WebKitWebViewEngine&)> task, guint milliseconds = 0);

  WebKitNetworkSession* session_ = nullptr;  // a reference of ours
  WebKitSettings* settings_ = nullptr;       // a reference of ours
  WebKitWebView* view_ = nullptr;            // a reference of ours
  // The web view as last drawn (a reference of ours). GTK drops a widget's own picture as soon
  // as it asks to be drawn again, which WebKit does with each change of the page; this one
  // holds until the next draw, for the picture the client shows while the view is hidden.
  GdkPaintable* drawn_ = nullptr;
  std::weak_ptr<WebOverlay> overlay_;
  std::weak_ptr<WebViewEngineClient> client_;
  WebViewPlacement placement_;
  // The last request loaded through loadRequest, with the fields WebKit does not report.
  std::optional<UrlRequest> requested_;
  // A load has shown a page (WebKit has one to reload).
  bool shownPage_ = false;
  // The next navigation is the load reload started in place of WebKit's own.
  bool reloadingRequested_ = false;
  bool loadFailed_ = false;
  bool scalesPageToFit_ = false;
  bool scrollEnabled_ = true;
  Size contentSize_;
  // The view's width, in whole points, at which the page's zoom was judged: none until a
  // measure at the view's width has judged it, for each page.
  std::optional<float> fittedWidth_;
  // The jar as last set or read; a read started before the latest set is stale.
  std::vector<HttpCookie> cookies_;
  unsigned cookieGeneration_ = 0;
  int cookieWrites_ = 0;
  int cookieReads_ = 0;
  bool readAfterWrites_ = false;
  bool finishPending_ = false;
  // A finished load waits for the page's measure; finishes_ numbers them.
  bool finishMeasuring_ = false;
  unsigned finishes_ = 0;
  // The client draws a picture of the page.
  bool showsStill_ = false;
  // Only part of the page is live: the client draws its picture under what covers the rest,
  // renewed whenever the page is drawn again.
  bool partlyLive_ = false;
  // The client's picture is the page as last drawn.
  bool stillCurrent_ = false;
  // Allowed navigations waiting for a jar being set (references of ours).
  std::vector<WebKitPolicyDecision*> heldDecisions_;
};

}  // namespace platform
