#include "platform/ui/WebView.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/core/Assert.h"
#include "platform/core/Clock.h"
#include "platform/gfx/GraphicsContextStack.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

bool sameKey(const HttpCookie& a, const HttpCookie& b) {
  return a.name() == b.name() && a.domain() == b.domain() && a.path() == b.path();
}

// The jar after the changes: each replaces its namesake, an expired one only removes it.
void applyCookieChanges(std::vector<HttpCookie>& jar, const std::vector<HttpCookie>& changes) {
  const double now = Clock::shared()->now();
  for (const auto& change : changes) {
    std::erase_if(jar, [&](const HttpCookie& held) { return sameKey(held, change); });
    if (!change.expiresDate() || *change.expiresDate() >= now) jar.push_back(change);
  }
}

bool sameCookies(const std::vector<HttpCookie>& a, const std::vector<HttpCookie>& b) {
  return a.size() == b.size() &&
         std::ranges::all_of(a, [&](const HttpCookie& c) { return std::ranges::count(b, c) > 0; });
}

// Whether the layer itself puts pixels on the screen (its sublayers aside).
bool paints(const Layer& layer) {
  const LayerState& s = layer.model();
  if ((s.backgroundColor && s.backgroundColor->alpha() > 0) || s.contents || layer.backing() ||
      s.borderWidth > 0 || s.shadowOpacity > 0 || (s.path && !s.path->isEmpty())) {
    return true;
  }
  // Not drawn yet.
  const auto owner = layer.delegate();
  return layer.needsDisplay() && owner && owner->drawsLayer(layer);
}

// Whether touches pass through the layer's view (and so through all it holds): a view that is
// not user-interaction enabled takes none, as the view system's hit testing has it.
bool takesNoTouches(const Layer& layer) {
  const auto owner = layer.delegate();
  const auto* view = dynamic_cast<const View*>(owner.get());
  return view && !view->isUserInteractionEnabled();
}

// A layer drawn over the live part that takes no touches, where it lies.
struct SeeThroughCover {
  const Layer* layer;
  // Maps the layer's superlayer's space to the screen.
  AffineTransform toScreen;
  // What its superlayers let show, on the screen.
  Rect clip;
};

// The part of a view that a page laid over it shows in, on the screen, as what is drawn over
// it is found: a cover that takes touches along an edge, across the whole width or height,
// cuts that edge off (the app's drawing shows there instead), and any other such cover
// obstructs the page; a cover that takes no touches leaves the page live under it, and is
// drawn over the page there.
class LivePart {
 public:
  explicit LivePart(const Rect& onScreen) : live_(onScreen) {
    if (live_.isEmpty()) obstructed_ = true;
  }

  const Rect& live() const { return live_; }
  bool obstructed() const { return obstructed_; }
  const std::vector<SeeThroughCover>& seeThrough() const { return seeThrough_; }
  // Around what the covers that take no touches paint, inside the live part.
  Rect seeThroughOnScreen() const {
    Rect around;
    for (const Rect& painted : seeThroughPainted_) {
      const Rect over = painted.intersection(live_);
      if (over.isEmpty()) continue;
      around = around.isEmpty() ? over : around.unionWith(over);
    }
    return around;
  }
  std::uint64_t seeThroughVersion() const { return version_; }

  // What a layer and its sublayers paint over the live part; toScreen maps the layer's
  // superlayer's space to the screen, where clip holds what the superlayers let show.
  void coverWith(const Layer& layer, const AffineTransform& toScreen,
                 const Rect& clip = Rect::infinite(), bool passesTouches = false) {
    const LayerState& s = layer.model();
    if (obstructed_ || s.hidden || s.opacity < 0.01f) return;
    const AffineTransform own = Layer::affineToSuperlayer(s).concatenating(toScreen);
    const Rect onScreen = s.bounds.applying(own);
    const bool seeThrough = passesTouches || takesNoTouches(layer);
    if (seeThrough && !passesTouches) seeThrough_.push_back({&layer, toScreen, clip});
    if (seeThrough) note(layer, onScreen);
    if (paints(layer)) {
      if (seeThrough)
        seeThroughPainted_.push_back(onScreen.intersection(clip));
      else
        cover(onScreen.intersection(clip));
    }
    const Rect inside = s.masksToBounds ? onScreen.intersection(clip) : clip;
    if (!inside.intersects(live_)) return;
    for (const auto& sublayer : layer.sublayers()) coverWith(*sublayer, own, inside, seeThrough);
  }

