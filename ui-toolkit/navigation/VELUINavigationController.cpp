/*
 * Keeps a stack of screens and turns changes to it into transitions between navigation states,
 * which stand for the header, footer, overlays and viewport on show. A push or pop edits the
 * wrapper stack and tells the screen and the delegate; once the view is loaded it also edits the
 * state stack and hands a transition to queueTransition. That method runs it, or holds it while a
 * composite is open so that dequeueTransitions can fold it with the others. Screens pushed before
 * the view loads get their states in viewDidLoad. Every begin needs its commit, because the queue
 * is released when the outermost composite closes.
 */
#include "ui-toolkit/navigation/VELUINavigationController.h"

#include <algorithm>

#include "loom/LMCore.h"
#include "platform/core/Assert.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "ui-toolkit/common/VELUIBarButtonItem.h"
#include "ui-toolkit/navigation/VELUINavigationDefaultStateTransition.h"
#include "ui-toolkit/navigation/VELUINavigationHeaderView.h"
#include "ui-toolkit/navigation/VELUINavigationResources.h"

namespace {

using Direction = VELUINavigationTransitionDirection;

// Puts each item on its own indented line with a trailing comma; an empty list gives just the two
// brackets on separate lines.
std::string describeList(const std::vector<std::string>& items) {
  std::string text = "[\n";
  for (const auto& item : items) text += "  " + item + ",\n";
  return text + "]";
}

}  // namespace

std::shared_ptr<VELUINavigationController> vel_navigationController(
    const platform::ViewController& controller) {
  for (auto parent = controller.parentViewController(); parent;
       parent = parent->parentViewController()) {
    // The cast also accepts subclasses, so a specialised navigation controller ends the search
    // too.
    if (auto navigation = std::dynamic_pointer_cast<VELUINavigationController>(parent)) {
      return navigation;
    }
  }
  return nullptr;
}

std::shared_ptr<VELUINavigationController> VELUINavigationController::create(
    Controller rootViewController) {
  // Setup that needs a shared owner happens here and not in the constructor, because self() works
  // only once a shared_ptr holds the object.
  auto controller = std::make_shared<VELUINavigationController>(PassKey{});
  if (rootViewController) controller->pushViewController(rootViewController, false);
  // The observers hold a weak pointer: a strong one, kept in a callback whose token the controller
  // itself owns, could keep the controller alive for good.
  std::weak_ptr<VELUINavigationController> weak = controller;
  controller->statusBarFrameToken_ = platform::NotificationCenter::defaultCenter().addObserver(
      platform::kApplicationWillChangeStatusBarFrameNotification,
      [weak](const platform::Notification& notification) {
        const auto* frame = notification.userInfoValue<platform::Rect>(
            platform::kApplicationStatusBarFrameUserInfoKey);
        auto self = weak.lock();
        // The smaller side is the bar's thickness whichever way the frame is turned: 320 by 20 and
        // 20 by 480 both give 20. A notification without a frame is ignored.
        if (self && frame)
          self->handleStatusBarChangeWithHeight(std::min(frame->width(), frame->height()));
      });
  if (auto application = platform::Application::shared()) {
    controller->statusBarHiddenToken_ = application->observeStatusBarHidden([weak](bool) {
      auto self = weak.lock();
      if (!self) return;
      // The observer passes just the hidden flag, so the new height has to be read from the
      // application.
      const auto frame = platform::Application::shared()->statusBarFrame();
      self->handleStatusBarChangeWithHeight(std::min(frame.width(), frame.height()));
    });
  }
  return controller;
}

VELUINavigationController::VELUINavigationController(PassKey) {
  setEdgesForExtendedLayout(platform::ExtendedLayoutEdgeAll);
}

VELUINavigationController::~VELUINavigationController() = default;

// Throws if no shared_ptr owns the object yet, so it must not be reached from the constructor.
std::shared_ptr<VELUINavigationController> VELUINavigationController::self() {
  return std::static_pointer_cast<VELUINavigationController>(shared_from_this());
}

// Stack.

