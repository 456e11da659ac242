/*
 * Works out where a screen's view, header, footer and overlays sit in a container, and moves them
 * when a bar is shown or hidden or the status bar changes height. Choices are put to the wrapped
 * controllers through VELUIViewControllerWrapper::ask, with a default for when no answer comes.
 * The main view's frame depends on the heights the header and footer have at that moment and on
 * the two hidden flags. Showing or hiding a bar therefore flips its flag first, then animates to
 * frames computed from the new flag, and tells the screen before, during and after.
 */
#include "ui-toolkit/navigation/VELUINavigationState.h"

#include <algorithm>

#include "loom/LMCore.h"
#include "platform/core/Format.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"
#include "ui-toolkit/navigation/VELUINavigationOverlayView.h"
#include "ui-toolkit/navigation/VELUIView.h"

namespace {

using platform::Rect;
using Type = VELUINavigationTransitionType;

// In seconds. The footer uses it always, the header only when its screen gives no duration of its
// own.
constexpr double kDefaultDuration = 0.4;

std::string describe(const std::shared_ptr<VELUIViewControllerWrapper>& wrapper) {
  return wrapper ? wrapper->description() : "(null)";
}

void setOrientation(const std::shared_ptr<platform::View>& view,
                    platform::InterfaceOrientation orientation) {
  // The cast gives null both for a null view and for a view that is not a VELUIView, so callers
  // can pass whatever headerView() or footerView() returns.
  if (auto* oriented = dynamic_cast<VELUIView*>(view.get())) {
    oriented->setInterfaceOrientation(orientation);
  }
}

// A missing view counts as height 0, so the frame arithmetic needs no separate case for it.
float frameHeight(const std::shared_ptr<platform::View>& view) {
  return view ? view->frame().height() : 0;
}

}  // namespace

// A VELUIViewController decides alone: if it has no opinion the answer is false, and its
// edgesForExtendedLayout is not looked at. Other controllers are judged by the top bit of that
// mask.
bool vel_extendsToTopEdge(const platform::ViewController& controller) {
  if (const auto* screen = dynamic_cast<const VELUIViewController*>(&controller)) {
    return screen->extendsToTopEdge().value_or(false);
  }
  return (controller.edgesForExtendedLayout() & platform::ExtendedLayoutEdgeTop) != 0;
}

std::shared_ptr<VELUINavigationState> VELUINavigationState::create(
    const std::shared_ptr<platform::View>& containerView) {
  // The state has to be owned by a shared_ptr, because showing or hiding a bar and the status bar
  // change call shared_from_this(), which throws on an object without such an owner.
  return std::make_shared<VELUINavigationState>(PassKey{}, containerView);
}

VELUINavigationState::VELUINavigationState(PassKey,
                                           const std::shared_ptr<platform::View>& containerView)
    : containerView_(containerView) {}

// The copy shares the wrappers with this state rather than cloning them. The initiating wrapper,
// hidden flags, overlays and orientation are not carried over.
std::shared_ptr<VELUINavigationState> VELUINavigationState::copy() const {
  auto state = create(containerView());
  copyContentsInto(*state);
  return state;
}

void VELUINavigationState::copyContentsInto(VELUINavigationState& state) const {
  state.containerView_ = containerView_;
  state.viewWrapper_ = viewWrapper_;
  state.headerWrapper_ = headerWrapper_;
  state.footerWrapper_ = footerWrapper_;
}

std::string VELUINavigationState::description() const {
  return platform::format(
      "<VELUINavigationState: %p> {\n  initiatingControllerWrapper: %@,\n  viewControllerWrapper: "
      "%@,\n  headerControllerWrapper: %@,\n  footerControllerWrapper: %@\n}",
      static_cast<const void*>(this), describe(initiating_), describe(viewWrapper_),
      describe(headerWrapper_), describe(footerWrapper_));
}

