/*
 * Moves a navigation controller from one state to the next, changing the screen's view, header,
 * footer and overlays together, with or without animation. performTransition drives it:
 * prepareTransition loads the next state and lays everything out at t = 0, animationStep lays it
 * out at t = 1, and didCompleteTransition removes what is left over and sends the closing notices.
 * The tween methods pick a transition type for the view, header and footer separately and then
 * place them for the given t. The isViewChanging_, isHeaderChanging_ and isFooterChanging_ flags
 * decide which of those parts take part.
 */
#include "ui-toolkit/navigation/VELUINavigationDefaultStateTransition.h"

#include <algorithm>
#include <typeinfo>

#include "loom/LMCore.h"
#include "platform/core/Format.h"
#include "platform/ui/Application.h"
#include "ui-toolkit/common/VELIndentedDescription.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"
#include "ui-toolkit/navigation/VELUINavigationHeaderViewTransition.h"
#include "ui-toolkit/navigation/VELUINavigationOverlayView.h"
#include "ui-toolkit/navigation/VELUIView.h"

namespace {

using platform::AffineTransform;
using platform::Rect;
using Type = VELUINavigationTransitionType;
using Wrapper = VELUIViewControllerWrapper;

// A missing state or controller counts as not extending, so callers can compare two states without
// checking either for null.
bool extendsToTopEdge(const std::shared_ptr<VELUINavigationState>& state) {
  const auto controller = state ? state->viewController() : nullptr;
  return controller && vel_extendsToTopEdge(*controller);
}

bool footerCoversView(const std::shared_ptr<VELUINavigationState>& state) {
  return state && state->footerControllerWrapper() &&
         state->footerControllerWrapper()->footerCoversView();
}

// Returns null for a missing state, so two states that both lack a header compare as sharing one,
// and no header change is seen between them.
std::shared_ptr<Wrapper> headerWrapperOf(const std::shared_ptr<VELUINavigationState>& state) {
  return state ? state->headerControllerWrapper() : nullptr;
}

std::shared_ptr<Wrapper> footerWrapperOf(const std::shared_ptr<VELUINavigationState>& state) {
  return state ? state->footerControllerWrapper() : nullptr;
}

void setAlpha(const std::shared_ptr<platform::View>& view, float alpha) {
  if (view) view->setAlpha(alpha);
}

// Shrinks a frame about its centre by taking half of the lost size off each side. A 320 by 480
// frame at the origin with scale 0.9 is inset by 16 and 24, giving 288 by 432 at (16, 24).
Rect scaledFrame(const Rect& frame, float scale) {
  return frame.insetBy(frame.width() * (1 - scale) / 2, frame.height() * (1 - scale) / 2);
}

}  // namespace

// Builds the object inside a shared_ptr, which performTransition relies on when it calls
// shared_from_this. The PassKey argument is what the constructor demands of its caller.
std::shared_ptr<VELUINavigationStateTransition> VELUINavigationDefaultStateTransition::create(
    StatePointer currentState, StatePointer nextState, bool isPush,
    const std::shared_ptr<VELUINavigationController>& navigationController,
    const std::shared_ptr<VELUINavigationStateTransitionDelegate>& delegate) {
  return std::make_shared<VELUINavigationDefaultStateTransition>(PassKey{}, std::move(currentState),
                                                                 std::move(nextState), isPush,
                                                                 navigationController, delegate);
}

// Bottom and top describe stacking, not time: on a push the next state is on top, on a pop the
// current one is. Members are initialised in declaration order, so bottomState_ must be declared
// before currentState_ and nextState_, because it copies parameters that they move from, and
// topState_ must be declared after them, because it reads the members.
VELUINavigationDefaultStateTransition::VELUINavigationDefaultStateTransition(
    PassKey, StatePointer currentState, StatePointer nextState, bool isPush,
    const std::shared_ptr<VELUINavigationController>& navigationController,
    const std::shared_ptr<VELUINavigationStateTransitionDelegate>& delegate)
    : bottomState_(isPush ? currentState : nextState),
      currentState_(std::move(currentState)),
      nextState_(std::move(nextState)),
      topState_(isPush ? nextState_ : currentState_),
      isPush_(isPush),
      navigationController_(navigationController),
      delegate_(delegate),
      preCompositeWasPush_(isPush) {
  if (nextState_) {
    // The incoming wrappers report to the next state from now on, before any of their views are
    // loaded by prepareTransition.
    for (const auto& wrapper :
         {nextState_->viewControllerWrapper(), nextState_->headerControllerWrapper(),
          nextState_->footerControllerWrapper()}) {
      if (wrapper) wrapper->setStateDelegate(nextState_);
    }
  }
  const auto controllerOf = [](const StatePointer& state) {
    return state ? state->viewController() : nullptr;
  };
  // Compares controllers, not states, so two states showing the same controller leave the view in
  // place and change just the header or footer around it.
  isViewChanging_ = controllerOf(currentState_) != controllerOf(nextState_);
  // Needs both states; with one missing, the hidden flags cannot make a difference and the wrapper
  // comparison alone decides.
  const auto flagsDiffer = [this](auto flag) {
    return currentState_ && nextState_ && flag(*currentState_) != flag(*nextState_);
  };
  isHeaderChanging_ = headerWrapperOf(currentState_) != headerWrapperOf(nextState_) ||
                      flagsDiffer([](const auto& s) { return s.isHeaderViewHidden(); });
  isFooterChanging_ = footerWrapperOf(currentState_) != footerWrapperOf(nextState_) ||
                      flagsDiffer([](const auto& s) { return s.isFooterViewHidden(); });
  if (topState_) {
    // The screen on top sets the pace, so a push and the pop that undoes it ask the same screen.
    // Without an answer the duration is 0.4 seconds.
    transitionDuration_ = Wrapper::ask(topState_->viewControllerWrapper(), [](auto& s) {
                            return s.transitionDuration();
                          }).value_or(0.4);
  }
}