void VELUINavigationController::willPushController(const Controller& controller, bool animated) {
  // The delegate's prepare call comes before the screen's own hook, and its will-push call after
  // it. All three run before the wrapper is added, so topController() still gives the previous
  // screen during them.
  if (auto delegate = this->delegate())
    delegate->prepareViewController(*this, controller, animated);
  if (auto* screen = dynamic_cast<VELUIViewController*>(controller.get())) {
    screen->controllerWillPush(animated);
  }
  if (auto delegate = this->delegate())
    delegate->willPushViewController(*this, controller, animated);
  controllerWrapperStack_.push_back(createUIViewControllerWrapper(controller));
  addChildViewController(controller);
}

void VELUINavigationController::pushViewController(
    const Controller& controller, bool animated,
    VELUIViewControllerWrapper::WillPopBlock willPopBlock) {
  // The check must come before willPushController, which hands the controller to the delegate and
  // wraps it.
  PLATFORM_ASSERT(controller != nullptr, "a pushed controller exists");
  willPushController(controller, animated);
  // The block belongs to this one stay on the stack: a controller popped and pushed again gets a
  // new wrapper and so needs its block passed again.
  controllerWrapperStack_.back()->setWillPopBlock(std::move(willPopBlock));
  // Without a loaded view there is no state stack to extend; viewDidLoad later replays the whole
  // wrapper stack.
  if (isViewLoaded()) queuePushTransitionTo(controllerWrapperStack_.back(), animated);
}

VELUINavigationController::Controller VELUINavigationController::popViewController(bool animated) {
  if (controllerWrapperStack_.empty()) return nullptr;
  // This copy of the pointer keeps the wrapper, and through it the screen, usable after it leaves
  // the stack.
  const auto wrapper = controllerWrapperStack_.back();
  // The wrapper goes first, so the callbacks below already see the screen underneath as
  // topController(). The order after that is screen, delegate, will-pop block, wrapper, parent
  // notice.
  controllerWrapperStack_.pop_back();
  const auto controller = wrapper->viewController();
  VELUIViewControllerWrapper::ask(wrapper, [&](auto& s) { return s.controllerWillPop(animated); });
  if (auto delegate = this->delegate())
    delegate->willPopViewController(*this, controller, animated);
  if (const auto& block = wrapper->willPopBlock()) block(controller);
  wrapper->viewControllerWillBePopped();
  controller->willMoveToParentViewController(nullptr);
  if (isViewLoaded() && stateStack_) {
    // On this path the screen is not detached here, since its view may still be needed while the
    // transition runs.
    queuePopTransition(animated);
  } else {
    // With nothing on show there is no transition to wait for, so the screen is detached and its
    // pop reported at once, as not animated.
    controller->removeFromParentViewController();
    didPopController(controller, false);
  }
  return controller;
}

// Serves the pop that has no transition, which is why it is reached from popViewController alone.
void VELUINavigationController::didPopController(const Controller& controller, bool animated) {
  if (auto* screen = dynamic_cast<VELUIViewController*>(controller.get())) {
    screen->controllerDidPop(animated);
  }
  if (auto delegate = this->delegate()) delegate->didPopViewController(*this, controller, animated);
}

std::optional<VELUINavigationController::Controllers>
VELUINavigationController::popViewControllersToIndex(std::size_t index, bool animated) {
  // The root cannot be popped this way, so a stack of one or none has nothing to give and yields
  // no list, as opposed to an empty one.
  if (controllerWrapperStack_.size() < 2) return std::nullopt;
  Controllers popped;
  // The composite makes several pops look like one move. For A, B, C, D and index 1, D and then C
  // are popped, the list is returned in that order, and a single transition leads from D to B. An
  // index at or past the top pops nothing and leaves the composite empty.
  beginCompositeTransition();
  while (index + 1 < controllerWrapperStack_.size()) popped.push_back(popViewController(animated));
  commitCompositeTransition(Direction::Automatic);
  return popped;
}

std::optional<VELUINavigationController::Controllers>
VELUINavigationController::popToViewController(const Controller& controller, bool animated) {
  // The search runs from the top, so a controller found twice resolves to its upper place. If it
  // is already on top of two or more screens, the result is an empty list; if it is not in the
  // stack, there is no list.
  for (std::size_t i = controllerWrapperStack_.size(); i-- > 0;) {
    if (controllerWrapperStack_[i]->viewController() == controller) {
      return popViewControllersToIndex(i, animated);
    }
  }
  return std::nullopt;
}

