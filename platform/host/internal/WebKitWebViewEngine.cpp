#include "internal/WebKitWebViewEngine.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <string_view>

#include "internal/WebOverlay.h"
#include "internal/WidgetImage.h"
#include "platform/core/Assert.h"
#include "platform/core/Clock.h"
#include "platform/net/UrlError.h"
#include "platform/ui/WebViewError.h"

namespace platform {
namespace {

WebViewNavigationType navigationType(WebKitNavigationType type) {
  switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
      return WebViewNavigationType::LinkClicked;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
      return WebViewNavigationType::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
      return WebViewNavigationType::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
      return WebViewNavigationType::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
      return WebViewNavigationType::FormResubmitted;
    case WEBKIT_NAVIGATION_TYPE_OTHER:
      break;
  }
  return WebViewNavigationType::Other;
}

std::optional<UrlRequest> requestFrom(WebKitURIRequest* native) {
  const char* uri = webkit_uri_request_get_uri(native);
  const auto url = Url::parse(uri ? uri : "");
  if (!url) return std::nullopt;
  UrlRequest request(*url);
  if (const char* method = webkit_uri_request_get_http_method(native)) request.setMethod(method);
  if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(native)) {
    soup_message_headers_foreach(
        headers,
        +[](const char* name, const char* value, gpointer data) {
          static_cast<UrlRequest*>(data)->headers().append(name, value);
        },
        &request);
  }
  return request;
}

UrlError::Code urlErrorCode(const GError& error) {
  if (error.domain == WEBKIT_NETWORK_ERROR) {
    if (error.code == WEBKIT_NETWORK_ERROR_CANCELLED) return UrlError::kCancelled;
    if (error.code == WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL) return UrlError::kUnsupportedUrl;
    return UrlError::kUnknown;
  }
  if (error.domain == G_RESOLVER_ERROR) return UrlError::kCannotFindHost;
  if (error.domain == G_TLS_ERROR) return UrlError::kSecureConnectionFailed;
  if (error.domain != G_IO_ERROR) return UrlError::kUnknown;
  switch (error.code) {
    case G_IO_ERROR_CANCELLED:
      return UrlError::kCancelled;
    case G_IO_ERROR_TIMED_OUT:
      return UrlError::kTimedOut;
    case G_IO_ERROR_CONNECTION_REFUSED:
      return UrlError::kCannotConnectToHost;
    case G_IO_ERROR_HOST_NOT_FOUND:
      return UrlError::kCannotFindHost;
    case G_IO_ERROR_NETWORK_UNREACHABLE:
      return UrlError::kNotConnectedToInternet;
    case G_IO_ERROR_CONNECTION_CLOSED:
      return UrlError::kNetworkConnectionLost;
    default:
      return UrlError::kUnknown;
  }
}

// Pages the engine will not show keep WebKit's codes in their own domain; the rest are
// network failures.
Error errorFrom(const GError& error, const std::string& failingUrl) {
  if (error.domain == WEBKIT_POLICY_ERROR) {
    switch (error.code) {
      case WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE:
        return WebViewError::make(WebViewError::kCannotShowMimeType, failingUrl);
      case WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE:
        return WebViewError::make(WebViewError::kFrameLoadInterrupted, failingUrl);
      default:
        return WebViewError::make(WebViewError::kCannotShowUrl, failingUrl);
    }
  }
  return UrlError::make(urlErrorCode(error), failingUrl);
}

using ScriptResult = std::function<void(std::optional<std::string>)>;

// Runs the script and hands its result as text to done (empty for undefined and null, none
// when the script failed). done is called exactly once, on the main thread.
void evaluate(WebKitWebView* view, const std::string& script, ScriptResult done) {
  // GLib hands the pointer back to the callback, which takes the function over again.
  auto pending = std::make_unique<ScriptResult>(std::move(done));
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<ScriptResult> done(static_cast<ScriptResult*>(data));
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        if (!value) return (*done)(std::nullopt);
        std::string text;
        if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
          char* chars = jsc_value_to_string(value);
          text = chars ? chars : "";
          g_free(chars);
        }
        g_object_unref(value);
        (*done)(std::move(text));
      },
      pending.release());
}