std::string VELUINavigationDefaultStateTransition::description() const {
  return platform::format(
      "<VELUINavigationDefaultStateTransition: %p> {\n  currentState: %@,\n  nextState: %@,\n  "
      "isPush: %@,\n}",
      static_cast<const void*>(this), VELIndentedDescription(currentState_),
      VELIndentedDescription(nextState_), isPush_ ? "YES" : "NO");
}

// Appends to the end of the chain: if a transition already follows this one, the call is handed on
// until it reaches one with no successor. The animated flag is stored on that predecessor, beside
// the link, and not on the transition being added.
void VELUINavigationDefaultStateTransition::setNextTransition(
    std::shared_ptr<VELUINavigationStateTransition> transition, bool animated) {
  if (nextTransition_) {
    nextTransition_->setNextTransition(std::move(transition), animated);
    return;
  }
  nextTransition_ = std::move(transition);
  nextTransitionIsAnimated_ = animated;
}

// Views.

VELUINavigationDefaultStateTransition::ViewPointer
VELUINavigationDefaultStateTransition::navigationView() const {
  auto controller = navigationController_.lock();
  return controller ? controller->view() : nullptr;
}

VELUINavigationDefaultStateTransition::ViewPointer
VELUINavigationDefaultStateTransition::currentView() const {
  return currentState_ ? currentState_->view() : nullptr;
}

VELUINavigationDefaultStateTransition::ViewPointer VELUINavigationDefaultStateTransition::nextView()
    const {
  return nextState_ ? nextState_->view() : nullptr;
}

VELUINavigationDefaultStateTransition::ViewPointer
VELUINavigationDefaultStateTransition::currentHeaderView() const {
  return currentState_ ? currentState_->headerView() : nullptr;
}

VELUINavigationDefaultStateTransition::ViewPointer
VELUINavigationDefaultStateTransition::nextHeaderView() const {
  return nextState_ ? nextState_->headerView() : nullptr;
}

VELUINavigationDefaultStateTransition::ViewPointer
VELUINavigationDefaultStateTransition::currentFooterView() const {
  return currentState_ ? currentState_->footerView() : nullptr;
}

VELUINavigationDefaultStateTransition::ViewPointer
VELUINavigationDefaultStateTransition::nextFooterView() const {
  return nextState_ ? nextState_->footerView() : nullptr;
}

// Null unless prepareTransition allowed a custom header transition and the outgoing header
// implements the interface. The weak pointer is locked just for the cast, so the result owns
// nothing and is good only while the view is owned elsewhere.
VELUINavigationHeaderViewTransition* VELUINavigationDefaultStateTransition::customHeaderTransition()
    const {
  if (!allowsCustomHeaderTransition_) return nullptr;
  return dynamic_cast<VELUINavigationHeaderViewTransition*>(headerTransition_.lock().get());
}

// Choice of types.

Type VELUINavigationDefaultStateTransition::viewTransition() const {
  if (!topState_) return Type::Push;
  const Type type = topState_->transitionTypeForView();
  // An answer from the initiating controller itself is final. The state's type is overridden below
  // only when that controller expressed no choice.
  if (Wrapper::ask(topState_->initiatingControllerWrapper(),
                   [](auto& s) { return s.transitionTypeForView(); })) {
    return type;
  }
  // Where the lower screen's footer covers its view and the upper screen stops short of the top
  // edge, the screens move side by side instead of over one another.
  if (footerCoversView(bottomState_) && !extendsToTopEdge(topState_)) return Type::Push;
  return type;
}

// Chooses in this order: a Custom answer from the initiating controller refined by the two actual
// headers, then a forced push when the controller said nothing and the screens' edges or footer do
// not match, then the state's own type. A Custom answer that gets no refinement falls through to
// the state's type, since own is set and the push rule is skipped.
Type VELUINavigationDefaultStateTransition::headerTransitionType() const {
  if (!topState_) return Type::CrossFade;
  const auto& initiating = topState_->initiatingControllerWrapper();
  const auto own = Wrapper::ask(initiating, [](auto& s) { return s.transitionTypeForHeader(); });
  if (own == Type::Custom) {
    const auto current = currentHeaderView();
    const auto next = nextHeaderView();
    if (auto type = Wrapper::ask(
            initiating, [&](auto& s) { return s.transitionTypeFromHeader(current, next); })) {
      return *type;
    }
  }
  if (!own && (extendsToTopEdge(bottomState_) != extendsToTopEdge(topState_) ||
               footerCoversView(bottomState_))) {
    return Type::Push;
  }
  return topState_->transitionTypeForHeader();
}

