#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Url.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Rect.h"
#include "platform/net/HttpCookie.h"
#include "platform/net/UrlRequest.h"
#include "platform/ui/WebViewNavigationType.h"

namespace platform {

// Where a web view is, so that a host can lay a native page view over it.
struct WebViewPlacement {
  // The view's bounds in its window's space and on the screen (the smallest upright rectangle
  // around them), in points; empty while the view is in no window.
  Rect frameInWindow;
  Rect frameOnScreen;
  // In a visible window, and neither the view nor a superview hidden or transparent.
  bool visible = false;
  // Where on the screen a page laid over the view shows and takes input: the frame inside the
  // superviews that clip it, less what is drawn over it along its edges and takes touches (a
  // bar); empty while the view is not visible or nothing of it is.
  Rect liveOnScreen;
  // Something drawn after the view that takes touches (a later sibling's content, a window
  // above, such as a dialog's) lies over the live part other than along its edges: a page laid
  // over the view would hide it.
  bool obstructed = false;
  // What is drawn over the live part but takes no touches (a picture, such as a fade at the
  // page's foot, in a view that is not user-interaction enabled): the smallest rectangle around
  // it inside the live part, empty when there is none. The page stays live under it (clicks and
  // the wheel reach the page there); the host draws the client's seeThroughPicture over it.
  Rect seeThroughOnScreen;
  // Changes whenever what is drawn there may have changed.
  std::uint64_t seeThroughVersion = 0;

  bool operator==(const WebViewPlacement&) const = default;
};

// What an engine reports to the web view it serves. Every call is made on the main thread.
// The web view may be released from inside any of them (its delegate may drop it), so an
// engine keeps itself alive across each call and touches nothing of the view afterwards.
class WebViewEngineClient {
 public:
  virtual ~WebViewEngineClient() = default;
  // Before every main-frame navigation (programmatic loads, links, forms, redirects, history,
  // reloads); false: the engine drops it and reports nothing more about it.
  virtual bool engineShouldStartLoad(const UrlRequest& request, WebViewNavigationType type) = 0;
  virtual void engineDidStartLoad() = 0;
  virtual void engineDidFinishLoad() = 0;
  // See WebViewDelegate::webViewDidFailLoad for the domains and codes.
  virtual void engineDidFailLoad(const Error& error) = 0;
  virtual void engineDidScroll(Point contentOffset) = 0;
  // Cookies the pages set or changed, a removed one as an expired copy. Those a main-frame
  // load set come before its finish.
  virtual void engineDidChangeCookies(const std::vector<HttpCookie>& cookies) = 0;
  // A picture of the page for the view to draw in its place where the engine does not show the
  // page itself (it is obstructed, or under what is drawn along its edges); none once the
  // engine shows all of it again.
  virtual void engineShowsStill(std::shared_ptr<const Image> /*still*/) {}
  // What lies over the placement's seeThroughOnScreen, drawn as the app draws it on a clear
  // background at the screen's scale, the size of that rectangle; null when nothing does.
  virtual std::shared_ptr<const Image> seeThroughPicture() const { return nullptr; }
  // The laid-out page's size changed (see WebViewEngine::contentSize), as at a new width.
  virtual void engineDidChangeContentSize(Size /*size*/) {}
  // The current placement. The web view also pushes it with setPlacement when it notices a
  // change; a host polls this once per frame for moves of its superviews.
  virtual WebViewPlacement placement() const = 0;
};

// The page engine behind a web view: the desktop host's native engine, or a scriptable fake in
// tests. Each web view owns its engine and releases it with itself, so a host's engine removes
// its native view when destroyed. Main thread only. Calls that start navigations ask the
// client first.
class WebViewEngine {
 public:
  using Factory = std::function<std::shared_ptr<WebViewEngine>()>;

  virtual ~WebViewEngine() = default;

  // The documented shared factory that web views made without an engine use. Until a host
  // installs one, they get an engine that never loads anything and answers every script with
  // an empty string.
  static void setFactory(Factory factory);
  static std::shared_ptr<WebViewEngine> make();

  // Set once, before any other call; held weakly.
  virtual void setClient(std::weak_ptr<WebViewEngineClient> client) = 0;

  virtual void loadRequest(const UrlRequest& request) = 0;
  // The page is the text; relative references resolve against the base URL when there is one.
  virtual void loadHtmlString(const std::string& html, const std::optional<Url>& baseUrl) = 0;
  // The main frame's request: the one being loaded, else the one shown; empty before any.
  virtual std::optional<UrlRequest> currentRequest() const = 0;

  virtual bool canGoBack() const = 0;
  virtual bool canGoForward() const = 0;
  virtual void goBack() = 0;
  virtual void goForward() = 0;
  // Loads the shown page again; while no page is shown (every load so far failed before it
  // showed anything), the request last given to loadRequest. Either asks as a reload.
  virtual void reload() = 0;
  virtual void stopLoading() = 0;
  virtual bool isLoading() const = 0;

  // Runs the script in the main frame and answers its result as text, synchronously; empty
  // when there is none. An engine that cannot run scripts synchronously answers at least
  // "document.title" and "navigator.userAgent" from what it knows.
  virtual std::string evaluateScript(const std::string& script) = 0;

  // Pages are zoomed to the view's width (else shown at their own width).
  virtual void setScalesPageToFit(bool scales) = 0;
  // Whether the user can scroll the page inside the view.
  virtual void setScrollEnabled(bool enabled) = 0;
  // The laid-out page's size in points at the view's width: the width it takes, and the height
  // of its document (to the foot of its lowest box, its trailing margins included), whatever the
  // view's own height; zero before a page has loaded. Measured again when the width changes.
  virtual Size contentSize() const = 0;

  virtual void setPlacement(const WebViewPlacement& placement) = 0;

  // The engine's whole cookie jar from now on, in place of what it held; a navigation waits
  // until the jar is in place.
  virtual void setCookies(const std::vector<HttpCookie>& cookies) = 0;
};

}  // namespace platform