std::optional<VELUINavigationController::Controllers>
VELUINavigationController::popToRootViewController(bool animated) {
  auto popped = popViewControllersToIndex(0, animated);
  if (popped) {
    // The delegate hears of this only if there was something above the root. The call comes when
    // the pops have been requested, which can be before their transition ends.
    if (auto delegate = this->delegate()) delegate->didPopToRootViewController(*this, animated);
  }
  return popped;
}

std::optional<VELUINavigationController::Controllers>
VELUINavigationController::popViewControllersWithBlock(
    const std::function<bool(const Controller&)>& shouldPop, bool animated) {
  if (!shouldPop) return std::nullopt;
  // Stays 0 if the block accepts every screen, and the root is then kept all the same.
  std::size_t index = 0;
  for (std::size_t i = controllerWrapperStack_.size(); i-- > 0;) {
    // The first refusal from the top ends the search, so screens below it are not asked. For A, B,
    // C, D with a block that accepts D and C but not B, index becomes 1 and A and B remain.
    if (!shouldPop(controllerWrapperStack_[i]->viewController())) {
      index = i;
      break;
    }
  }
  return popViewControllersToIndex(index, animated);
}

void VELUINavigationController::setViewControllers(const Controllers& controllers, bool animated) {
  bool push = !controllers.empty();
  // Read before the stack is emptied below, since the direction depends on which screen was on
  // top.
  const auto top = topController();
  for (const auto& wrapper : controllerWrapperStack_) {
    // Going to a screen that lies lower in the old stack looks like going back. From A, B, C, a
    // new list A, B animates as a pop, while A, D or an unchanged A, B, C animates as a push. An
    // empty list is a pop.
    if (!controllers.empty() && wrapper->viewController() == controllers.back() &&
        controllers.back() != top) {
      push = false;
      break;
    }
  }
  transitionWithDirection(push ? Direction::Push : Direction::Pop, [&] {
    while (!controllerWrapperStack_.empty()) popViewController(animated);
    // The old stack is taken down completely first, so a controller in both lists goes through its
    // pop and push callbacks and ends up in a new wrapper. The enclosing composite hides these
    // steps from the user.
    for (const auto& controller : controllers) pushViewController(controller, animated);
  });
}

VELUINavigationController::Controllers VELUINavigationController::viewControllers() const {
  Controllers controllers;
  for (const auto& wrapper : controllerWrapperStack_)
    controllers.push_back(wrapper->viewController());
  return controllers;
}

VELUINavigationController::Controller VELUINavigationController::topController() const {
  return controllerWrapperStack_.empty() ? nullptr
                                         : controllerWrapperStack_.back()->viewController();
}

// Null until the view has loaded and again once the last state is popped. The header, footer,
// viewport and overlay calls below rely on that: without a state the setters do nothing and the
// getters return false, null, an empty rectangle or the default style.
VELUINavigationController::StatePointer VELUINavigationController::topState() const {
  return stateStack_ && !stateStack_->empty() ? stateStack_->back() : nullptr;
}

VELUINavigationController::WrapperPointer VELUINavigationController::topViewControllerWrapper()
    const {
  return controllerWrapperStack_.empty() ? nullptr : controllerWrapperStack_.back();
}

// Queueing.

void VELUINavigationController::viewControllerWillAppear(const Controller& controller,
                                                         bool animated) {
  // The controller is null when the last screen has been popped, and then there is nobody to
  // announce.
  if (auto delegate = this->delegate(); delegate && controller) {
    delegate->willShowViewController(*this, controller, animated);
  }
}