// Follows the same order as viewTransition, with one more rule: without an explicit choice, the
// footer also pushes when the two screens differ in reaching the top edge or when the view itself
// pushes, so that footer and view travel together.
Type VELUINavigationDefaultStateTransition::footerTransition() const {
  if (!topState_) return Type::Push;
  const Type type = topState_->transitionTypeForFooter();
  if (Wrapper::ask(topState_->initiatingControllerWrapper(),
                   [](auto& s) { return s.transitionTypeForFooter(); })) {
    return type;
  }
  if (footerCoversView(bottomState_) && !extendsToTopEdge(topState_)) return Type::Push;
  if (extendsToTopEdge(bottomState_) != extendsToTopEdge(topState_) ||
      viewTransition() == Type::Push) {
    return Type::Push;
  }
  return type;
}

// Performing.

bool VELUINavigationDefaultStateTransition::canUsePlatformTransition(bool animated) const {
  if (!animated || !isViewChanging_ || !currentState_ || !nextState_) return false;
  const auto controller = navigationController_.lock();
  const auto from = currentState_->viewController();
  const auto to = nextState_->viewController();
  return controller && from && to && from->parentViewController() == controller &&
         to->parentViewController() == controller && from->view()->superview();
}

// Runs the same two steps on each path; only the wrapper around them differs. The platform path
// and the plain animated path pass them as blocks, while the unanimated path calls them one after
// the other before returning.
void VELUINavigationDefaultStateTransition::performTransition(
    bool animated, std::function<void()> completionBlock) {
  platform::ViewController::attemptRotationToDeviceOrientation();
  // Must be settled before prepareTransition, which reads it to decide whether to insert the next
  // view itself.
  usesPlatformTransition_ = canUsePlatformTransition(animated);
  prepareTransition(animated);
  // Both lambdas hold this reference, so the transition lives until its completion has run even if
  // its owner lets go of it earlier.
  auto self = shared_from_this();
  const auto animations = [self] { self->animationStep(); };
  auto completion = [self, animated, completionBlock = std::move(completionBlock)](bool) {
    // Touches are given back before the closing notices go out, so a screen or delegate called
    // from there finds the navigation view already in its earlier interaction state.
    if (auto view = self->navigationView()) {
      view->setUserInteractionEnabled(self->wasNavControllerUserInteractionEnabled_);
    }
    self->didCompleteTransition(animated);
    if (completionBlock) completionBlock();
  };
  if (usesPlatformTransition_) {
    const auto nextHeader = nextHeaderView();
    std::uint32_t options = 0;
    // The incoming header may supply options for the platform's animation; a header of another
    // kind, or one with no answer, leaves them at 0.
    if (auto* header = dynamic_cast<VELUINavigationHeaderViewTransition*>(nextHeader.get())) {
      options = header->animationOptionsForTransitionToHeaderView(nextHeader, isPush_).value_or(0);
    }
    navigationController_.lock()->transitionFromViewController(
        currentState_->viewController(), nextState_->viewController(), transitionDuration_, options,
        animations, std::move(completion));
  } else if (animated) {
    platform::View::animate(transitionDuration_, animations, std::move(completion));
  } else {
    animations();
    completion(true);
  }
}

// Brings everything to its starting position without animating. The order matters: views are
// loaded first because the header checks need them, the will-notices go out before anything is
// inserted, and the t = 0 layout comes after the next view and overlays are in the container.
void VELUINavigationDefaultStateTransition::prepareTransition(bool animated) {
  if (nextState_) {
    nextState_->loadViews();
    const auto orientation = LMCurrentInterfaceOrientation();
    // A state may have been laid out under another orientation, so it is brought up to date before
    // its frames are used. The footer frame and the oriented header and footer views follow the
    // new value.
    if (nextState_->interfaceOrientation() != orientation) {
      nextState_->setInterfaceOrientation(orientation);
      nextState_->adjustFooterFrameForOrientation();
      for (const auto& view : {nextState_->headerView(), nextState_->footerView()}) {
        if (auto* oriented = dynamic_cast<VELUIView*>(view.get())) {
          oriented->setInterfaceOrientation(orientation);
        }
      }
    }
  }
  willTransitionFromState(currentState_, nextState_, animated);

  const auto styleOf = [](const StatePointer& state) {
    return state ? state->statusBarStyle() : platform::StatusBarStyle::Default;
  };
  isStatusBarStyleChanging_ = styleOf(currentState_) != styleOf(nextState_);
  // A push switches the status bar before the new layout is set up; a pop does so as the last step
  // of this method, after the starting layout is in place.
  if (isPush_ && isStatusBarStyleChanging_) updateStatusBarStyle(animated);

  const auto currentHeader = currentHeaderView();
  const auto nextHeader = nextHeaderView();
  bool useCustomHeader = false;
  if (topState_) {
    // Decides whether the outgoing header carries out the change itself. A Custom type can still
    // be turned into another by transitionTypeFromHeader, and then the ordinary tween is used.
    Type type = topState_->transitionTypeForHeader();
    if (type == Type::Custom) {
      type = Wrapper::ask(topState_->initiatingControllerWrapper(), [&](auto& s) {
               return s.transitionTypeFromHeader(currentHeader, nextHeader);
             }).value_or(Type::Custom);
      useCustomHeader = isHeaderChanging_ && type == Type::Custom;
    } else if (isHeaderChanging_) {
      // A cross-fade is promoted to a custom transition when both headers have the same dynamic
      // type and the lower screen does not reach the top edge. Both pointers are tested first
      // because typeid dereferences them.
      useCustomHeader = type == Type::CrossFade && !extendsToTopEdge(bottomState_) &&
                        currentHeader && nextHeader &&
                        typeid(*currentHeader) == typeid(*nextHeader);
    }
  }
  if (useCustomHeader) {
    allowsCustomHeaderTransition_ = true;
    // The outgoing header is the one that drives the change; customHeaderTransition finds it
    // through this pointer, and the incoming header is passed to it as an argument.
    headerTransition_ = currentHeader;
  }
  if (auto* custom = customHeaderTransition()) {
    // The answer has two levels: no value means the header has no say, while a value may still
    // hold a null view. A real container starts out exactly over the outgoing header.
    if (auto container = custom->containerViewForTransitionToHeaderView(nextHeader)) {
      headerContainerView_ = *container;
      if (headerContainerView_ && currentHeader)
        headerContainerView_->setFrame(currentHeader->frame());
    }
  }
  // Catches a hidden flag that was flipped after the constructor compared the states. It comes
  // after the custom header choice, so a late flip affects the tweens but not that choice.
  if (currentState_ && nextState_ &&
      currentState_->isHeaderViewHidden() != nextState_->isHeaderViewHidden()) {
    isHeaderChanging_ = true;
  }

  const auto container = navigationView();
  const auto next = nextView();
  // On the platform path the view is left for transitionFromViewController to insert.
  if (!usesPlatformTransition_ && isViewChanging_ && next && container) {
    container->addSubview(next);
  }
  // The same view stays on screen but the room around it is about to change, so the current state
  // is told the coming viewport. animationStep and didCompleteTransition test the same condition
  // for the matching steps.
  if (!isViewChanging_ && (isHeaderChanging_ || isFooterChanging_) && currentState_ && nextState_) {
    currentState_->viewportWillChange(animated, nextState_->viewport());
  }
  if (nextState_) {
    nextState_->preserveOverlayViewsFromPreviousState(currentState_);
    // Added after the next view, so overlays start out above it.
    for (const auto& overlay : nextState_->overlayViews()) {
      if (container) container->addSubview(overlay);
    }
  }
  // A view without a background would let the screen beneath show through while the two overlap.
  if (next && !next->backgroundColor()) next->setBackgroundColor(platform::Color::white(1));
  // Sets the starting layout and, because animating is false, also does the one-time work such as
  // inserting the header and footer. The custom header's will-hook comes next and so finds both
  // headers in place.
  tween(0, false);
  if (auto* custom = customHeaderTransition()) {
    custom->willTransitionToHeaderView(nextHeader, isPush_, transitionDuration_);
  }
  if (!isPush_ && isStatusBarStyleChanging_) updateStatusBarStyle(animated);
}