SoupCookie* soupCookieFrom(const HttpCookie& cookie) {
  SoupCookie* native = soup_cookie_new(cookie.name().c_str(), cookie.value().c_str(),
                                       cookie.domain().c_str(), cookie.path().c_str(), -1);
  if (cookie.expiresDate()) {
    GDateTime* expires =
        g_date_time_new_from_unix_utc(static_cast<gint64>(std::floor(*cookie.expiresDate())));
    soup_cookie_set_expires(native, expires);
    g_date_time_unref(expires);
  }
  soup_cookie_set_secure(native, cookie.isSecure());
  soup_cookie_set_http_only(native, cookie.isHttpOnly());
  return native;
}

HttpCookie cookieFrom(SoupCookie* native) {
  const auto text = [](const char* chars) { return std::string(chars ? chars : ""); };
  HttpCookie cookie(text(soup_cookie_get_name(native)), text(soup_cookie_get_value(native)),
                    text(soup_cookie_get_domain(native)), text(soup_cookie_get_path(native)));
  if (GDateTime* expires = soup_cookie_get_expires(native))
    cookie.setExpiresDate(static_cast<double>(g_date_time_to_unix(expires)));
  cookie.setSecure(soup_cookie_get_secure(native));
  cookie.setHttpOnly(soup_cookie_get_http_only(native));
  return cookie;
}

bool sameKey(const HttpCookie& a, const HttpCookie& b) {
  return a.name() == b.name() && a.domain() == b.domain() && a.path() == b.path();
}

// What became of the old jar: the new and changed cookies, and the removed ones expired.
std::vector<HttpCookie> cookieChanges(const std::vector<HttpCookie>& old,
                                      const std::vector<HttpCookie>& now) {
  std::vector<HttpCookie> changes;
  for (const auto& cookie : now)
    if (std::ranges::find(old, cookie) == old.end()) changes.push_back(cookie);
  for (const auto& cookie : old) {
    if (std::ranges::any_of(now, [&](const HttpCookie& c) { return sameKey(c, cookie); })) continue;
    HttpCookie removed = cookie;
    removed.setExpiresDate(Clock::shared()->now() - 1);
    changes.push_back(std::move(removed));
  }
  return changes;
}

// A pending GLib call's way back to its engine, which may be gone by then. It keeps the engine's
// network session: WebKit's call holds the session's cookie manager, which reads the session's
// data as it goes, and lets go of it only after the callback has returned; the session is
// released from an idle call, after that.
struct CookieCall {
  CookieCall(std::weak_ptr<WebKitWebViewEngine> engine, unsigned generation,
             WebKitNetworkSession* session)
      : engine(std::move(engine)),
        generation(generation),
        session(WEBKIT_NETWORK_SESSION(g_object_ref(session))) {}
  ~CookieCall() {
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        +[](gpointer held) {
          g_object_unref(held);
          return G_SOURCE_REMOVE;
        },
        session, nullptr);
  }
  CookieCall(const CookieCall&) = delete;
  CookieCall& operator=(const CookieCall&) = delete;

  std::weak_ptr<WebKitWebViewEngine> engine;
  unsigned generation = 0;
  WebKitNetworkSession* session;  // a reference of ours
};

constexpr const char* kNoScrolling = "html, body { overflow: hidden !important; }";

}  // namespace

std::shared_ptr<WebKitWebViewEngine> WebKitWebViewEngine::create(
    const std::shared_ptr<WebOverlay>& overlay) {
  auto engine = std::make_shared<WebKitWebViewEngine>(PassKey<WebKitWebViewEngine>(), overlay);
  if (overlay) overlay->add(GTK_WIDGET(engine->view_), engine);
  return engine;
}