std::shared_ptr<platform::ViewController> VELUINavigationState::initiatingController() const {
  return initiating_ ? initiating_->viewController() : nullptr;
}

std::shared_ptr<platform::ViewController> VELUINavigationState::viewController() const {
  return viewWrapper_ ? viewWrapper_->viewController() : nullptr;
}

// Questions.

Type VELUINavigationState::transitionTypeForView() const {
  return VELUIViewControllerWrapper::ask(viewWrapper_,
                                         [](auto& s) { return s.transitionTypeForView(); })
      .value_or(Type::Push);
}

Type VELUINavigationState::transitionTypeForHeader() const {
  // The header's own screen is asked first. Failing that, the main screen's margins decide: true
  // gives HeaderSlide, false or no answer gives CrossFade. Type::Slide can therefore come only
  // from the header's screen, and the off-screen frames below depend on that value.
  if (auto type = VELUIViewControllerWrapper::ask(
          headerWrapper_, [](auto& s) { return s.transitionTypeForHeader(); })) {
    return *type;
  }
  if (auto margins = VELUIViewControllerWrapper::ask(
          viewWrapper_, [](auto& s) { return s.headerViewShowsHorizontalMargins(); })) {
    return *margins ? Type::HeaderSlide : Type::CrossFade;
  }
  return Type::CrossFade;
}

Type VELUINavigationState::transitionTypeForFooter() const {
  return VELUIViewControllerWrapper::ask(footerWrapper_,
                                         [](auto& s) { return s.transitionTypeForFooter(); })
      .value_or(Type::Slide);
}

VELUINavigationStateTransitionFactory VELUINavigationState::transitionClass() const {
  // No answer becomes a null factory, so the caller must test it before use.
  return VELUIViewControllerWrapper::ask(initiating_, [](auto& s) { return s.transitionClass(); })
      .value_or(nullptr);
}

platform::StatusBarStyle VELUINavigationState::statusBarStyle() const {
  // The initiating screen has the first say, then the footer's wrapper if it has a style, then the
  // platform default.
  if (auto style = VELUIViewControllerWrapper::ask(initiating_,
                                                   [](auto& s) { return s.statusBarStyle(); })) {
    return *style;
  }
  if (footerWrapper_ && footerWrapper_->hasStatusBarStyle())
    return footerWrapper_->statusBarStyle();
  return platform::StatusBarStyle::Default;
}

bool VELUINavigationState::shouldCrossFadeHeaderDuringOrientationChange() const {
  return VELUIViewControllerWrapper::ask(
             headerWrapper_,
             [](auto& s) { return s.shouldCrossFadeHeaderDuringOrientationChange(); })
      .value_or(true);
}

bool VELUINavigationState::shouldCrossFadeFooterDuringOrientationChange() const {
  return VELUIViewControllerWrapper::ask(
             footerWrapper_,
             [](auto& s) { return s.shouldCrossFadeFooterDuringOrientationChange(); })
      .value_or(true);
}

VELUINavigationState::ViewPointer VELUINavigationState::rotatingHeaderView() {
  // Null can mean two things here: the screen opted out of the cross-fade, or there is no header.
  // When the cross-fade is on, the call may also create the header.
  return shouldCrossFadeHeaderDuringOrientationChange() ? headerView() : nullptr;
}

VELUINavigationState::ViewPointer VELUINavigationState::rotatingFooterView() {
  return shouldCrossFadeFooterDuringOrientationChange() ? footerView() : nullptr;
}

// Views.

VELUINavigationState::ViewPointer VELUINavigationState::view() const {
  const auto controller = viewController();
  return controller ? controller->view() : nullptr;
}