// Everything changed here lands in the animation block when there is one, so the end layout set by
// tween(1, true) is what the views animate towards.
void VELUINavigationDefaultStateTransition::animationStep() {
  reorderViews();
  if (auto view = navigationView()) {
    // Saved immediately before it is switched off, for the completion in performTransition to
    // restore. Without the saved value, a view whose interaction was already disabled would come
    // back enabled.
    wasNavControllerUserInteractionEnabled_ = view->isUserInteractionEnabled();
    view->setUserInteractionEnabled(false);
  }
  if (!isViewChanging_ && (isHeaderChanging_ || isFooterChanging_) && currentState_ && nextState_) {
    currentState_->animateViewport(nextState_->viewport());
  }
  if (auto* custom = customHeaderTransition()) {
    custom->animateTransitionToHeaderView(nextHeaderView(), isPush_);
  }
  tween(1, true);
}

// Rebuilds the stacking from back to front: a view brought forward later ends above those before
// it. The result is the lower view and its overlays, the upper view and its overlays, the header
// container, then the lower footer and header, and last the upper footer and header.
void VELUINavigationDefaultStateTransition::reorderViews() {
  const auto container = navigationView();
  if (!container) return;
  const auto toFront = [&container](const ViewPointer& view) {
    if (view) container->bringSubviewToFront(*view);
  };
  const auto overlaysToFront = [&](const StatePointer& state) {
    if (state) {
      for (const auto& overlay : state->overlayViews()) toFront(overlay);
    }
  };
  const auto bottomView = bottomState_ ? bottomState_->view() : nullptr;
  const auto topView = topState_ ? topState_->view() : nullptr;
  toFront(bottomView);
  overlaysToFront(bottomState_);
  // When both states share one view, raising it again would cover the lower state's overlays that
  // were just placed above it.
  if (topView != bottomView) toFront(topView);
  overlaysToFront(topState_);
  if (allowsCustomHeaderTransition_) toFront(headerContainerView_);
  if (bottomState_) {
    toFront(bottomState_->footerView());
    toFront(bottomState_->headerView());
  }
  if (topState_) {
    toFront(topState_->footerView());
    toFront(topState_->headerView());
  }
}

void VELUINavigationDefaultStateTransition::updateStatusBarStyle(bool animated) {
  if (nextState_)
    platform::Application::shared()->setStatusBarStyle(nextState_->statusBarStyle(), animated);
}

// Tweens.

bool VELUINavigationDefaultStateTransition::shouldPreserveOverlayView(
    const ViewPointer& overlayView, const StatePointer& from, const StatePointer& to) {
  auto* preservable = dynamic_cast<VELUINavigationOverlayView*>(overlayView.get());
  return preservable && preservable->shouldBePreservedBetweenViewController(
                            to ? to->initiatingController() : nullptr,
                            from ? from->initiatingController() : nullptr);
}