namespace {

// Pages are drawn without OpenGL, as the window is: no GL rendering threads in any process.
WebKitSettings* makeSettings() {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  return settings;
}

// A web process measures its own memory by reading the whole of /proc/self/smaps, by default
// every 30 s, tens of milliseconds each time: at rest that was most of what the web process
// spent. The pages shown here are small and few; a look every five minutes is enough.
constexpr double kMemoryPollSeconds = 300;

// The web processes' context, made with the first web view and kept for the program's life
// as WebKit's default context would be.
WebKitWebContext* webContext() {
  static WebKitWebContext* const context = [] {
    WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_poll_interval(memory, kMemoryPollSeconds);
    auto* made = WEBKIT_WEB_CONTEXT(
        g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", memory, nullptr));
    webkit_memory_pressure_settings_free(memory);
    return made;
  }();
  return context;
}

}  // namespace

WebKitWebViewEngine::WebKitWebViewEngine(PassKey<WebKitWebViewEngine>,
                                         std::weak_ptr<WebOverlay> overlay)
    : session_(webkit_network_session_new_ephemeral()),
      settings_(makeSettings()),
      view_(WEBKIT_WEB_VIEW(g_object_ref_sink(
          g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", webContext(), "network-session",
                       session_, "settings", settings_, nullptr)))),
      drawn_(gtk_widget_paintable_new(GTK_WIDGET(view_))),
      overlay_(std::move(overlay)) {
  g_signal_connect(view_, "decide-policy", G_CALLBACK(decidePolicy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(loadChanged), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(loadFailed), this);
  g_signal_connect(cookieManager(), "changed", G_CALLBACK(cookiesChanged), this);
  g_signal_connect(drawn_, "invalidate-contents", G_CALLBACK(pageDrawn), this);
}

WebKitWebViewEngine::~WebKitWebViewEngine() {
  g_signal_handlers_disconnect_by_data(cookieManager(), this);
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(drawn_, this);
  for (WebKitPolicyDecision* decision : heldDecisions_) {
    webkit_policy_decision_ignore(decision);
    g_object_unref(decision);
  }
  webkit_web_view_stop_loading(view_);
  if (const auto overlay = overlay_.lock()) overlay->remove(GTK_WIDGET(view_));
  g_object_unref(drawn_);
  g_object_unref(view_);
  g_object_unref(settings_);
  g_object_unref(session_);
}

void WebKitWebViewEngine::requestFrame() const {
  if (const auto overlay = overlay_.lock()) overlay->requestFrame();
}

void WebKitWebViewEngine::later(std::function<void(WebKitWebViewEngine&)> task,
                                guint milliseconds) {
  struct Later {
    std::weak_ptr<WebKitWebViewEngine> engine;
    std::function<void(WebKitWebViewEngine&)> task;
  };
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, milliseconds,
      +[](gpointer data) {
        const auto* call = static_cast<Later*>(data);
        if (const auto self = call->engine.lock()) {
          self->requestFrame();
          call->task(*self);
        }
        return G_SOURCE_REMOVE;
      },
      std::make_unique<Later>(Later{weak_from_this(), std::move(task)}).release(),
      +[](gpointer data) { std::unique_ptr<Later>{static_cast<Later*>(data)}; });
}

void WebKitWebViewEngine::setClient(std::weak_ptr<WebViewEngineClient> client) {
  client_ = std::move(client);
}

void WebKitWebViewEngine::loadRequest(const UrlRequest& request) {
  reloadingRequested_ = false;
  startLoad(request);
}

void WebKitWebViewEngine::startLoad(const UrlRequest& request) {
  const std::string uri = request.url().absoluteString();
  WebKitURIRequest* native = webkit_uri_request_new(uri.c_str());
  // The method and body of a request are WebKit's own: only the header fields carry over.
  if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(native)) {
    for (const auto& [name, value] : request.headers().fields())
      soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  requested_ = request;
  webkit_web_view_load_request(view_, native);
  g_object_unref(native);
}