// Returns the wrapper's header if it has one, and otherwise has the navigation controller make
// one. Many geometry methods call this, so asking for a frame can create a view.
VELUINavigationState::ViewPointer VELUINavigationState::headerView() {
  if (!headerWrapper_) return nullptr;
  if (auto header = headerWrapper_->headerViewWithBounds(containerBounds())) return header;
  // No header is made for a main screen that hides it, is transient or has not loaded its view.
  // Testing hasView() first avoids a later step working on a screen that is not ready.
  if (!viewWrapper_ || viewWrapper_->hidesHeaderView() || !viewWrapper_->hasView() ||
      viewWrapper_->isTransientController()) {
    return nullptr;
  }
  const auto& controller = headerWrapper_->viewController();
  auto navigationController = vel_navigationController(*controller);
  if (!navigationController) return nullptr;
  auto header = navigationController->headerViewForController(controller);
  // The wrapper gets the header before its screen is notified, so the screen is told about a
  // header that is already in place.
  headerWrapper_->setHeaderView(header);
  headerWrapper_->viewControllerDidReceiveHeaderView(header);
  return header;
}

VELUINavigationState::ViewPointer VELUINavigationState::footerView() {
  return footerWrapper_ ? footerWrapper_->footerViewWithBounds(containerBounds()) : nullptr;
}

void VELUINavigationState::loadViews() {
  // Called for their side effects; the returned views are not needed.
  headerView();
  footerView();
}

Rect VELUINavigationState::containerBounds() const {
  // The local pointer keeps the container alive while its bounds are read. Without a container the
  // result is an empty rectangle and the frames collapse to match.
  const auto container = containerView();
  return container ? container->bounds() : Rect{};
}

// Overlays.

void VELUINavigationState::addOverlayView(const ViewPointer& view,
                                          VELUIOverlayLayoutBlock layoutBlock) {
  if (!view) return;
  // Each view has at most one entry, so adding it again only replaces its layout block.
  auto found = std::ranges::find_if(overlays_, [&](const auto& o) { return o.view() == view; });
  // insert() may move the vector's storage, so the iterator it returns is the one to go on with.
  if (found == overlays_.end()) found = overlays_.insert(overlays_.end(), VELUIOverlay{view, {}});
  found->setLayoutBlock(std::move(layoutBlock));
  if (auto container = containerView()) container->addSubview(view);
  const auto mainView = this->view();
  if (found->layoutBlock()) {
    // The block receives the overlay's present frame and the main view's, or an empty rectangle
    // when there is no main view. It returns the overlay's new frame.
    view->setFrame(found->layoutBlock()(view->frame(), mainView ? mainView->frame() : Rect{}));
  }
}

void VELUINavigationState::removeOverlayView(const ViewPointer& view) {
  const auto found =
      std::ranges::find_if(overlays_, [&](const auto& o) { return o.view() == view; });
  // A view that was never added here is left in its superview.
  if (found == overlays_.end()) return;
  view->removeFromSuperview();
  overlays_.erase(found);
}

std::vector<VELUINavigationState::ViewPointer> VELUINavigationState::overlayViews() const {
  std::vector<ViewPointer> views;
  for (const auto& overlay : overlays_) views.push_back(overlay.view());
  return views;
}

void VELUINavigationState::updateOverlayViewFrames() {
  updateOverlayViewFramesWithViewFrame(frameForView());
}

// Takes the view's frame as a parameter so that an animation can lay overlays against the frame
// the view is moving to. Overlays without a block keep their frames.
void VELUINavigationState::updateOverlayViewFramesWithViewFrame(const Rect& viewFrame) {
  for (const auto& overlay : overlays_) {
    if (overlay.layoutBlock()) {
      overlay.view()->setFrame(overlay.layoutBlock()(overlay.view()->frame(), viewFrame));
    }
  }
}