// Moves the origin and keeps the size of the starting rectangle; the size of the target is
// ignored. Going from x = 0 to x = -320 with percentage 0.25 gives x = -80 at an unchanged width
// and height.
Rect VELUINavigationDefaultStateTransition::rectTweenedFrom(const Rect& from, const Rect& to,
                                                            float percentage) {
  return Rect{from.minX() + percentage * (to.minX() - from.minX()),
              from.minY() + percentage * (to.minY() - from.minY()), from.width(), from.height()};
}

// Lays out one moment of the change, called with t = 0 before the animation and t = 1 inside it.
// The animating flag separates the two: one-time setup belongs to the first call. Old overlays
// fade out as new ones fade in, while preserved overlays keep their alpha.
void VELUINavigationDefaultStateTransition::tween(float t, bool animating) {
  if (currentState_) {
    for (const auto& overlay : currentState_->overlayViews()) {
      if (!shouldPreserveOverlayView(overlay, currentState_, nextState_)) overlay->setAlpha(1 - t);
    }
  }
  if (nextState_) {
    for (const auto& overlay : nextState_->overlayViews()) {
      if (!shouldPreserveOverlayView(overlay, currentState_, nextState_)) overlay->setAlpha(t);
    }
  }
  if (isViewChanging_) {
    // If the controller stays the same, the view gets no tween of its own. It just takes its new
    // frame in the second call, so it grows or shrinks along with the header or footer.
    tweenView(t, animating);
  } else if ((isHeaderChanging_ || isFooterChanging_) && animating && nextState_) {
    if (auto next = nextView()) {
      next->setTransform(AffineTransform::identity());
      next->setFrame(nextState_->frameForView());
    }
  }
  if (isHeaderChanging_) tweenHeaderView(t, animating);
  if (isFooterChanging_) tweenFooterView(t, animating);
}

void VELUINavigationDefaultStateTransition::tweenView(float t, bool animating) {
  const auto next = nextView();
  switch (viewTransition()) {
    case Type::CrossFade:
      crossFadeView(t);
      if (!animating && next) next->setFrame(nextState_->frameForView());
      break;
    case Type::Stretch:
      // The fade has to come first: it resets the next view to an identity transform and full
      // frame, and the stretch then scales it from there.
      crossFadeView(t);
      stretchViewFromCenter(t);
      break;
    case Type::Slide:
      slideView(t);
      if (!animating) {
        if (auto topView = topState_ ? topState_->view() : nullptr) {
          // A light grey line one point high, placed just above the upper view's top edge at y =
          // -1 so that it travels with the view. It is made once, in the setup call, and
          // didCompleteTransition takes it away.
          viewTopBorderView_ = platform::View::make(Rect{0, -1, topView->bounds().width(), 1});
          viewTopBorderView_->setBackgroundColor(platform::Color::rgba(0.8f, 0.8f, 0.8f, 1));
          viewTopBorderView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                                  platform::AutoresizingFlexibleBottomMargin);
          topView->addSubview(viewTopBorderView_);
        }
        // A cross-fading pop leaves the popped view at alpha 0, so a type that moves views without
        // fading them must make the incoming one opaque again. The same holds for Push below.
        setAlpha(next, 1);
      }
      break;
    case Type::Push:
      pushView(t);
      if (!animating) setAlpha(next, 1);
      break;
    case Type::HeaderSlide:
    case Type::Custom:
      break;
  }
}

// Places the headers for the chosen type, then, in the setup call alone, gives the incoming header
// what its type does not: a fading or custom header needs its final frame, and a moving one needs
// full alpha.
void VELUINavigationDefaultStateTransition::tweenHeaderView(float t, bool animating) {
  const Type type = headerTransitionType();
  switch (type) {
    case Type::CrossFade:
      crossFadeHeaderView(t);
      break;
    case Type::Slide:
    case Type::HeaderSlide:
      slideHeaderView(t);
      break;
    case Type::Push:
      pushHeaderView(t);
      break;
    case Type::Stretch:
    case Type::Custom:
      break;
  }
  if (animating) return;
  const auto next = nextHeaderView();
  if (next && nextState_) {
    if (type == Type::CrossFade || type == Type::Custom)
      next->setFrame(nextState_->frameForHeaderView());
    if (type == Type::Slide || type == Type::HeaderSlide || type == Type::Push) next->setAlpha(1);
  }
  const auto container = navigationView();
  if (!container) return;
  // The container goes in before the incoming header, which therefore lies above it. A header
  // hidden in the next state is not inserted.
  if (headerContainerView_) container->addSubview(headerContainerView_);
  if (next && nextState_ && !nextState_->isHeaderViewHidden()) container->addSubview(next);
}

// Works like tweenHeaderView for the footer. Stretch, HeaderSlide and Custom have no footer
// movement, but the incoming footer is still inserted in the setup call unless the next state
// hides it.
void VELUINavigationDefaultStateTransition::tweenFooterView(float t, bool animating) {
  const Type type = footerTransition();
  const auto next = nextFooterView();
  switch (type) {
    case Type::CrossFade:
      crossFadeFooterView(t);
      if (!animating && next) next->setFrame(nextState_->frameForFooterView());
      break;
    case Type::Slide:
      slideFooterView(t);
      if (!animating) setAlpha(next, 1);
      break;
    case Type::Push:
      pushFooterView(t);
      if (!animating) setAlpha(next, 1);
      break;
    default:
      break;
  }
  if (animating || !next || !nextState_ || nextState_->isFooterViewHidden()) return;
  if (auto container = navigationView()) container->addSubview(next);
}