void WebKitWebViewEngine::loadHtmlString(const std::string& html,
                                         const std::optional<Url>& baseUrl) {
  reloadingRequested_ = false;
  const std::string base = baseUrl ? baseUrl->absoluteString() : std::string();
  webkit_web_view_load_html(view_, html.c_str(), baseUrl ? base.c_str() : nullptr);
}

std::optional<UrlRequest> WebKitWebViewEngine::currentRequest() const {
  const char* uri = webkit_web_view_get_uri(view_);
  // A first load that failed leaves WebKit's URI empty.
  if (!uri || !*uri) return std::nullopt;
  // WebKit follows the main frame's URI from the start of a load through its redirects; the
  // request as asked for is kept while it is still the one.
  if (requested_ && requested_->url().absoluteString() == uri) return requested_;
  const auto url = Url::parse(uri);
  if (!url) return std::nullopt;
  return UrlRequest(*url);
}

bool WebKitWebViewEngine::canGoBack() const {
  return webkit_web_view_can_go_back(view_);
}

bool WebKitWebViewEngine::canGoForward() const {
  return webkit_web_view_can_go_forward(view_);
}

void WebKitWebViewEngine::goBack() {
  webkit_web_view_go_back(view_);
}

void WebKitWebViewEngine::goForward() {
  webkit_web_view_go_forward(view_);
}

void WebKitWebViewEngine::reload() {
  // WebKit reloads only a page it has shown: after loads that all failed before showing
  // anything, its reload does nothing.
  if (shownPage_ || !requested_) return webkit_web_view_reload(view_);
  const UrlRequest request = *requested_;
  reloadingRequested_ = true;
  startLoad(request);
}

void WebKitWebViewEngine::stopLoading() {
  webkit_web_view_stop_loading(view_);
}

bool WebKitWebViewEngine::isLoading() const {
  return webkit_web_view_is_loading(view_);
}

std::string WebKitWebViewEngine::evaluateScript(const std::string& script) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // WebKit answers asynchronously from the page's process: GLib's loop runs until it does.
  struct Wait {
    bool done = false;
    bool expired = false;
    std::string result;
  };
  auto wait = std::make_shared<Wait>();
  evaluate(view_, script, [wait](std::optional<std::string> result) {
    wait->done = true;
    wait->result = result.value_or("");
  });
  const guint timer = g_timeout_add(
      static_cast<guint>(kScriptTimeout * 1000),
      +[](gpointer data) {
        static_cast<Wait*>(data)->expired = true;
        return G_SOURCE_REMOVE;
      },
      wait.get());
  while (!wait->done && !wait->expired) g_main_context_iteration(nullptr, TRUE);
  if (!wait->expired) g_source_remove(timer);
  return wait->result;
}

void WebKitWebViewEngine::setScalesPageToFit(bool scales) {
  scalesPageToFit_ = scales;
  fittedWidth_.reset();
  if (!scales) webkit_web_view_set_zoom_level(view_, 1);
  measureContent();
}

void WebKitWebViewEngine::setScrollEnabled(bool enabled) {
  scrollEnabled_ = enabled;
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view_);
  webkit_user_content_manager_remove_all_style_sheets(content);
  if (enabled) return;
  WebKitUserStyleSheet* sheet =
      webkit_user_style_sheet_new(kNoScrolling, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                  WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(content, sheet);
  webkit_user_style_sheet_unref(sheet);
}