 private:
  // Less than this apart, edges meet: layouts round to whole points and half points.
  static constexpr float kSlack = 0.5f;

  // Folds what the layer shows into the version of the covers' picture.
  void note(const Layer& layer, const Rect& onScreen) {
    const auto mix = [this](std::uint64_t value) {
      version_ = (version_ ^ value) * 0x100000001b3ULL;
    };
    mix(reinterpret_cast<std::uintptr_t>(&layer));
    mix(layer.generation());
    for (const float f : {onScreen.minX(), onScreen.minY(), onScreen.width(), onScreen.height()})
      mix(static_cast<std::uint64_t>(static_cast<std::int64_t>(f * 64)));
  }

  void cover(const Rect& onScreen) {
    const Rect over = onScreen.intersection(live_);
    if (over.isEmpty() || obstructed_) return;
    const bool acrossWidth =
        over.minX() <= live_.minX() + kSlack && over.maxX() >= live_.maxX() - kSlack;
    const bool acrossHeight =
        over.minY() <= live_.minY() + kSlack && over.maxY() >= live_.maxY() - kSlack;
    float left = live_.minX();
    float top = live_.minY();
    float right = live_.maxX();
    float bottom = live_.maxY();
    if (acrossWidth && over.minY() <= top + kSlack) {
      top = over.maxY();
    } else if (acrossWidth && over.maxY() >= bottom - kSlack) {
      bottom = over.minY();
    } else if (acrossHeight && over.minX() <= left + kSlack) {
      left = over.maxX();
    } else if (acrossHeight && over.maxX() >= right - kSlack) {
      right = over.minX();
    } else {
      obstructed_ = true;
      return;
    }
    // Covered whole, it keeps its place: a picture of the page shows there under the cover.
    if (right - left > kSlack && bottom - top > kSlack)
      live_ = Rect(left, top, right - left, bottom - top);
    else
      obstructed_ = true;
  }

  Rect live_;
  bool obstructed_ = false;
  std::vector<SeeThroughCover> seeThrough_;
  std::vector<Rect> seeThroughPainted_;
  std::uint64_t version_ = 0xcbf29ce484222325ULL;
};

// The frame on the screen inside the superviews that clip it, and inside the screen.
Rect clippedOnScreen(const View& view, const Rect& frameOnScreen) {
  Rect clipped = frameOnScreen;
  for (auto parent = view.superview(); parent && !clipped.isEmpty(); parent = parent->superview())
    if (parent->clipsToBounds())
      clipped = clipped.intersection(parent->bounds().applying(parent->transformToScreen()));
  const auto window = view.window();
  const auto screen = window ? window->screen() : nullptr;
  return screen ? clipped.intersection(screen->bounds()) : clipped;
}

// Takes what is drawn after the view off the part a page shows in: later siblings of the view
// and of each superview, and windows above its own.
void coverLivePart(const View& view, LivePart& part) {
  const Layer* below = &view.layer();
  for (auto parent = view.superview(); parent; parent = parent->superview()) {
    const auto& siblings = parent->layer().sublayers();
    auto it = std::ranges::find_if(siblings, [&](const auto& l) { return l.get() == below; });
    if (it != siblings.end()) {
      const AffineTransform toScreen = parent->transformToScreen();
      for (++it; it != siblings.end(); ++it) part.coverWith(**it, toScreen);
    }
    below = &parent->layer();
  }
  const auto window = view.window();
  const auto screen = window ? window->screen() : nullptr;
  if (!screen) return;
  bool above = false;
  for (const auto& other : screen->windows()) {
    if (above) part.coverWith(other->layer(), {});
    above = above || other == window;
  }
}