void VELUINavigationDefaultStateTransition::crossFadeView(float t) {
  // Only the upper view fades, and the lower one stays opaque beneath it. At t = 0.25 a pushed
  // view has alpha 0.25 and a popped one 0.75.
  const auto fading = isPush_ ? nextView() : currentView();
  if (fading) {
    fading->setAlpha(isPush_ ? t : 1 - t);
    // Saved once, before the fade turns rasterizing on.
    if (!crossFadeRan_) wasViewRasterized_ = fading->layer().shouldRasterize();
    crossFadeRan_ = true;
    // A rasterized layer fades as one flat image instead of showing its overlapping subviews
    // through one another. The scale must match the screen, since the default of 1 would look
    // blurred on a denser display.
    fading->layer().setRasterizationScale(LMMainScreenScale());
    fading->layer().setShouldRasterize(true);
  }
  if (auto next = nextView()) {
    // An earlier sliding push leaves the view beneath at 0.8 scale, and a frame is meaningful only
    // under an identity transform, so the transform is reset first.
    next->setTransform(AffineTransform::identity());
    next->setFrame(nextState_->frameForView());
  }
}

void VELUINavigationDefaultStateTransition::crossFadeHeaderView(float t) {
  // Once a custom header transition is allowed, header alphas are not touched here.
  if (allowsCustomHeaderTransition_) return;
  // With a shared wrapper both states have the same header, so the fade-out is skipped and just
  // the fade-in is applied.
  if (headerWrapperOf(currentState_) != headerWrapperOf(nextState_)) {
    setAlpha(currentHeaderView(), 1 - t);
  }
  setAlpha(nextHeaderView(), t);
}

void VELUINavigationDefaultStateTransition::crossFadeFooterView(float t) {
  if (footerWrapperOf(currentState_) != footerWrapperOf(nextState_)) {
    setAlpha(currentFooterView(), 1 - t);
  }
  setAlpha(nextFooterView(), t);
}

// Scales the upper view by a tenth while crossFadeView fades it: a pushed view grows from 0.9 to 1
// and a popped one shrinks from 1 to 0.9. At t = 0.5 both are at 0.95. A view that reaches the top
// edge keeps its full size, so no gap opens along that edge.
void VELUINavigationDefaultStateTransition::stretchViewFromCenter(float t) {
  if (isPush_) {
    const auto next = nextView();
    if (!next) return;
    const Rect frame = nextState_->frameForView();
    if (extendsToTopEdge(nextState_)) {
      next->setFrame(frame);
      return;
    }
    const float scale = 0.9f + 0.1f * t;
    next->setTransform(AffineTransform::scale(scale, scale));
    next->setFrame(scaledFrame(frame, scale));
    return;
  }
  const auto current = currentView();
  if (!current || extendsToTopEdge(currentState_)) return;
  const float scale = 1 - 0.1f * t;
  current->setTransform(AffineTransform::scale(scale, scale));
  current->setFrame(scaledFrame(currentState_->frameForView(), scale));
}

// Shifts both views sideways by their own widths. For a width of 320, a push takes the current
// view from 0 to -320 and brings the next from 320 to 0; a pop takes the current view to 320 and
// brings the next in from -320.
void VELUINavigationDefaultStateTransition::pushView(float t) {
  const float direction = isPush_ ? -1 : 1;
  if (auto current = currentView()) {
    const Rect from = currentState_->frameForView();
    current->setFrame(rectTweenedFrom(from, from.offsetBy(direction * from.width(), 0), t));
  }
  if (auto next = nextView()) {
    const Rect to = nextState_->frameForView();
    next->setFrame(rectTweenedFrom(to.offsetBy(-direction * to.width(), 0), to, t));
  }
}

void VELUINavigationDefaultStateTransition::pushHeaderView(float t) {
  const float direction = isPush_ ? -1 : 1;
  // A header shared by both states is not sent out, since it is the same one that the next step
  // brings in.
  if (headerWrapperOf(currentState_) != headerWrapperOf(nextState_)) {
    if (auto current = currentHeaderView()) {
      const Rect from = currentState_->frameForHeaderView();
      current->setFrame(rectTweenedFrom(from, from.offsetBy(direction * from.width(), 0), t));
    }
  }
  if (auto next = nextHeaderView()) {
    const Rect to = nextState_->frameForHeaderView();
    next->setFrame(rectTweenedFrom(to.offsetBy(-direction * to.width(), 0), to, t));
  }
}

void VELUINavigationDefaultStateTransition::pushFooterView(float t) {
  const float direction = isPush_ ? -1 : 1;
  if (footerWrapperOf(currentState_) != footerWrapperOf(nextState_)) {
    if (auto current = currentFooterView()) {
      const Rect from = currentState_->frameForFooterView();
      current->setFrame(rectTweenedFrom(from, from.offsetBy(direction * from.width(), 0), t));
    }
  }
  if (auto next = nextFooterView()) {
    const Rect to = nextState_->frameForFooterView();
    next->setFrame(rectTweenedFrom(to.offsetBy(-direction * to.width(), 0), to, t));
  }
}