void WebKitWebViewEngine::setPlacement(const WebViewPlacement& placement) {
  const bool resized = !(placement.frameOnScreen.size == placement_.frameOnScreen.size);
  const bool seeThroughChanged = !(placement.seeThroughOnScreen == placement_.seeThroughOnScreen) ||
                                 placement.seeThroughVersion != placement_.seeThroughVersion;
  placement_ = placement;
  const bool shown = placement.visible && !placement.liveOnScreen.isEmpty();
  // What the app draws over the page stays visible: the view draws a picture of the page in
  // its place (under what covers it) until nothing covers it any more; where only the page's
  // edges are covered, the page shows itself in the rest. What covers it but takes no touches
  // is drawn over the live page.
  const bool native = shown && !placement.obstructed;
  partlyLive_ = native && !(placement.liveOnScreen == placement.frameOnScreen);
  GtkWidget* widget = GTK_WIDGET(view_);
  const auto overlay = overlay_.lock();
  const bool wasNative = overlay && overlay->isShown(widget);
  std::shared_ptr<const Image> still;
  if (shown && ((wasNative && !native) || (partlyLive_ && !stillCurrent_)))
    still = renderWidgetPaintable(drawn_, widget);
  const auto keep = shared_from_this();
  if (overlay && (seeThroughChanged || native != wasNative)) {
    const auto client = client_.lock();
    const bool covered = native && client && !placement.seeThroughOnScreen.isEmpty();
    overlay->setSeeThrough(widget, covered ? client->seeThroughPicture() : nullptr,
                           placement.seeThroughOnScreen);
  }
  if (overlay) {
    overlay->setShown(widget, native);
    overlay->relayout();
  }
  if (still)
    showStill(std::move(still));
  else if (native && !partlyLive_ && showsStill_)
    showStill(nullptr);
  // A page measured while hidden was laid out at whatever width the view had before.
  if (resized || (native && !wasNative && scalesPageToFit_ && !fittedAtViewWidth()))
    measureContent();
}

void WebKitWebViewEngine::pageDrawn(GdkPaintable*, gpointer data) {
  auto& self = *static_cast<WebKitWebViewEngine*>(data);
  self.stillCurrent_ = false;
  if (!self.partlyLive_) return;
  const auto keep = self.shared_from_this();
  if (auto still = renderWidgetPaintable(self.drawn_, GTK_WIDGET(self.view_)))
    self.showStill(std::move(still));
  self.requestFrame();
}

void WebKitWebViewEngine::showStill(std::shared_ptr<const Image> still) {
  showsStill_ = still != nullptr;
  stillCurrent_ = showsStill_;
  if (const auto client = client_.lock()) client->engineShowsStill(std::move(still));
}

bool WebKitWebViewEngine::refreshPlacement() {
  const auto client = client_.lock();
  if (!client) return false;
  const WebViewPlacement now = client->placement();
  if (now == placement_) return false;
  setPlacement(now);
  return true;
}

WebKitCookieManager* WebKitWebViewEngine::cookieManager() const {
  return webkit_network_session_get_cookie_manager(session_);
}

void WebKitWebViewEngine::setCookies(const std::vector<HttpCookie>& cookies) {
  GList* natives = nullptr;
  cookies_.clear();
  for (const auto& cookie : cookies) {
    SoupCookie* native = soupCookieFrom(cookie);
    // Kept as WebKit gives it back (whole seconds), so that reading it back changes nothing.
    cookies_.push_back(cookieFrom(native));
    natives = g_list_prepend(natives, native);
  }
  ++cookieGeneration_;
  ++cookieWrites_;
  auto* call =
      std::make_unique<CookieCall>(weak_from_this(), cookieGeneration_, session_).release();
  if (!natives) {
    // WebKit replaces a jar with some cookies only: an empty one is cleared instead.
    webkit_website_data_manager_clear(
        webkit_network_session_get_website_data_manager(session_), WEBKIT_WEBSITE_DATA_COOKIES, 0,
        nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          const std::unique_ptr<CookieCall> call(static_cast<CookieCall*>(data));
          webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result,
                                                   nullptr);
          if (const auto self = call->engine.lock()) self->cookiesSet();
        },
        call);
    return;
  }
  webkit_cookie_manager_replace_cookies(
      cookieManager(), natives, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<CookieCall> call(static_cast<CookieCall*>(data));
        webkit_cookie_manager_replace_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result,
                                                     nullptr);
        if (const auto self = call->engine.lock()) self->cookiesSet();
      },
      call);
  g_list_free_full(natives, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
}