void VELUINavigationState::preserveOverlayViewsFromPreviousState(
    const std::shared_ptr<VELUINavigationState>& previous) {
  if (!previous) return;
  // Walks a copy because addOverlayView may insert into overlays_. If both states were the same
  // object, growing that vector would invalidate the loop's iterators.
  for (const auto& overlay : std::vector<VELUIOverlay>(previous->overlays_)) {
    // Views that do not implement VELUINavigationOverlayView are not carried over. Those that do
    // decide for themselves, given the old and new initiating controllers.
    auto* preservable = dynamic_cast<VELUINavigationOverlayView*>(overlay.view().get());
    if (preservable && preservable->shouldBePreservedBetweenViewController(
                           previous->initiatingController(), initiatingController())) {
      addOverlayView(overlay.view(), overlay.layoutBlock());
    }
  }
}

// Visibility.

void VELUINavigationState::setHeaderViewHidden(bool hidden, bool animated,
                                               std::function<void(bool)> completion) {
  const double duration = VELUIViewControllerWrapper::ask(headerWrapper_, [](auto& s) {
                            return s.headerAnimationDuration();
                          }).value_or(kDefaultDuration);
  setHeaderViewHidden(hidden, animated, duration, std::move(completion));
}

void VELUINavigationState::setHeaderViewHidden(bool hidden, bool animated, double duration,
                                               std::function<void(bool)> completion) {
  // Nothing changes when the flag already has this value, and the completion is not called.
  if (hidden == headerViewHidden_) return;
  // viewport() reads headerViewHidden_, so it is measured once on each side of the assignment.
  // Moving the assignment would make the two values agree and tell the screen nothing.
  const Rect oldViewport = viewport();
  headerViewHidden_ = hidden;
  const Rect newViewport = viewport();
  const auto mainView = view();
  const auto header = headerView();
  const bool lightStatusBar =
      platform::Application::shared()->statusBarStyle() == platform::StatusBarStyle::LightContent;
  // statusBarHeightFromHeight returns 0, so the shifts based on this value have no effect at
  // present.
  const float statusBarShift = statusBarHeightFromHeight(LMCurrentStatusBarHeight());
  if (!hidden && header) {
    // A header about to appear must be in the container and at its off-screen position before the
    // animation starts, or it would have nowhere to slide in from.
    if (auto container = containerView()) container->addSubview(header);
    Rect start = frameForOffscreenHeaderView();
    if (lightStatusBar) start = start.offsetBy(0, -statusBarShift);
    header->setFrame(start);
  }
  viewportWillChange(animated, oldViewport, newViewport);
  auto self = shared_from_this();
  const auto animations = [self, hidden, header, mainView, lightStatusBar, statusBarShift,
                           oldViewport, newViewport] {
    // The flag has already changed, so this gives the off-screen frame when hiding and the resting
    // frame when showing.
    Rect headerFrame = self->frameForHeaderView();
    const Rect viewFrame = self->frameForView();
    if (hidden && lightStatusBar) headerFrame = headerFrame.offsetBy(0, -statusBarShift);
    if (header) header->setFrame(headerFrame);
    if (mainView) mainView->setFrame(viewFrame);
    self->updateOverlayViewFramesWithViewFrame(viewFrame);
    self->animateViewport(oldViewport, newViewport);
  };
  auto finish = [self, hidden, header, animated, oldViewport, newViewport,
                 completion = std::move(completion)](bool finished) {
    // Reads the flag again instead of trusting the captured value. If the header was shown again
    // while it was sliding out, the flag is now false and the header stays. A hidden header that
    // has since been replaced by another is removed in any case.
    if (header && (self->headerViewHidden_ || (hidden && self->headerView() != header))) {
      header->removeFromSuperview();
    }
    self->viewportDidChange(animated, oldViewport, newViewport);
    if (completion) completion(finished);
  };
  if (animated) {
    // Starting from the current state lets a reversal halfway through continue from where the
    // views are, without a jump. The blocks hold self, so the state lives until the animation
    // ends.
    platform::View::animate(duration, 0, platform::ViewAnimationOptionBeginFromCurrentState,
                            animations, std::move(finish));
  } else {
    // Without animation the same two blocks run at once and in the same order, so the screen gets
    // the same notices.
    animations();
    finish(true);
  }
}