void VELUINavigationController::queuePushTransitionTo(const WrapperPointer& wrapper,
                                                      bool animated) {
  // Inside a composite the notice is held back; dequeueTransitions sends one for the screen that
  // ends up on top.
  if (numberOfNestedTransitions_ == 0)
    viewControllerWillAppear(wrapper->viewController(), animated);
  // Has to be read before the new state is pushed, or the transition would start from its own
  // target.
  auto previous = topState();
  auto state = stateWithControllerWrapper(wrapper);
  stateStack_->push_back(state);
  queueTransition(transitionWithStates(std::move(previous), std::move(state), true), animated);
}

void VELUINavigationController::queuePopTransition(bool animated) {
  auto previous = topState();
  if (!stateStack_->empty()) stateStack_->pop_back();
  // Null after the last pop; transitionWithStates accepts that and uses the default transition.
  auto next = topState();
  if (numberOfNestedTransitions_ == 0) viewControllerWillAppear(topController(), animated);
  queueTransition(transitionWithStates(std::move(previous), std::move(next), false), animated);
}

VELUINavigationController::TransitionPointer VELUINavigationController::transitionWithStates(
    StatePointer current, StatePointer next, bool isPush) {
  // The state being entered chooses the kind of transition, on a pop as well as on a push.
  VELUINavigationStateTransitionFactory factory = next ? next->transitionClass() : nullptr;
  if (!factory) factory = &VELUINavigationDefaultStateTransition::create;
  auto me = self();
  return factory(std::move(current), std::move(next), isPush, me, me);
}

void VELUINavigationController::queueTransition(const TransitionPointer& transition,
                                                bool animated) {
  // An engaged queue, even an empty one, means that a composite is open.
  if (queuedTransitions_) {
    // One animated request is enough to animate the folded transition: false, true, false gives
    // true.
    anyQueuedTransitionsAnimated_ = anyQueuedTransitionsAnimated_ || animated;
    queuedTransitions_->push_back(transition);
    return;
  }
  performTransition(transition, animated, {});
}

void VELUINavigationController::performTransition(const TransitionPointer& transition,
                                                  bool animated,
                                                  std::function<void()> completionBlock) {
  if (activeTransition_) {
    activeTransition_->setNextTransition(transition, animated);
    return;
  }
  // Set before the transition starts, so that one finishing within the call is cleared by
  // transitionHasCompleted. Set afterwards, it would stay active and hold up every later request.
  activeTransition_ = transition;
  transition->performTransition(animated, std::move(completionBlock));
}

void VELUINavigationController::transitionHasCompleted(const TransitionPointer& transition) {
  // Cleared before the next transition starts, or performTransition would chain that one behind
  // the transition that has just ended.
  activeTransition_.reset();
  updatePreferredContentSize();
  if (auto next = transition->nextTransition()) {
    performTransition(next, transition->nextTransitionIsAnimated(), {});
  }
}

// Composite transitions.

void VELUINavigationController::transitionWithBlock(const std::function<void()>& block) {
  transitionWithDirection(Direction::Automatic, block);
}

void VELUINavigationController::transitionWithDirection(Direction direction,
                                                        const std::function<void()>& block) {
  beginCompositeTransition();
  if (block) block();
  commitCompositeTransition(direction);
}

void VELUINavigationController::beginCompositeTransition() {
  ++numberOfNestedTransitions_;
  // A nested composite joins the queue that is already open and must not replace it.
  if (!queuedTransitions_) queuedTransitions_.emplace();
}

void VELUINavigationController::commitCompositeTransition(Direction direction) {
  PLATFORM_ASSERT(numberOfNestedTransitions_ > 0, "a composite transition is open");
  // The direction counts only at the outermost commit. popViewControllersToIndex called within
  // another composite takes the count from 2 to 1, and its Automatic is ignored.
  if (--numberOfNestedTransitions_ == 0) dequeueTransitions(direction);
}