void WebKitWebViewEngine::cookiesSet() {
  requestFrame();
  if (--cookieWrites_ > 0) return;
  const auto keep = shared_from_this();
  for (WebKitPolicyDecision* decision : std::exchange(heldDecisions_, {})) {
    webkit_policy_decision_use(decision);
    g_object_unref(decision);
  }
  if (std::exchange(readAfterWrites_, false)) readCookies();
  reportFinishIfDue();
}

void WebKitWebViewEngine::cookiesChanged(WebKitCookieManager*, gpointer data) {
  static_cast<WebKitWebViewEngine*>(data)->readCookies();
}

void WebKitWebViewEngine::readCookies() {
  if (cookieWrites_ > 0) {
    readAfterWrites_ = true;
    return;
  }
  ++cookieReads_;
  webkit_cookie_manager_get_all_cookies(
      cookieManager(), nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<CookieCall> call(static_cast<CookieCall*>(data));
        GList* natives = webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(source),
                                                                      result, nullptr);
        std::vector<HttpCookie> jar;
        for (GList* item = natives; item; item = item->next)
          jar.push_back(cookieFrom(static_cast<SoupCookie*>(item->data)));
        g_list_free_full(natives, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
        if (const auto self = call->engine.lock()) self->cookiesRead(call->generation, jar);
      },
      std::make_unique<CookieCall>(weak_from_this(), cookieGeneration_, session_).release());
}

void WebKitWebViewEngine::cookiesRead(unsigned generation, std::vector<HttpCookie> jar) {
  requestFrame();
  --cookieReads_;
  const auto keep = shared_from_this();
  // A jar set since the read started makes its answer stale.
  if (generation == cookieGeneration_) {
    const auto changes = cookieChanges(cookies_, jar);
    cookies_ = std::move(jar);
    const auto client = client_.lock();
    if (client && !changes.empty()) client->engineDidChangeCookies(changes);
  }
  reportFinishIfDue();
}

bool WebKitWebViewEngine::finishIsDue() const {
  return finishPending_ && cookieReads_ == 0 && cookieWrites_ == 0 && !readAfterWrites_;
}

void WebKitWebViewEngine::reportFinishIfDue() {
  if (!finishIsDue()) return;
  // From an idle call, not from inside WebKit's answer: WebKit holds back the answers to the
  // scripts a client runs on a finish until that answer is done.
  later([](WebKitWebViewEngine& self) {
    if (self.finishIsDue()) self.reportFinish();
  });
}

// The page is measured first: a client sizes its view to the page when told it has loaded.
void WebKitWebViewEngine::reportFinish() {
  finishPending_ = false;
  finishMeasuring_ = true;
  const unsigned finish = ++finishes_;
  measureContent([weak = weak_from_this(), finish] {
    const auto self = weak.lock();
    if (!self) return;
    self->later([finish](WebKitWebViewEngine& engine) {
      if (engine.finishMeasuring_ && engine.finishes_ == finish) engine.deliverFinish();
    });
  });
}

void WebKitWebViewEngine::deliverFinish() {
  finishMeasuring_ = false;
  if (const auto client = client_.lock()) client->engineDidFinishLoad();
}