// Follows the same steps as the header, but always with the 0.4 second default and with no
// completion for the caller.
void VELUINavigationState::setFooterViewHidden(bool hidden, bool animated) {
  if (hidden == footerViewHidden_) return;
  const Rect oldViewport = viewport();
  footerViewHidden_ = hidden;
  const Rect newViewport = viewport();
  const auto mainView = view();
  const auto footer = footerView();
  if (!hidden && footer) {
    if (auto container = containerView()) container->addSubview(footer);
    // Placed below the container first, so that the footer rises into view.
    footer->setFrame(frameForOffscreenFooterView());
  }
  viewportWillChange(animated, oldViewport, newViewport);
  auto self = shared_from_this();
  const auto animations = [self, footer, mainView, oldViewport, newViewport] {
    const Rect viewFrame = self->frameForView();
    if (footer) footer->setFrame(self->frameForFooterView());
    if (mainView) mainView->setFrame(viewFrame);
    self->updateOverlayViewFramesWithViewFrame(viewFrame);
    self->animateViewport(oldViewport, newViewport);
  };
  auto finish = [self, footer, animated, oldViewport, newViewport](bool) {
    // As with the header, a footer shown again before its hiding animation ends stays in the
    // container.
    if (footer && self->footerViewHidden_) footer->removeFromSuperview();
    self->viewportDidChange(animated, oldViewport, newViewport);
  };
  if (animated) {
    platform::View::animate(kDefaultDuration, 0, platform::ViewAnimationOptionBeginFromCurrentState,
                            animations, std::move(finish));
  } else {
    animations();
    finish(true);
  }
}

// Geometry.

float VELUINavigationState::statusBarHeightFromHeight(float /*height*/) const {
  // Views lie under the status bar on this platform: headers make room for it themselves.
  return 0;
}

bool VELUINavigationState::viewExtendsToTopEdge() const {
  const auto controller = viewController();
  return controller && vel_extendsToTopEdge(*controller);
}

Rect VELUINavigationState::frameForView() {
  return frameForViewWithStatusBarHeight(LMCurrentStatusBarHeight());
}

Rect VELUINavigationState::frameForViewWithStatusBarHeight(float height) {
  Rect frame = containerBounds();
  // A view that extends to the top edge fills the container and lies behind both bars;
  // boundsViewport works out the part they leave uncovered.
  if (viewExtendsToTopEdge()) return frame;
  frame = LMRectTrimLeadingEdges(frame, 0, statusBarHeightFromHeight(height));
  if (auto header = headerView(); header && !headerViewHidden_) {
    // Uses the height the header has now, not its fitted one. In a 568 high container, a 44 high
    // header and a 49 high footer leave the view at y 44 with height 475.
    frame = LMRectTrimLeadingEdges(frame, 0, header->frame().height());
  }
  if (auto footer = footerView(); footer && !footerViewHidden_) {
    frame = LMRectReduceSize(frame, 0, footer->frame().height());
    // The minimum wins over the space left, so the view may reach behind the footer: 7 points left
    // with a minimum of 50 gives 50. footerWrapper_ cannot be null here, because footerView()
    // returned a view.
    frame.size.height = std::max(frame.size.height, footerWrapper_->minimumViewHeight());
  }
  return frame;
}

Rect VELUINavigationState::frameForHeaderView() {
  return frameForHeaderViewWithStatusBarHeight(LMCurrentStatusBarHeight());
}