// Fills in where the view is; while it is visible, answers the part of it a page shows live in,
// with what covers it.
std::optional<LivePart> placeView(const View& view, WebViewPlacement& placement) {
  const std::shared_ptr<Window> window = view.window();
  if (!window) return std::nullopt;
  placement.frameInWindow = view.convertRectToView(view.bounds(), window.get());
  placement.frameOnScreen = view.bounds().applying(view.transformToScreen());
  placement.visible = true;
  for (const View* v = &view; v && placement.visible;) {
    if (v->isHidden() || v->alpha() < 0.01f) placement.visible = false;
    const auto parent = v->superview();
    v = parent.get();
  }
  if (!placement.visible) return std::nullopt;
  LivePart part(clippedOnScreen(view, placement.frameOnScreen));
  coverLivePart(view, part);
  placement.obstructed = part.obstructed();
  if (!part.live().isEmpty()) placement.liveOnScreen = part.live();
  if (!placement.obstructed) {
    placement.seeThroughOnScreen = part.seeThroughOnScreen();
    if (!placement.seeThroughOnScreen.isEmpty())
      placement.seeThroughVersion = part.seeThroughVersion();
  }
  return part;
}

}  // namespace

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
  WebViewPlacement placement;
  placeView(*this, placement);
  return placement;
}

std::shared_ptr<const Image> WebView::seeThroughPicture() const {
  WebViewPlacement now;
  const auto part = placeView(*this, now);
  const Rect& area = now.seeThroughOnScreen;
  if (!part || area.isEmpty()) return nullptr;
  const auto window = this->window();
  const auto screen = window ? window->screen() : nullptr;
  const float scale = screen ? screen->scale() : 1;
  GraphicsContextStack::beginImageContext(area.size, false, scale);
  const auto context = GraphicsContextStack::currentContext();
  for (const auto& cover : part->seeThrough()) {
    auto& layer = const_cast<Layer&>(*cover.layer);
    const LayerState& s = layer.model();
    context->saveGState();
    // The picture's origin is the area's corner on the screen.
    context->translateCTM(-area.minX(), -area.minY());
    if (!cover.clip.isInfinite()) context->clipToRect(cover.clip);
    context->concatCTM(Layer::affineToSuperlayer(s).concatenating(cover.toScreen));
    context->translateCTM(s.bounds.minX(), s.bounds.minY());
    layer.renderInContext(*context);
    context->restoreGState();
  }
  auto picture = GraphicsContextStack::imageFromCurrentImageContext();
  GraphicsContextStack::endImageContext();
  return picture;
}

void WebView::engineShowsStill(std::shared_ptr<const Image> still) {
  layer().setContents(std::move(still));
}

void WebView::engineDidChangeContentSize(Size size) {
  contentSize_.set(size);
}

void WebView::setCookieStorage(std::shared_ptr<HttpCookieStorage> storage) {
  PLATFORM_ASSERT_MAIN_THREAD();
  cookieStorage_ = std::move(storage);
}

void WebView::sendStoredCookies() {
  if (!cookieStorage_) return;
  auto stored = cookieStorage_->cookies();
  if (engineCookies_ && sameCookies(*engineCookies_, stored)) return;
  engine_->setCookies(stored);
  engineCookies_ = std::move(stored);
}

bool WebView::engineShouldStartLoad(const UrlRequest& request, WebViewNavigationType type) {
  const auto delegate = delegate_.lock();
  const bool allowed =
      !delegate || delegate->webViewShouldStartLoad(*this, request, type).value_or(true);
  // The storage may have changed since the last page: the new one starts from it.
  if (allowed) sendStoredCookies();
  return allowed;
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

void WebView::engineDidChangeCookies(const std::vector<HttpCookie>& cookies) {
  if (!cookieStorage_) return;
  if (engineCookies_) applyCookieChanges(*engineCookies_, cookies);
  cookieStorage_->setCookies(cookies);
}

}  // namespace platform