gboolean WebKitWebViewEngine::decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                           WebKitPolicyDecisionType type, gpointer data) {
  auto& self = *static_cast<WebKitWebViewEngine*>(data);
  self.requestFrame();
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // There are no other windows: a page that opens one shows nothing.
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const auto request = requestFrom(webkit_navigation_action_get_request(action));
  const auto client = self.client_.lock();
  if (!request || !client) return FALSE;
  const auto keep = self.shared_from_this();  // the client may drop its web view
  auto navigation = navigationType(webkit_navigation_action_get_navigation_type(action));
  // The load reload started in WebKit's place comes next: no page is shown to start another.
  if (std::exchange(self.reloadingRequested_, false)) navigation = WebViewNavigationType::Reload;
  if (client->engineShouldStartLoad(*request, navigation)) {
    // The client may just have set the jar the page must send.
    if (self.cookieWrites_ > 0)
      self.heldDecisions_.push_back(WEBKIT_POLICY_DECISION(g_object_ref(decision)));
    else
      webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

void WebKitWebViewEngine::loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto& self = *static_cast<WebKitWebViewEngine*>(data);
  const auto keep = self.shared_from_this();
  self.requestFrame();
  const auto client = self.client_.lock();
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      // A finish still waiting for the jar or its measure comes first; its cookies follow
      // when read.
      if (std::exchange(self.finishPending_, false) || self.finishMeasuring_) self.deliverFinish();
      self.loadFailed_ = false;
      // Each page is measured and fitted afresh.
      self.fittedWidth_.reset();
      if (self.scalesPageToFit_) webkit_web_view_set_zoom_level(self.view_, 1);
      if (client) client->engineDidStartLoad();
      break;
    case WEBKIT_LOAD_FINISHED:
      // WebKit ends a failed load too; its failure was reported already.
      if (self.loadFailed_) break;
      // The page's response has set its cookies by now: they are reported first.
      self.finishPending_ = true;
      self.readCookies();
      break;
    case WEBKIT_LOAD_COMMITTED:
      self.shownPage_ = true;
      break;
    case WEBKIT_LOAD_REDIRECTED:
      break;
  }
}

gboolean WebKitWebViewEngine::loadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                         gpointer data) {
  auto& self = *static_cast<WebKitWebViewEngine*>(data);
  const auto keep = self.shared_from_this();
  self.requestFrame();
  self.loadFailed_ = true;
  if (const auto client = self.client_.lock())
    client->engineDidFailLoad(errorFrom(*error, uri ? uri : ""));
  // No error page: the web view's owner decides what to show.
  return TRUE;
}

namespace {

// The page's width, and the height of its document: to the foot of the lowest box or line of
// text in it, with the trailing margins, paddings and borders that follow it (margins collapsed
// as the page lays them out), but not what only stretches to the view's height (an html or body
// of height 100%, a scroll height never less than the view's); with the width the page is laid
// out at, to tell a measure at the view's new width. "layout,width,height".
constexpr const char* kMeasureScript = R"((() => {
  const root = document.documentElement;
  const body = document.body;
  let content = 0;
  let margins = 0;
  const px = (style, name) => Math.max(0, parseFloat(style.getPropertyValue(name)) || 0);
  const take = (r, margin) => {
    if (r.width <= 0 && r.height <= 0) return;
    content = Math.max(content, r.bottom);
    margins = Math.max(margins, r.bottom + margin);
  };
  if (body) {
    const range = document.createRange();
    range.selectNodeContents(body);
    for (const r of range.getClientRects()) take(r, 0);
    for (const e of body.querySelectorAll('*'))
      take(e.getBoundingClientRect(), px(getComputedStyle(e), 'margin-bottom'));
  }
  // Below what it holds the body closes with its padding and border, then its margin, which
  // collapses with its last child's where nothing comes between them; the root's margin never
  // collapses.
  const closing = (e) => {
    const style = getComputedStyle(e);
    return [px(style, 'padding-bottom') + px(style, 'border-bottom-width'), px(style, 'margin-bottom')];
  };
  let bottom = Math.max(content, margins);
  if (body) {
    const [between, margin] = closing(body);
    bottom = between > 0 ? bottom + between + margin : Math.max(bottom, content + margin);
  }
  if (root) bottom += closing(root).reduce((sum, part) => sum + part, 0);
  return [innerWidth, root ? root.scrollWidth : 0, Math.ceil(bottom + scrollY)];
})())";

// How often, and how far apart, a measure is taken again while the page is not laid out at the
// view's width yet (WebKit learns a new size a little after the view has it).
constexpr int kMeasureRetries = 20;
constexpr guint kMeasureRetryMilliseconds = 25;