void VELUINavigationController::dequeueTransitions(Direction direction) {
  // The queue and the flag are taken out and reset before anything runs, so a push or pop made by
  // a callback below goes straight to performTransition and is not added to a queue being drained.
  const auto queue = std::move(*queuedTransitions_);
  const bool animated = anyQueuedTransitionsAnimated_;
  queuedTransitions_.reset();
  anyQueuedTransitionsAnimated_ = false;
  // A composite without pushes or pops, such as a pop to the screen already on top, changes
  // nothing and sends no notice.
  if (queue.empty()) return;

  const auto top = topController();
  viewControllerWillAppear(top, animated);
  const auto& first = queue.front();
  const auto& last = queue.back();
  const std::size_t n = queue.size();
  // The transitions between the first and the last are never performed, so their hierarchy changes
  // are made here; with four queued these are numbers 1 and 2. One that starts from the final top
  // screen is left out, because that screen is staying.
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const auto& current = queue[i]->currentState();
    if (!current || current->initiatingController() != top) queue[i]->updateControllerHierarchy();
  }
  // A folded transition stands for several pushes and pops, so all but the last are reported here.
  // A single one has nothing to report early.
  if (n != 1) {
    for (std::size_t i = 0; i + 1 < n; ++i) queue[i]->notifyControllerDelegateOfPushPop(false);
  }
  // Automatic follows the first request: a pop followed by a push animates as a pop.
  const bool isPush =
      direction == Direction::Automatic ? first->isPush() : direction == Direction::Push;
  // Runs from where the first transition began to where the last one ends. With A, B, C popped to
  // the root, C to B and B to A become C to A.
  auto folded = transitionWithStates(first->currentState(), last->nextState(), isPush);
  // The direction shown can differ from that of the last request. Going back through
  // setViewControllers ends with a push but is shown as a pop, so the original direction is passed
  // along.
  folded->setPreCompositeWasPush(last->isPush());
  std::function<void()> completion;
  // With a single transition the folded one covers the same two states, and no hierarchy work is
  // left over.
  if (n >= 2) {
    completion = [first, last, folded, isPush] {
      const auto controllerOf = [](const StatePointer& state) {
        return state ? state->initiatingController() : nullptr;
      };
      // Replacing A, B with C queues B to A, A to nothing and nothing to C, shown as a push from B
      // to C. The first pop, of B, is then settled here at the end. If both ends are the same
      // controller it is skipped, as that screen is still on top.
      if (isPush && !first->isPush() &&
          controllerOf(folded->currentState()) != controllerOf(folded->nextState())) {
        first->updateControllerHierarchy();
      }
      // For C to A folded from two pops, this settles the second one, B to A.
      if (!last->isPush()) last->updateControllerHierarchy();
    };
  }
  performTransition(folded, animated, std::move(completion));
}

VELUINavigationController::StatePointer VELUINavigationController::stateWithControllerWrapper(
    const WrapperPointer& wrapper) {
  auto previous = topState();
  // Starting from a copy lets a screen inherit whatever it does not supply itself. The first
  // screen, or one pushed after all were popped, starts from a new state.
  auto state = previous ? previous->copy() : makeNavigationState(view());
  state->setInitiatingControllerWrapper(wrapper);
  // A screen without a view of its own leaves the previous screen's view on show, and
  // isChildInFront follows the same rule.
  if (wrapper->hasView()) state->setViewControllerWrapper(wrapper);
  // There are three outcomes: the screen brings a header and takes it over, it asks for none and
  // the header is cleared, or it does neither and the previous header stays.
  if (wrapper->shouldCreateDefaultHeaderView() || wrapper->headerViewWithBounds(view()->bounds())) {
    state->setHeaderControllerWrapper(wrapper);
  } else if (wrapper->hidesHeaderView()) {
    state->setHeaderControllerWrapper(nullptr);
  }
  // The footer has no clearing case here: a screen without one keeps the footer of the state
  // below.
  if (wrapper->hasFooterView()) state->setFooterControllerWrapper(wrapper);
  return state;
}

VELUINavigationController::StatePointer VELUINavigationController::makeNavigationState(
    const ViewPointer& containerView) {
  return VELUINavigationState::create(containerView);
}

VELUINavigationController::WrapperPointer VELUINavigationController::createUIViewControllerWrapper(
    const Controller& controller) {
  return VELUIViewControllerWrapper::create(controller);
}

// Header, footer, overlays.

void VELUINavigationController::setHeaderViewHidden(bool hidden, bool animated,
                                                    std::function<void(bool)> completion) {
  if (auto state = topState()) state->setHeaderViewHidden(hidden, animated, std::move(completion));
}

