#include "platform/ui/WebView.h"

#include <algorithm>

#include "platform/core/Assert.h"
#include "platform/ui/Window.h"

namespace platform {

const WebViewClass& WebViewClass::shared() {
  static const WebViewClass metadata;
  return metadata;
}

WebView::WebView() : WebView(WebViewEngine::make()) {}

WebView::WebView(std::shared_ptr<WebViewEngine> engine) : engine_(std::move(engine)) {
  PLATFORM_ASSERT(engine_ != nullptr, "a web view needs an engine");
}

WebView::~WebView() = default;

void WebView::didSetUp() {
  View::didSetUp();
  const std::shared_ptr<View> self = shared_from_this();
  engine_->setClient(std::shared_ptr<WebViewEngineClient>(self, this));
  engine_->setScalesPageToFit(scalesPageToFit_);
  engine_->setScrollEnabled(scrollEnabled_);
}

void WebView::loadRequest(const UrlRequest& request) {
  PLATFORM_ASSERT_MAIN_THREAD();
  engine_->loadRequest(request);
}

void WebView::loadHtmlString(const std::string& html, const std::optional<Url>& baseUrl) {
  PLATFORM_ASSERT_MAIN_THREAD();
  engine_->loadHtmlString(html, baseUrl);
}

std::optional<UrlRequest> WebView::request() const {
  return engine_->currentRequest();
}

bool WebView::canGoBack() const {
  return engine_->canGoBack();
}

bool WebView::canGoForward() const {
  return engine_->canGoForward();
}

void WebView::goBack() {
  engine_->goBack();
}

void WebView::goForward() {
  engine_->goForward();
}

void WebView::reload() {
  engine_->reload();
}

void WebView::stopLoading() {
  engine_->stopLoading();
}

bool WebView::isLoading() const {
  return engine_->isLoading();
}

std::string WebView::evaluateScript(const std::string& script) {
  PLATFORM_ASSERT_MAIN_THREAD();
  return engine_->evaluateScript(script);
}

void WebView::setScalesPageToFit(bool scales) {
  scalesPageToFit_ = scales;
  engine_->setScalesPageToFit(scales);
}

void WebView::setScrollEnabled(bool enabled) {
  scrollEnabled_ = enabled;
  engine_->setScrollEnabled(enabled);
}

Size WebView::sizeThatFits(Size size) const {
  const Size content = engine_->contentSize();
  if (content.height <= 0) return size;
  return {size.width, content.height};
}

void WebView::layoutSubviews() {
  View::layoutSubviews();
  updatePlacement();
}

void WebView::didMoveToWindow() {
  View::didMoveToWindow();
  updatePlacement();
}

void WebView::updatePlacement() {
  WebViewPlacement now = placement();
  if (lastPlacement_ == now) return;
  lastPlacement_ = now;
  engine_->setPlacement(now);
}

WebViewPlacement WebView::placement() const {
  const std::shared_ptr<Window> window = this->window();
  if (!window) return {};
  WebViewPlacement placement;
  placement.frameInWindow = convertRectToView(bounds(), window.get());
  placement.frameOnScreen = bounds().applying(transformToScreen());
  placement.visible = true;
  for (const View* v = this; v && placement.visible;) {
    if (v->isHidden() || v->alpha() < 0.01f) placement.visible = false;
    const auto parent = v->superview();
    v = parent.get();
  }
  return placement;
}

bool WebView::engineShouldStartLoad(const UrlRequest& request, WebViewNavigationType type) {
  const auto delegate = delegate_.lock();
  if (!delegate) return true;
  return delegate->webViewShouldStartLoad(*this, request, type).value_or(true);
}

void WebView::engineDidStartLoad() {
  if (const auto delegate = delegate_.lock()) delegate->webViewDidStartLoad(*this);
}

void WebView::engineDidFinishLoad() {
  if (const auto delegate = delegate_.lock()) delegate->webViewDidFinishLoad(*this);
}

void WebView::engineDidFailLoad(const Error& error) {
  if (const auto delegate = delegate_.lock()) delegate->webViewDidFailLoad(*this, error);
}

void WebView::engineDidScroll(Point contentOffset) {
  contentOffset_.set(contentOffset);
}

}  // namespace platform