// The upper view travels between its offscreen and normal frames while the lower one recedes or
// returns. On a push the lower view goes from scale 1 through 0.9 at t = 0.5 to 0.8, and on a pop
// it goes back from 0.8 to 1. Lower views that reach the top edge are not scaled.
void VELUINavigationDefaultStateTransition::slideView(float t) {
  const auto current = currentView();
  const auto next = nextView();
  const float shrink = 1.0f - 0.8f;
  if (isPush_) {
    if (current && !extendsToTopEdge(currentState_)) {
      const float scale = 0.8f + shrink * (1 - t);
      current->setTransform(AffineTransform::scale(scale, scale));
    }
    if (next) {
      if (!extendsToTopEdge(nextState_)) next->setTransform(AffineTransform::identity());
      next->setFrame(
          rectTweenedFrom(nextState_->frameForOffscreenView(), nextState_->frameForView(), t));
    }
    return;
  }
  if (current) {
    current->setFrame(
        rectTweenedFrom(currentState_->frameForView(), currentState_->frameForOffscreenView(), t));
  }
  if (next) {
    const bool extends = extendsToTopEdge(nextState_);
    // The view may still carry the scale from the push or from the t = 0 call. It is set to
    // identity so that the frame is assigned at full size, and the scale for this t is applied
    // afterwards.
    if (!extends) next->setTransform(AffineTransform::identity());
    next->setFrame(nextState_->frameForView());
    if (!extends) {
      const float scale = 0.8f + shrink * t;
      next->setTransform(AffineTransform::scale(scale, scale));
    }
  }
}

void VELUINavigationDefaultStateTransition::slideHeaderView(float t) {
  const bool wrappersDiffer = headerWrapperOf(currentState_) != headerWrapperOf(nextState_);
  if (wrappersDiffer) {
    if (auto current = currentHeaderView()) {
      current->setFrame(rectTweenedFrom(currentState_->frameForHeaderView(),
                                        currentState_->frameForOffscreenHeaderView(), t));
    }
  }
  if (auto next = nextHeaderView()) {
    const bool flagsDiffer =
        currentState_ && currentState_->isHeaderViewHidden() != nextState_->isHeaderViewHidden();
    // A header shared by both states whose hidden flag changed starts from the place it has in the
    // current state. A different header, or one with no such change, starts offscreen.
    const Rect start = !wrappersDiffer && flagsDiffer ? currentState_->frameForHeaderView()
                                                      : nextState_->frameForOffscreenHeaderView();
    next->setFrame(rectTweenedFrom(start, nextState_->frameForHeaderView(), t));
  }
}

void VELUINavigationDefaultStateTransition::slideFooterView(float t) {
  float lowering = 0;
  // If the view slides as well, the footer's offscreen position is lowered by the next view's
  // height so that the two travel together. With a view 480 high, the offscreen frame lies 480
  // further down, for the outgoing and the incoming footer alike.
  if (isViewChanging_ && viewTransition() == Type::Slide && nextState_) {
    lowering = nextState_->frameForView().height();
  }
  if (footerWrapperOf(currentState_) != footerWrapperOf(nextState_)) {
    if (auto current = currentFooterView()) {
      current->setFrame(
          rectTweenedFrom(currentState_->frameForFooterView(),
                          currentState_->frameForOffscreenFooterView().offsetBy(0, lowering), t));
    }
  }
  if (auto next = nextFooterView()) {
    next->setFrame(rectTweenedFrom(nextState_->frameForOffscreenFooterView().offsetBy(0, lowering),
                                   nextState_->frameForFooterView(), t));
  }
}

// Completion.

void VELUINavigationDefaultStateTransition::didCompleteTransition(bool animated) {
  // Picks the same view as crossFadeView, so a fade's rasterizing is undone on the layer it was
  // set on, and a layer that was rasterized before the fade stays so.
  if (const auto faded = isPush_ ? nextView() : currentView()) {
    faded->layer().setShouldRasterize(crossFadeRan_ && wasViewRasterized_);
  }
  if (footerWrapperOf(currentState_) != footerWrapperOf(nextState_)) {
    if (auto next = footerWrapperOf(nextState_)) next->footerDidAppear();
    if (auto current = footerWrapperOf(currentState_)) current->footerDidDisappear();
  }
  viewControllerDidAppear(nextState_ ? nextState_->viewController() : nullptr, animated);
  if (auto* custom = customHeaderTransition()) {
    custom->didTransitionToHeaderView(nextHeaderView(), isPush_);
  }
  if (!isViewChanging_ && (isHeaderChanging_ || isFooterChanging_) && currentState_ && nextState_) {
    currentState_->viewportDidChange(animated, nextState_->viewport());
  }
  didTransitionFromState(currentState_, nextState_, animated);

  const bool nextHeaderHidden = nextState_ && nextState_->isHeaderViewHidden();
  const bool nextFooterHidden = nextState_ && nextState_->isFooterViewHidden();
  if (currentState_) {
    const bool sameHeader = headerWrapperOf(currentState_) == headerWrapperOf(nextState_);
    // A shared header must stay on screen because the next state uses it too, unless that state
    // hides it. The footer below follows the same rule.
    if (!sameHeader || nextHeaderHidden) {
      if (auto header = currentHeaderView()) header->removeFromSuperview();
    }
    const bool sameFooter = footerWrapperOf(currentState_) == footerWrapperOf(nextState_);
    if (!sameFooter || nextFooterHidden) {
      if (auto footer = currentFooterView()) footer->removeFromSuperview();
    }
    for (const auto& overlay : currentState_->overlayViews()) {
      if (!shouldPreserveOverlayView(overlay, currentState_, nextState_))
        overlay->removeFromSuperview();
    }
  }
  // Without the platform's controller transition nothing else takes the old view away.
  if (isViewChanging_ && !usesPlatformTransition_) {
    if (auto current = currentView()) current->removeFromSuperview();
  }
  updateControllerHierarchy();
  notifyControllerDelegateOfPushPop(animated);
  // The delegate may let go of this transition here; the reference held by the completion in
  // performTransition keeps the members used below valid.
  if (auto delegate = delegate_.lock()) delegate->transitionHasCompleted(shared_from_this());
  if (viewTopBorderView_) viewTopBorderView_->removeFromSuperview();
  if (allowsCustomHeaderTransition_ && headerContainerView_)
    headerContainerView_->removeFromSuperview();
}