bool VELUINavigationController::headerViewHidden() const {
  auto state = topState();
  return state && state->isHeaderViewHidden();
}

VELUINavigationController::ViewPointer VELUINavigationController::headerView() const {
  auto state = topState();
  return state ? state->headerView() : nullptr;
}

bool VELUINavigationController::footerViewHidden() const {
  auto state = topState();
  return state && state->isFooterViewHidden();
}

VELUINavigationController::ViewPointer VELUINavigationController::footerView() const {
  auto state = topState();
  return state ? state->footerView() : nullptr;
}

void VELUINavigationController::setFooterViewHidden(bool hidden, bool animated) {
  if (auto state = topState()) state->setFooterViewHidden(hidden, animated);
}

platform::StatusBarStyle VELUINavigationController::statusBarStyle() const {
  auto state = topState();
  return state ? state->statusBarStyle() : platform::StatusBarStyle::Default;
}

VELUINavigationController::Rect VELUINavigationController::viewport() const {
  auto state = topState();
  return state ? state->viewport() : Rect{};
}

VELUINavigationController::Rect VELUINavigationController::maxViewport() const {
  auto state = topState();
  return state ? state->maxViewport() : Rect{};
}

VELUINavigationController::ViewPointer VELUINavigationController::rotatingHeaderView() const {
  auto state = topState();
  return state ? state->rotatingHeaderView() : nullptr;
}

VELUINavigationController::ViewPointer VELUINavigationController::rotatingFooterView() const {
  auto state = topState();
  return state ? state->rotatingFooterView() : nullptr;
}

void VELUINavigationController::addOverlayView(const ViewPointer& view,
                                               VELUIOverlayLayoutBlock layoutBlock) {
  if (auto state = topState()) state->addOverlayView(view, std::move(layoutBlock));
}

void VELUINavigationController::removeOverlayView(const ViewPointer& view) {
  if (auto state = topState()) state->removeOverlayView(view);
}

VELUINavigationController::ViewPointer VELUINavigationController::headerViewForController(
    const Controller& controller) {
  auto header = platform::View::make<VELUINavigationHeaderView>(view()->bounds());
  // Room for the status bar is needed only where the content reaches under it and the bar is
  // showing.
  if ((edgesForExtendedLayout() & platform::ExtendedLayoutEdgeTop) && !prefersStatusBarHidden()) {
    header->setStatusBarOffset(VELUINavigationResources::statusBarOffset());
  }
  if (auto* screen = dynamic_cast<VELUIViewController*>(controller.get())) {
    // An unset value means the screen has no wish, and the header keeps its own setting.
    if (auto margins = screen->headerViewShowsHorizontalMargins()) {
      header->setShowsHorizontalMargins(*margins, false);
    }
  }
  header->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                              platform::AutoresizingFlexibleBottomMargin);
  // Comes after the offset and the margins, so that the measured size can take both into account.
  header->sizeToFit();
  auto item = controller->navigationItem.get();
  if (!item) {
    // A screen without an item gets one, so that the back button has a place.
    item = std::make_shared<platform::NavigationItem>();
    controller->navigationItem.set(item);
  }
  // Left buttons that the screen set itself are kept. The root gets no back button, since a pushed
  // screen is already counted and the size is then 1.
  if (item->leftBarButtonItems.get().empty() && controllerWrapperStack_.size() > 1) {
    // A tap comes back through performAction, which matches this action and pops the top screen
    // with animation.
    item->leftBarButtonItems.set({backButtonItem(self(), std::string(kBackButtonAction))});
  }
  return header;
}

std::shared_ptr<platform::BarButtonItem> VELUINavigationController::backButtonItem(
    const std::shared_ptr<platform::Responder>& target, std::string action) {
  auto item = std::make_shared<VELUIBarButtonItem>(
      VELUINavigationResources::imageForNavigationBarBackButton(0),
      platform::BarButtonItemStyle::Bordered);
  item->setTarget(target, std::move(action));
  item->tag.set(kBackButtonTag);
  item->setAccessibilityLabel(VELUINavigationResources::backString());
  item->setAccessibilityIdentifier(std::string(kBackButtonAutomationIdentifier));
  return item;
}