Rect VELUINavigationState::frameForHeaderViewWithStatusBarHeight(float height) {
  if (headerViewHidden_) return frameForOffscreenHeaderView();
  const Rect bounds = containerBounds();
  const auto header = headerView();
  // The header is measured afresh against the container, so its frame follows a change of content
  // or orientation.
  const float fitted = header ? header->sizeThatFits(bounds.size).height : 0;
  Rect frame{0, statusBarHeightFromHeight(height), bounds.width(), fitted};
  if (auto insets = VELUIViewControllerWrapper::ask(headerWrapper_,
                                                    [](auto& s) { return s.headerViewInsets(); })) {
    // Insets shrink the header inside its fitted size. With 10 at the left, top and right, a 320
    // by 44 header becomes x 10, y 10, width 300, height 34.
    frame =
        Rect{insets->left, frame.minY() + insets->top,
             bounds.width() - insets->left - insets->right, fitted - insets->top - insets->bottom};
  }
  return frame;
}

Rect VELUINavigationState::frameForFooterView() {
  if (footerViewHidden_) return frameForOffscreenFooterView();
  const Rect bounds = containerBounds();
  const float height = frameHeight(footerView());
  // The footer keeps its present height and sits on the bottom edge: 49 high in a 568 high
  // container puts it at y 519.
  return Rect{0, bounds.height() - height, bounds.width(), height};
}

Rect VELUINavigationState::frameForOffscreenView() {
  Rect frame = frameForView();
  frame.origin.y = containerBounds().height();
  // A sliding header starts at the container's bottom edge, so the view starts one header height
  // lower to stay beneath it: header at 568, view at 612 for a 44 high header.
  if (transitionTypeForHeader() == Type::Slide) frame.origin.y += frameHeight(headerView());
  return frame;
}

Rect VELUINavigationState::frameForOffscreenHeaderView() {
  const Rect bounds = containerBounds();
  const float height = frameHeight(headerView());
  // Below the container is the starting place for a header that slides; for every other type the
  // next lines put it just above the top, at -44 for a 44 high header.
  float y = bounds.height();
  if (transitionTypeForHeader() != Type::Slide) {
    y = (statusBarIsOpaque() ? statusBarHeightFromHeight(LMCurrentStatusBarHeight()) : 0) - height;
  }
  Rect frame{0, y, bounds.width(), height};
  if (auto insets = VELUIViewControllerWrapper::ask(headerWrapper_,
                                                    [](auto& s) { return s.headerViewInsets(); })) {
    frame = Rect{frame.minX() + insets->left, frame.minY() + insets->top,
                 frame.width() - insets->left - insets->right,
                 frame.height() - insets->top - insets->bottom};
  }
  return frame;
}

Rect VELUINavigationState::frameForOffscreenFooterView() {
  const Rect bounds = containerBounds();
  float y = bounds.height();
  // Keeps the footer's distance from a sliding header, in the same way as frameForOffscreenView.
  if (transitionTypeForHeader() == Type::Slide) y += frameHeight(headerView());
  return Rect{0, y, bounds.width(), frameHeight(footerView())};
}

// Gives the part of the main view not covered by bars, in the view's own coordinates. The flag
// chooses between the footer's initial height and its present frame.
Rect VELUINavigationState::boundsViewport(bool useInitialFooterHeight) {
  const auto mainView = view();
  Rect viewport = mainView ? mainView->bounds() : Rect{};
  // The frame of such a view already leaves out the bars, so its bounds are the answer and
  // trimming again would count them twice.
  if (!viewExtendsToTopEdge()) return viewport;
  viewport =
      LMRectTrimLeadingEdges(viewport, 0, statusBarHeightFromHeight(LMCurrentStatusBarHeight()));
  if (!headerViewHidden_)
    viewport = LMRectTrimLeadingEdges(viewport, 0, frameForHeaderView().height());
  if (!footerViewHidden_) {
    const float footerHeight = useInitialFooterHeight
                                   ? (footerWrapper_ ? footerWrapper_->initialFooterHeight() : 0)
                                   : frameForFooterView().height();
    viewport = LMRectReduceSize(viewport, 0, footerHeight);
  }
  return viewport;
}

Rect VELUINavigationState::viewport() {
  return boundsViewport(false);
}

Rect VELUINavigationState::maxViewport() {
  return boundsViewport(true);
}

// Viewport notices.