// A push finishes adding the new child by telling it of its parent. A pop detaches the old child,
// and does so even when the navigation controller itself is already gone.
void VELUINavigationDefaultStateTransition::updateControllerHierarchy() {
  const auto controller = navigationController_.lock();
  if (isPush_) {
    if (auto next = nextState_ ? nextState_->initiatingController() : nullptr) {
      next->didMoveToParentViewController(controller);
    }
    return;
  }
  const auto current = currentState_ ? currentState_->initiatingController() : nullptr;
  if (!current) return;
  // A screen popped and pushed again inside one composite stays a child.
  if (controller) {
    const auto stack = controller->viewControllers();
    if (std::ranges::find(stack, current) != stack.end()) return;
  }
  current->removeFromParentViewController();
}

// Takes its direction from preCompositeWasPush_, which the constructor sets equal to isPush_,
// while the views and the controller hierarchy go by isPush_. A push reports the next state's
// initiating screen and a pop the current one's, and the screen hears of it before the navigation
// controller's delegate.
void VELUINavigationDefaultStateTransition::notifyControllerDelegateOfPushPop(bool animated) {
  const auto controller = navigationController_.lock();
  const auto delegate = controller ? controller->delegate() : nullptr;
  const auto& state = preCompositeWasPush_ ? nextState_ : currentState_;
  const auto wrapper = state ? state->initiatingControllerWrapper() : nullptr;
  if (!wrapper) return;
  const auto& screen = wrapper->viewController();
  if (preCompositeWasPush_) {
    Wrapper::ask(wrapper, [&](auto& s) { return s.controllerDidPush(animated); });
    if (delegate) delegate->didPushViewController(*controller, screen, animated);
  } else {
    Wrapper::ask(wrapper, [&](auto& s) { return s.controllerDidPop(animated); });
    if (delegate) delegate->didPopViewController(*controller, screen, animated);
  }
}

// Tells the navigation controller's delegate that the screen is showing; the screen itself is not
// called. Nothing is sent if the controller, its delegate or the screen is missing.
void VELUINavigationDefaultStateTransition::viewControllerDidAppear(
    const std::shared_ptr<platform::ViewController>& screen, bool animated) {
  const auto controller = navigationController_.lock();
  if (auto delegate = controller ? controller->delegate() : nullptr; delegate && screen) {
    delegate->didShowViewController(*controller, screen, animated);
  }
}

// Header and footer notices.

void VELUINavigationDefaultStateTransition::willTransitionFromState(const StatePointer& from,
                                                                    const StatePointer& to,
                                                                    bool animated) {
  const bool headersDiffer = headerWrapperOf(from) != headerWrapperOf(to);
  const bool footersDiffer = footerWrapperOf(from) != footerWrapperOf(to);
  if (headersDiffer && from && !from->isHeaderViewHidden()) {
    Wrapper::ask(from->headerControllerWrapper(),
                 [&](auto& s) { return s.headerViewWillDisappear(animated); });
  }
  if (footersDiffer && from && !from->isFooterViewHidden()) {
    Wrapper::ask(from->footerControllerWrapper(),
                 [&](auto& s) { return s.footerViewWillDisappear(animated); });
  }
  if (headersDiffer && to && !to->isHeaderViewHidden()) {
    Wrapper::ask(to->headerControllerWrapper(),
                 [&](auto& s) { return s.headerViewWillAppear(animated); });
  }
  if (footersDiffer && to && !to->isFooterViewHidden()) {
    Wrapper::ask(to->footerControllerWrapper(),
                 [&](auto& s) { return s.footerViewWillAppear(animated); });
  }
}

// Mirrors willTransitionFromState with the order turned round: the incoming parts are told they
// appeared before the outgoing ones are told they disappeared. didCompleteTransition calls it
// before removing the old header and footer, so those views are still in place when their notices
// arrive.
void VELUINavigationDefaultStateTransition::didTransitionFromState(const StatePointer& from,
                                                                   const StatePointer& to,
                                                                   bool animated) {
  const bool headersDiffer = headerWrapperOf(from) != headerWrapperOf(to);
  const bool footersDiffer = footerWrapperOf(from) != footerWrapperOf(to);
  if (headersDiffer && to && !to->isHeaderViewHidden()) {
    Wrapper::ask(to->headerControllerWrapper(),
                 [&](auto& s) { return s.headerViewDidAppear(animated); });
  }
  if (footersDiffer && to && !to->isFooterViewHidden()) {
    Wrapper::ask(to->footerControllerWrapper(),
                 [&](auto& s) { return s.footerViewDidAppear(animated); });
  }
  if (headersDiffer && from && !from->isHeaderViewHidden()) {
    Wrapper::ask(from->headerControllerWrapper(),
                 [&](auto& s) { return s.headerViewDidDisappear(animated); });
  }
  if (footersDiffer && from && !from->isFooterViewHidden()) {
    Wrapper::ask(from->footerControllerWrapper(),
                 [&](auto& s) { return s.footerViewDidDisappear(animated); });
  }
}