bool VELUINavigationController::canPerformAction(std::string_view action,
                                                 const platform::Responder* sender) const {
  // Must accept the same action that performAction handles, or the back button could be treated as
  // having no taker.
  return action == kBackButtonAction || platform::ViewController::canPerformAction(action, sender);
}

void VELUINavigationController::performAction(std::string_view action,
                                              platform::Responder* sender) {
  if (action == kBackButtonAction) {
    didTapBackButton();
    return;
  }
  platform::ViewController::performAction(action, sender);
}

bool VELUINavigationController::isChildInFront(const platform::ViewController& child) const {
  for (auto wrapper = controllerWrapperStack_.rbegin(); wrapper != controllerWrapperStack_.rend();
       ++wrapper) {
    // Tested before the view check, so the screen whose view is on show counts as in front itself.
    // With A and C having views and B none, a stack of A, B puts both in front, while A, B, C puts
    // only C there.
    if ((*wrapper)->viewController().get() == &child) return true;
    if ((*wrapper)->hasView()) return false;
  }
  return false;
}

bool VELUINavigationController::isChildCovered(const platform::ViewController& child) const {
  // Being in the stack is enough, the top screen included. A popped screen stops counting at once,
  // even while its transition still runs.
  return std::ranges::any_of(controllerWrapperStack_, [&](const WrapperPointer& wrapper) {
    return wrapper->viewController().get() == &child;
  });
}

bool VELUINavigationController::isChangingScreens() const {
  // Also true from the start of a composite, before any push or pop has been requested in it.
  return activeTransition_ != nullptr || queuedTransitions_.has_value();
}

// Accessors.

void VELUINavigationController::setWantsFullScreenLayout(bool wants) {
  platform::ViewController::setWantsFullScreenLayout(wants);
  // Replaces whatever edges were set before, so calling this after setModalPresentationStyle
  // undoes the form sheet's choice.
  setEdgesForExtendedLayout(wants ? platform::ExtendedLayoutEdgeAll
                                  : platform::ExtendedLayoutEdgeNone);
}

void VELUINavigationController::setModalPresentationStyle(platform::ModalPresentationStyle style) {
  platform::ViewController::setModalPresentationStyle(style);
  // Other styles and devices leave the edges as they are; changing back from a form sheet does not
  // restore them.
  if (style == platform::ModalPresentationStyle::FormSheet && LMDeviceIsPad()) {
    setEdgesForExtendedLayout(platform::ExtendedLayoutEdgeNone);
  }
}

std::string VELUINavigationController::description() const {
  std::vector<std::string> controllers;
  for (const auto& wrapper : controllerWrapperStack_) {
    controllers.push_back(
        platform::format("%p", static_cast<const void*>(wrapper->viewController().get())));
  }
  std::vector<std::string> queued;
  if (queuedTransitions_) {
    for (const auto& transition : *queuedTransitions_) {
      queued.push_back(platform::format("%p", static_cast<const void*>(transition.get())));
    }
  }
  // A closed queue prints as (null) and an open, empty one as a pair of brackets, which tells
  // whether a composite is in progress.
  return platform::format(
      "<VELUINavigationController: %p> {\n  viewControllers: %@,\n  queuedTransitions: %@,\n}",
      static_cast<const void*>(this), describeList(controllers),
      queuedTransitions_ ? describeList(queued) : std::string("(null)"));
}

// Platform view controller.

void VELUINavigationController::viewDidLoad() {
  view()->setBackgroundColor(VELUINavigationResources::colorForViewBackground());
  // Must come before the replay below, because queuePushTransitionTo appends to this stack.
  stateStack_.emplace();
  // Three screens pushed before loading give nothing to A, A to B and B to C, folded into one
  // unanimated transition from nothing to C.
  transitionWithBlock([this] {
    // Looping over a copy keeps the iteration valid if building a state leads to a change of the
    // stack.
    for (const auto& wrapper : std::vector<WrapperPointer>(controllerWrapperStack_)) {
      queuePushTransitionTo(wrapper, false);
    }
  });
}