std::optional<std::array<float, 3>> parseMeasure(const std::string& text) {
  std::array<float, 3> values{};
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto [next, ec] = std::from_chars(at, end, values[i]);
    if (ec != std::errc()) return std::nullopt;
    at = next;
    if (i + 1 < values.size()) {
      if (at == end || *at != ',') return std::nullopt;
      ++at;
    }
  }
  return values;
}

}  // namespace

void WebKitWebViewEngine::measureContent(std::function<void()> done) {
  measureContent(std::move(done), kMeasureRetries);
}

void WebKitWebViewEngine::measureContent(std::function<void()> done, int retries) {
  if (!webkit_web_view_get_uri(view_)) {  // nothing loaded: nothing to measure
    if (done) done();
    return;
  }
  // A page is judged at zoom 1 at the view's width: zoomed out at another width, it would go on
  // laying out at that width.
  if (scalesPageToFit_ && !fittedAtViewWidth()) webkit_web_view_set_zoom_level(view_, 1);
  evaluate(view_, kMeasureScript,
           [weak = weak_from_this(), done = std::move(done),
            retries](std::optional<std::string> result) mutable {
             const auto self = weak.lock();
             if (!self) return;
             self->requestFrame();
             const auto measure = result ? parseMeasure(*result) : std::nullopt;
             if (measure && retries > 0 && !self->laidOutAtViewWidth((*measure)[0])) {
               self->later(
                   [done = std::move(done), retries](WebKitWebViewEngine& engine) mutable {
                     engine.measureContent(std::move(done), retries - 1);
                   },
                   kMeasureRetryMilliseconds);
               return;
             }
             if (measure)
               self->contentMeasured({(*measure)[1], (*measure)[2]},
                                     self->shownAtViewWidth((*measure)[0]));
             if (done) done();
           });
}

bool WebKitWebViewEngine::laidOutAtViewWidth(float cssWidth) const {
  const auto overlay = overlay_.lock();
  const float width = std::round(placement_.frameOnScreen.size.width);
  // A view not shown is not laid out anew: its measure is the one there is.
  if (!overlay || !overlay->isShown(GTK_WIDGET(view_)) || !(width > 0)) return true;
  const double zoom = webkit_web_view_get_zoom_level(view_);
  return std::abs(cssWidth * zoom - width) <= 1;
}

bool WebKitWebViewEngine::shownAtViewWidth(float cssWidth) const {
  const auto overlay = overlay_.lock();
  const float width = std::round(placement_.frameOnScreen.size.width);
  return overlay && overlay->isShown(GTK_WIDGET(view_)) && width > 0 &&
         laidOutAtViewWidth(cssWidth);
}

bool WebKitWebViewEngine::fittedAtViewWidth() const {
  return fittedWidth_ && *fittedWidth_ == std::round(placement_.frameOnScreen.size.width);
}

void WebKitWebViewEngine::contentMeasured(Size size, bool atViewWidth) {
  // A page with nothing in it is still a page that has loaded.
  size.height = std::max(size.height, 1.0f);
  if (atViewWidth) fitPage(size.width);
  if (size == contentSize_) return;
  contentSize_ = size;
  const auto keep = shared_from_this();
  if (const auto client = client_.lock()) client->engineDidChangeContentSize(contentSize_);
}

// Judged at zoom 1, a page wider than the view is zoomed out to its width; once zoomed, only a
// page grown wider than it is laid out at is zoomed further.
void WebKitWebViewEngine::fitPage(float pageWidth) {
  const float width = std::round(placement_.frameOnScreen.size.width);
  if (!scalesPageToFit_ || !(width > 0) || !(pageWidth > 0)) return;
  fittedWidth_ = width;
  const double zoom = webkit_web_view_get_zoom_level(view_);
  if (std::round(pageWidth * zoom) > width)
    webkit_web_view_set_zoom_level(view_, width / pageWidth);
}

}  // namespace platform