void VELUINavigationState::viewportWillChange(bool animated, const Rect& from, const Rect& to) {
  // The answer is dropped: this call, like the two after it, only notifies the main screen, and a
  // screen that does not respond is no error.
  VELUIViewControllerWrapper::ask(
      viewWrapper_, [&](auto& s) { return s.viewportWillChange(animated, from, to); });
}

void VELUINavigationState::animateViewport(const Rect& from, const Rect& to) {
  VELUIViewControllerWrapper::ask(viewWrapper_,
                                  [&](auto& s) { return s.animateViewport(from, to); });
}

void VELUINavigationState::viewportDidChange(bool animated, const Rect& from, const Rect& to) {
  VELUIViewControllerWrapper::ask(viewWrapper_,
                                  [&](auto& s) { return s.viewportDidChange(animated, from, to); });
}

// Status bar and rotation.

void VELUINavigationState::statusBarStyleDidChange() {
  // The true asks for an animated change.
  platform::Application::shared()->setStatusBarStyle(statusBarStyle(), true);
}

void VELUINavigationState::statusBarFrameWillChangeToHeight(float height) {
  auto self = shared_from_this();
  // The animation options hold the curve from bit 16 upwards, so the curve value is shifted there:
  // 1 becomes 65536.
  const auto options = static_cast<std::uint32_t>(LMStatusBarFrameChangeCurve()) << 16;
  platform::View::animate(LMStatusBarFrameChangeDuration(), 0, options, [self, height] {
    // The header goes first because the view's frame is computed from the header's frame height.
    // The coming height is passed in, since the change is only about to happen and the current
    // height may still be the old one.
    if (auto header = self->headerView()) {
      header->setFrame(self->frameForHeaderViewWithStatusBarHeight(height));
    }
    if (auto mainView = self->view()) {
      mainView->setFrame(self->frameForViewWithStatusBarHeight(height));
    }
    if (auto footer = self->footerView()) footer->setFrame(self->frameForFooterView());
  });
}

// Each distinct wrapper hears a rotation once, judged by comparing wrapper pointers. If one
// wrapper serves as view, header and footer, nothing is forwarded; if header and footer share one
// that is not the view's, it is called once.
template <class Forward>
void VELUINavigationState::forwardRotation(const Forward& forward) {
  // The view wrapper's screen hears it as a child of the navigation controller.
  if (headerWrapper_ && headerWrapper_ != viewWrapper_) forward(*headerWrapper_->viewController());
  if (footerWrapper_ && footerWrapper_ != viewWrapper_ && footerWrapper_ != headerWrapper_) {
    forward(*footerWrapper_->viewController());
  }
}

// Only passes the news on. interfaceOrientation_ still holds the old value while the screens
// handle this call.
void VELUINavigationState::willRotateToInterfaceOrientation(
    platform::InterfaceOrientation orientation, double duration) {
  forwardRotation([&](platform::ViewController& c) {
    c.willRotateToInterfaceOrientation(orientation, duration);
  });
}

void VELUINavigationState::willAnimateRotationToInterfaceOrientation(
    platform::InterfaceOrientation orientation, double duration) {
  // The header and footer get the new orientation, and it is recorded, before the screens are
  // told. A screen that measures them in its handler therefore sees them already switched.
  setOrientation(headerView(), orientation);
  setOrientation(footerView(), orientation);
  interfaceOrientation_ = orientation;
  forwardRotation([&](platform::ViewController& c) {
    c.willAnimateRotationToInterfaceOrientation(orientation, duration);
  });
}

void VELUINavigationState::didRotateFromInterfaceOrientation(
    platform::InterfaceOrientation orientation) {
  // Nothing needs recording here, because interfaceOrientation_ was set in the willAnimate step.
  // The argument is passed on unchanged.
  forwardRotation(
      [&](platform::ViewController& c) { c.didRotateFromInterfaceOrientation(orientation); });
}