void VELUINavigationController::viewWillLayoutSubviews() {
  if (auto state = topState()) state->updateOverlayViewFrames();
}

bool VELUINavigationController::shouldAutorotate() const {
  // Every screen in the stack can refuse, hidden ones included; an empty stack allows rotation.
  return std::ranges::all_of(controllerWrapperStack_,
                             [](const auto& w) { return w->viewController()->shouldAutorotate(); });
}

bool VELUINavigationController::shouldAutorotateToInterfaceOrientation(
    platform::InterfaceOrientation o) const {
  return std::ranges::all_of(controllerWrapperStack_, [o](const auto& w) {
    return w->viewController()->shouldAutorotateToInterfaceOrientation(o);
  });
}

std::uint32_t VELUINavigationController::supportedInterfaceOrientations() const {
  std::uint32_t mask = 30;
  for (const auto& wrapper : controllerWrapperStack_) {
    // Keeps the bits that all screens share: answers of 6 and 2 leave 2. An empty stack returns
    // the starting mask unchanged.
    mask &= wrapper->viewController()->supportedInterfaceOrientations();
  }
  return mask;
}

void VELUINavigationController::willRotateToInterfaceOrientation(platform::InterfaceOrientation o,
                                                                 double duration) {
  platform::ViewController::willRotateToInterfaceOrientation(o, duration);
  // Taken before the state hears of the rotation, so that the animation step has the old viewport
  // to compare with.
  initialRotationViewport_ = viewport();
  if (auto state = topState()) state->willRotateToInterfaceOrientation(o, duration);
}

void VELUINavigationController::willAnimateRotationToInterfaceOrientation(
    platform::InterfaceOrientation o, double duration) {
  platform::ViewController::willAnimateRotationToInterfaceOrientation(o, duration);
  auto state = topState();
  if (!state) return;
  state->willAnimateRotationToInterfaceOrientation(o, duration);
  // The hook runs before the viewport is read, so a footer changed by a subclass is included in
  // the comparison.
  updateFooterStateWithInterfaceOrientation(o, false);
  const Rect current = state->viewport();
  // With the viewport unchanged the frames still fit, and the screen has nothing to animate.
  if (current == initialRotationViewport_) return;
  if (auto mainView = state->view()) mainView->setFrame(state->frameForView());
  if (auto header = state->headerView()) header->setFrame(state->frameForHeaderView());
  if (auto footer = state->footerView()) footer->setFrame(state->frameForFooterView());
  // Asks the wrapper whose view is on show, which can lie below the top when the top screen has no
  // view of its own.
  VELUIViewControllerWrapper::ask(state->viewControllerWrapper(), [&](auto& s) {
    return s.animateViewport(initialRotationViewport_, current);
  });
}

void VELUINavigationController::didRotateFromInterfaceOrientation(
    platform::InterfaceOrientation o) {
  platform::ViewController::didRotateFromInterfaceOrientation(o);
  if (auto state = topState()) state->didRotateFromInterfaceOrientation(o);
}

void VELUINavigationController::handleStatusBarChangeWithHeight(float height) {
  if (auto state = topState()) state->statusBarFrameWillChangeToHeight(height);
}

void VELUINavigationController::updatePreferredContentSize() {
  const auto top = topController();
  auto state = topState();
  // Either can be missing after the last pop; the preferred size then keeps its last value.
  if (!top || !state) return;
  platform::Size size = top->preferredContentSize();
  if (auto header = state->headerView(); header && !state->isHeaderViewHidden()) {
    const auto* screen = dynamic_cast<VELUIViewController*>(top.get());
    // A screen of another type, or one with no stated wish, counts as having no margins, so its
    // header is added.
    const bool margins = screen && screen->headerViewShowsHorizontalMargins().value_or(false);
    // For a top screen of 320 by 400 with a header of 44 and a footer of 50, the result is 320 by
    // 494. With header margins it is 320 by 450, and hidden bars add nothing.
    if (!margins) size.height += header->frame().height();
  }
  if (auto footer = state->footerView(); footer && !state->isFooterViewHidden()) {
    size.height += footer->frame().height();
  }
  setPreferredContentSize(size);
}
