/*
 * Loads a controller's view on demand, reports its appearance to it and its children, and runs
 * containment, presentation, dismissal and rotation calls. Moves of the view between windows
 * normally drive appearance; during a transition DrivenAppearance holds them off and the
 * transition makes the begin and end calls itself. Presentations are kept on the outermost parent,
 * whichever child asked. Presenting and dismissing each open a Transition there, and endTransition
 * closes it, be it at the slide's end, at once when unanimated, or early when another request cuts
 * in.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/Assert.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

constexpr double kPresentationDuration = 0.3;
constexpr Size kFormSheetSize{540, 620};
// A page sheet has a fixed width alone; its height is the interface's.
constexpr float kPageSheetWidth = 768;

}  // namespace

// Keeps a controller's appearance out of its view's window moves for as long as it lives, or
// until the controller goes.
class ViewController::DrivenAppearance {
 public:
  explicit DrivenAppearance(const std::shared_ptr<ViewController>& controller)
      : controller_(controller) {
    // A count rather than a flag, as a container's transition and a presentation may hold the same
    // controller at once; window moves drive it again when the last hold goes.
    ++controller->drivenAppearances_;
  }
  ~DrivenAppearance() {
    if (const auto controller = controller_.lock()) --controller->drivenAppearances_;
  }
  // A copy would count down twice for one count up.
  DrivenAppearance(const DrivenAppearance&) = delete;
  DrivenAppearance& operator=(const DrivenAppearance&) = delete;

 private:
  std::weak_ptr<ViewController> controller_;
};

// Held by the presenter alone, so that its slide's end can tell whether it is still the one in
// flight: an end that comes after another transition took over changes nothing.
struct ViewController::Transition {
  bool dismisses = false;
  std::shared_ptr<ViewController> presented;
  // Taken once at the start, so that the end undoes what the beginning did even if the
  // presentation style is changed in between.
  bool covers = false;
  // More than one when a further dismissal is asked for while this one is sliding out.
  std::vector<std::function<void()>> completions;
  // Optional so that completeTransition can let both holds go before it runs the completions.
  std::optional<DrivenAppearance> drivenPresented;
  std::optional<DrivenAppearance> drivenPresenter;
};

ViewController::ViewController() : navigationItem(std::make_shared<NavigationItem>()) {}

ViewController::~ViewController() = default;

// Loads on first use. viewDidLoad runs once view_ is set, so calling view() from there returns the
// view instead of loading again. Code that must not cause a load reads view_ directly.
std::shared_ptr<View> ViewController::view() {
  if (!view_) {
    loadView();
    PLATFORM_ASSERT(view_ != nullptr, "loadView sets a view");
    viewDidLoad();
  }
  return view_;
}

// The old view loses its link back before the new one gets it. The controller must already be
// owned by a shared_ptr, or the link stored is empty.
void ViewController::setView(std::shared_ptr<View> view) {
  if (view_) view_->viewController_.reset();
  view_ = std::move(view);
  if (view_) view_->viewController_ = weak_from_this();
}

void ViewController::loadView() {
  auto view = View::make(Screen::main()->bounds());
  view->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  setView(std::move(view));
}

// Appearance.

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  const bool shown = appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing;
  // A second call in the same direction does nothing. A call in the other direction midway is
  // taken: Appearing turns into Disappearing, and viewDidAppear is then never called for that
  // start.
  if (appearing == shown) return;
  // Kept for endAppearanceTransition, which takes no argument of its own.
  appearanceAnimated_ = animated;
  if (appearing) {
    // Loads the view first, so that viewDidLoad comes before viewWillAppear and view_ can be
    // dereferenced for the children below.
    view();
    appearance_ = Appearance::Appearing;
    viewWillAppear(animated);
  } else {
    appearance_ = Appearance::Disappearing;
    viewWillDisappear(animated);
  }
  forEachLoadedChild([&](ViewController& child) {
    // A child whose view is not inside this one is not coming on screen. Disappearing needs no
    // such test: a child that is not shown returns at the check above.
    if (appearing && !child.view_->isDescendantOf(*view_)) return;
    child.beginAppearanceTransition(appearing, animated);
  });
}

// Settles whichever direction was begun, then does the same for the children. With nothing begun
// it returns without visiting them. The state is set before the hook, so the hook may begin a new
// transition.
void ViewController::endAppearanceTransition() {
  if (appearance_ == Appearance::Appearing) {
    appearance_ = Appearance::Appeared;
    viewDidAppear(appearanceAnimated_);
  } else if (appearance_ == Appearance::Disappearing) {
    appearance_ = Appearance::Disappeared;
    viewDidDisappear(appearanceAnimated_);
  } else {
    return;
  }
  forEachLoadedChild([](ViewController& child) { child.endAppearanceTransition(); });
}

// Whether a window move should change the appearance here. It should not during a transition that
// makes the calls itself, nor when the parent's view is the one moving, as the parent passes its
// own appearance on to its children.
bool ViewController::drivesWindowAppearance(const ViewController* mover) const {
  if (drivenAppearances_ > 0) return false;
  const auto parent = parent_.lock();
  return !parent || parent.get() != mover;
}

void ViewController::viewWindowWillChange(bool appearing, const ViewController* mover) {
  if (drivesWindowAppearance(mover)) beginAppearanceTransition(appearing, false);
}

void ViewController::viewWindowDidChange(const ViewController* mover) {
  if (drivesWindowAppearance(mover)) endAppearanceTransition();
  // Its children out of its view, covered by another, hear of no move of their own.
  if (view_ && !view_->window())
    forEachInTree([](ViewController& each) { each.takeAwayWhatItShowsOnceGone(); });
}

// True also for a controller whose view is out of the window merely because something covers it: a
// sibling in its container, or a full-screen presentation that took the presenter's view out. A
// child depends on its parents all the way up; the outermost one is judged by its presentations.
bool ViewController::isInWindowHierarchy() const {
  if (view_ && view_->window()) return true;
  if (const auto parent = parentViewController()) {
    const bool inParent = parent->isChildCovered(*this) ||
                          (view_ && parent->view_ && view_->isDescendantOf(*parent->view_));
    return inParent && parent->isInWindowHierarchy();
  }
  return isCoveredByPresentation();
}

// Follows covering presentations until one has its view in a window. If A presents B and B
// presents C, all full screen, B's view is out but C's is in, so A counts as covered. A sheet ends
// the walk, since it leaves its presenter's view in place.
bool ViewController::isCoveredByPresentation() const {
  for (auto over = presented_; over && over->coversPresenter(); over = over->presented_)
    if (over->view_ && over->view_->window()) return true;
  return false;
}

// The caller's handle owns the function and the controller keeps a weak reference, so dropping the
// handle withdraws it. Expired entries are cleared here to keep the list from growing.
std::shared_ptr<void> ViewController::keepAlongside(std::function<void()> takeAway) {
  auto handle = std::make_shared<std::function<void()>>(std::move(takeAway));
  std::erase_if(alongside_, [](const auto& kept) { return kept.expired(); });
  alongside_.push_back(handle);
  return handle;
}

void ViewController::takeAwayWhatItShowsOnceGone() {
  std::erase_if(alongside_, [](const auto& kept) { return kept.expired(); });
  if (requestedPresentation_.expired() && alongside_.empty()) return;
  // Later, as the view may only be moving within its window; by weak references, as what this
  // controller showed goes even where the controller itself goes first.
  DispatchQueue::main()->async([weakSelf = weak_from_this(), requested = requestedPresentation_,
                                alongside = alongside_]() mutable {
    if (const auto self = weakSelf.lock()) {
      if (self->isInWindowHierarchy()) return;
      // While the controller lives, its present lists replace the captured ones, as more may have
      // been added since the block was queued. Emptying them keeps a second queued block from
      // repeating the work.
      requested = std::exchange(self->requestedPresentation_, {});
      alongside = std::exchange(self->alongside_, {});
    }
    // A claim ends with its presentation: what another presents later is not this one's.
    const auto presentation = requested.lock();
    if (const auto presented = presentation ? presentation->presented.lock() : nullptr) {
      const auto presenter = presented->presenting_.lock();
      // Dismisses only if the presenter still shows this very controller; otherwise the call would
      // take down something else.
      if (presenter && presenter->presented_ == presented) presenter->dismissViewController(false);
    }
    for (const auto& kept : alongside)
      if (const auto takeAway = kept.lock(); takeAway && *takeAway) (*takeAway)();
  });
}

// Visits a copy of the list, as a hook may add or remove children. Children without a loaded view
// are skipped, so passing an event on never loads one.
void ViewController::forEachLoadedChild(const std::function<void(ViewController&)>& visit) {
  const auto children = children_;
  for (const auto& child : children)
    if (child->view_) visit(*child);
}

// Containment.

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
  PLATFORM_ASSERT_MAIN_THREAD();
  PLATFORM_ASSERT(child && child.get() != this, "a controller is not its own child");
  // Adding a child again to the same parent changes nothing, not even its place in the order.
  if (child->parentViewController().get() == this) return;
  // Leaving the old parent comes first, so the child hears that it has none before it hears of the
  // new one.
  if (child->parentViewController()) child->removeFromParentViewController();
  // The hook runs before the child is linked to this parent. The child's view is not added to any
  // view here; that is left to the caller.
  child->willMoveToParentViewController(shared_from_this());
  children_.push_back(child);
  child->parent_ = weak_from_this();
}

void ViewController::removeFromParentViewController() {
  PLATFORM_ASSERT_MAIN_THREAD();
  const auto parent = parent_.lock();
  if (!parent) return;
  // The parent's list may hold the last reference, and erasing it would destroy this controller
  // halfway through the method.
  const auto self = shared_from_this();
  std::erase(parent->children_, self);
  parent_.reset();
  didMoveToParentViewController(nullptr);
  // Taken out while its container was covered, its view never left a window.
  forEachInTree([](ViewController& each) { each.takeAwayWhatItShowsOnceGone(); });
}

void ViewController::transitionFromViewController(const std::shared_ptr<ViewController>& from,
                                                  const std::shared_ptr<ViewController>& to,
                                                  double duration, std::uint32_t options,
                                                  const std::function<void()>& animations,
                                                  std::function<void(bool)> completion) {
  PLATFORM_ASSERT(from && to && from->parentViewController().get() == this &&
                      to->parentViewController().get() == this,
                  "a transition runs between two children of the container");
  // The new view goes into the same superview as the one it replaces, which need not be the
  // container's own view.
  const auto container = from->view()->superview();
  PLATFORM_ASSERT(container != nullptr, "the view left by a transition is in a superview");
  const bool shown = container->window() != nullptr;
  const bool animated = duration > 0;
  // The callers keep both controllers alive through the animation.
  auto drivenFrom = std::make_shared<DrivenAppearance>(from);
  // Shared, because the completion is stored in a std::function, which must be copyable, and a
  // DrivenAppearance is not.
  auto drivenTo = std::make_shared<DrivenAppearance>(to);
  // Out of a window neither child is on screen, so no appearance calls are made. The flag is kept
  // for the completion, so that ends match begins even if the container enters or leaves a window
  // meanwhile.
  if (shown) {
    from->beginAppearanceTransition(false, animated);
    to->beginAppearanceTransition(true, animated);
  }
  // Added after the begin calls, so that viewWillAppear runs before the view is in the window.
  container->addSubview(to->view());
  View::animate(duration, 0, options, animations,
                [from, to, shown, drivenFrom, drivenTo,
                 completion = std::move(completion)](bool finished) mutable {
                  // Removed before the end calls, so that viewDidDisappear finds the view already
                  // out.
                  from->view()->removeFromSuperview();
                  if (shown) {
                    from->endAppearanceTransition();
                    to->endAppearanceTransition();
                  }
                  drivenFrom.reset();
                  drivenTo.reset();
                  if (completion) completion(finished);
                });
}

// Finds the nearest enclosing one; the walk starts at the parent, so a split controller does not
// find itself.
std::shared_ptr<SplitViewController> ViewController::splitViewController() const {
  for (auto c = parentViewController(); c; c = c->parentViewController()) {
    if (auto split = std::dynamic_pointer_cast<SplitViewController>(c)) return split;
  }
  return nullptr;
}

// Presentation.

std::shared_ptr<ViewController> ViewController::presentationContext() {
  auto context = shared_from_this();
  while (auto parent = context->parentViewController()) context = parent;
  return context;
}

// Looks at this controller and then up its parents, since the presentation is stored on the
// outermost one: a child finds what its container presents.
std::shared_ptr<ViewController> ViewController::presentedViewController() const {
  for (auto c = std::const_pointer_cast<ViewController>(shared_from_this()); c;
       c = c->parentViewController()) {
    if (c->presented_) return c->presented_;
  }
  return nullptr;
}

// The same walk for the other direction: a child of a presented container finds the container's
// presenter.
std::shared_ptr<ViewController> ViewController::presentingViewController() const {
  for (auto c = std::const_pointer_cast<ViewController>(shared_from_this()); c;
       c = c->parentViewController()) {
    if (auto presenting = c->presenting_.lock()) return presenting;
  }
  return nullptr;
}

// Off the Pad, each presentation covers its presenter whatever its style.
bool ViewController::coversPresenter() const {
  return modalPresentationStyle_ == ModalPresentationStyle::FullScreen ||
         Screen::main()->idiom() != UserInterfaceIdiom::Pad;
}

// No size means the whole interface. With an interface of 1024 by 768, a form sheet gets 540 by
// 620 and a page sheet 768 by 768.
std::optional<Size> ViewController::presentedSize(Size interfaceSize) const {
  if (coversPresenter()) return std::nullopt;
  return modalPresentationStyle_ == ModalPresentationStyle::FormSheet
             ? kFormSheetSize
             : Size{kPageSheetWidth, interfaceSize.height};
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller,
                                           bool animated, std::function<void()> completion) {
  PLATFORM_ASSERT_MAIN_THREAD();
  PLATFORM_ASSERT(
      controller && !controller->parentViewController() && !controller->presenting_.lock(),
      "a presented controller has no parent and is not presented elsewhere");
  // A request from a controller that is not on screen or covered there is dropped, and its
  // completion is not called.
  if (!isInWindowHierarchy()) return;
  const auto context = presentationContext();
  // A dismissal still sliding out is over at once: the new presentation takes its place.
  if (context->transition_ && context->transition_->dismisses)
    context->endTransition(context->transition_);
  const auto window = context->view_ ? context->view_->window() : nullptr;
  // One presentation at a time from a context: a second request is dropped in the same way until
  // the first is dismissed.
  if (context->presented_ || !window) return;
  context->presented_ = controller;
  // Stands for this one presentation. The presented controller owns it and the requester refers to
  // it weakly, so the requester's claim lapses as soon as the presentation ends.
  controller->presentation_ = std::make_shared<Presentation>(Presentation{controller});
  // Noted on the controller that asked, not on the context, so that when a child leaves the screen
  // what it presented goes with it.
  requestedPresentation_ = controller->presentation_;
  controller->presenting_ = context;
  // Remembered because the presenter's view leaves the window once covered, and a dismissal must
  // know where to put it back.
  controller->presentationWindow_ = window;
  const bool covers = controller->coversPresenter();
  const auto transition =
      context->beginTransition(false, controller, covers, std::move(completion));
  // Under a sheet the presenter stays visible, so it gets no appearance calls.
  if (covers) context->beginAppearanceTransition(false, animated);
  controller->beginAppearanceTransition(true, animated);

  const auto view = controller->view();
  // A full-screen view follows the window's size; a sheet keeps its size and lets its margins take
  // up the change.
  view->setAutoresizingMask(
      covers ? AutoresizingFlexibleWidth | AutoresizingFlexibleHeight
             : AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin |
                   AutoresizingFlexibleTopMargin | AutoresizingFlexibleBottomMargin);
  // Placed without animation, as the call may come from inside a caller's animation block.
  View::performWithoutAnimation([&] {
    window->orientToInterface(*view, controller->presentedSize(window->interfaceSize()));
    window->addSubview(view);
  });
  if (!animated) {
    context->endTransition(transition);
    return;
  }
  // Up from below the interface's bottom edge.
  const Point place = view->center();
  const Point below = window->interfaceDownwards(window->interfaceSize().height);
  // Starts one interface height away from its final place. If the offset is (0, 1024), a view that
  // belongs at (384, 512) starts at (384, 1536).
  View::performWithoutAnimation([&] { view->setCenter({place.x + below.x, place.y + below.y}); });
  View::animate(
      kPresentationDuration, [&] { view->setCenter(place); }, transitionEnd(context, transition));
}

std::shared_ptr<ViewController::Transition> ViewController::beginTransition(
    bool dismisses, const std::shared_ptr<ViewController>& presented, bool covers,
    std::function<void()> completion) {
  // Callers see to this: presenting ends a running dismissal and returns while something is
  // presented, and dismissing loops until no transition is left.
  PLATFORM_ASSERT(!transition_, "one transition at a time from a presenter");
  auto transition = std::make_shared<Transition>();
  transition->dismisses = dismisses;
  transition->presented = presented;
  transition->covers = covers;
  transition->completions.push_back(std::move(completion));
  // Both holds start before any view is moved, so that the moves to come are not reported a second
  // time.
  transition->drivenPresented.emplace(presented);
  transition->drivenPresenter.emplace(shared_from_this());
  transition_ = transition;
  return transition;
}

// Weak on both sides: a running slide keeps neither alive. Whether the animation finished is
// ignored, as a slide cut short must still be settled.
std::function<void(bool)> ViewController::transitionEnd(
    const std::shared_ptr<ViewController>& presenter,
    const std::shared_ptr<Transition>& transition) {
  return [weakPresenter = std::weak_ptr<ViewController>(presenter),
          weakTransition = std::weak_ptr<Transition>(transition)](bool) {
    const auto strongPresenter = weakPresenter.lock();
    const auto strongTransition = weakTransition.lock();
    if (strongPresenter && strongTransition) strongPresenter->endTransition(strongTransition);
  };
}

// By value: the one passed may be transition_ itself, which this resets.
void ViewController::endTransition(std::shared_ptr<Transition> transition) {
  // Ends a transition once: a slide whose transition was already ended or replaced arrives here
  // and is ignored.
  if (!transition || transition != transition_) return;
  // Cleared before the hooks below run, so that one of them may begin a new transition from this
  // presenter.
  transition_.reset();
  if (transition->dismisses) {
    finishDismissal(transition->presented, transition->covers);
  } else {
    finishPresentation(transition->presented, transition->covers);
  }
  completeTransition(*transition);
}

void ViewController::completeTransition(Transition& transition) {
  // Released before the completions, so that a completion that moves these views gets ordinary
  // appearance calls.
  transition.drivenPresented.reset();
  transition.drivenPresenter.reset();
  Application::shared()->updateStatusBarAppearance();
  for (const auto& completion : transition.completions)
    if (completion) completion();
}

void ViewController::finishPresentation(const std::shared_ptr<ViewController>& presented,
                                        bool covers) {
  // The presenter's view stays in the window until the slide is over, since it can be seen until
  // then.
  if (covers && view_) view_->removeFromSuperview();
  if (covers) endAppearanceTransition();
  presented->endAppearanceTransition();
}

void ViewController::dropPresentedAbove() {
  if (!presented_) return;
  // Works from the top down: if this presents B and B presents C, C is taken away before B.
  presented_->dropPresentedAbove();
  // The local reference keeps the controller alive through the hooks below.
  const auto presented = std::exchange(presented_, nullptr);
  presented->presenting_.reset();
  presented->presentationWindow_.reset();
  presented->presentation_.reset();
  presented->beginAppearanceTransition(false, false);
  {
    // Stops the removal of the view from making its own begin and end calls around the pair made
    // here.
    DrivenAppearance driven(presented);
    if (presented->view_) presented->view_->removeFromSuperview();
    presented->endAppearanceTransition();
  }
  // A slide still in flight has nothing left to end: only its completions run.
  if (const auto transition = std::exchange(transition_, nullptr)) completeTransition(*transition);
}

// Works from either side. If A presents B, calling it on A or on B dismisses B. If B in turn
// presents C, a call on B dismisses C and leaves B. With nothing presented either way it returns
// without calling the completion.
void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
  PLATFORM_ASSERT_MAIN_THREAD();
  auto presenter = presentationContext();
  std::shared_ptr<ViewController> dismissed = presenter->presented_;
  if (!dismissed) {
    dismissed = presenter;
    presenter = presenter->presenting_.lock();
    if (!presenter) return;
  }
  // A loop, because ending a transition runs completions, and one of those may begin another
  // transition.
  while (const auto inFlight = presenter->transition_) {
    if (inFlight->dismisses) {
      // Already sliding out, also where the completion of the presentation just ended began it:
      // this dismissal ends with that one, at once when it wants no slide.
      inFlight->completions.push_back(std::move(completion));
      if (!animated) presenter->endTransition(inFlight);
      return;
    }
    // Still sliding in: the presentation is over at once, and the dismissal starts from there.
    presenter->endTransition(inFlight);
    // One of those completions may already have dismissed or replaced it. Nothing is left to do
    // then but report back.
    if (presenter->presented_ != dismissed) {
      if (completion) completion();
      return;
    }
  }
  const auto window = dismissed->presentationWindow_.lock();
  // Whatever the dismissed controller presents goes first, without animation.
  dismissed->dropPresentedAbove();
  const auto dismissedView = dismissed->view();
  // Covered by what it presented, the dismissed view is no longer shown: it goes at once.
  const bool shown = window && dismissedView->window() == window;
  const bool covers = dismissed->coversPresenter();
  const auto transition =
      presenter->beginTransition(true, dismissed, covers, std::move(completion));
  dismissed->beginAppearanceTransition(false, animated);
  // Begun before the presenter's view is put back, so viewWillAppear comes ahead of the move into
  // the window.
  if (covers) presenter->beginAppearanceTransition(true, animated);
  if (covers && window) {
    const auto presenterView = presenter->view();
    View::performWithoutAnimation([&] {
      // Fitted again to the interface as it stands now, since the view was out of the window while
      // covered.
      window->orientToInterface(*presenterView);
      if (shown) {
        // Goes just beneath the view sliding out, which uncovers it as it moves.
        window->insertSubviewBelow(presenterView, *dismissedView);
      } else {
        // With no dismissed view to go beneath, it goes to the very back, behind whatever the
        // window already shows.
        window->insertSubview(presenterView, 0);
      }
    });
  }
  if (!animated || !shown) {
    presenter->endTransition(transition);
    return;
  }
  // Down from wherever a presentation cut short had brought it.
  const Point place = dismissedView->center();
  const Point below = window->interfaceDownwards(window->interfaceSize().height);
  View::animate(
      kPresentationDuration, 0, ViewAnimationOptionBeginFromCurrentState,
      [&] {
        dismissedView->setCenter({place.x + below.x, place.y + below.y});
      },
      transitionEnd(presenter, transition));
}

void ViewController::finishDismissal(const std::shared_ptr<ViewController>& dismissed,
                                     bool covers) {
  // The view leaves and the links are cleared before the hooks run, so that they no longer see
  // this presentation. The caller's transition keeps the dismissed controller alive once
  // presented_ lets go of it.
  if (dismissed->view_) dismissed->view_->removeFromSuperview();
  if (presented_ == dismissed) presented_.reset();
  dismissed->presenting_.reset();
  dismissed->presentationWindow_.reset();
  // Ends the requester's claim, so its later clean-up cannot dismiss a newer presentation.
  dismissed->presentation_.reset();
  dismissed->endAppearanceTransition();
  if (covers) endAppearanceTransition();
}

// Input is refused if this controller or a parent presents something, is in a transition or is
// changing screens, if its presenter is still in a transition, or if it is not in front in its
// container. A presenter under a sheet is refused too, although still visible.
bool ViewController::takesInput() const {
  for (auto controller = std::const_pointer_cast<ViewController>(shared_from_this()); controller;) {
    if (controller->presented_ || controller->transition_ || controller->isChangingScreens())
      return false;
    if (const auto presenter = controller->presenting_.lock(); presenter && presenter->transition_)
      return false;
    const auto parent = controller->parentViewController();
    if (parent && !parent->isChildInFront(*controller)) return false;
    controller = parent;
  }
  return true;
}

// One refusing controller on the way up the superviews is enough to block a view; views without a
// controller have no say.
bool viewTakesInput(const View& view) {
  const auto refuses = [](const View& each) {
    const auto controller = each.viewController();
    return controller && !controller->takesInput();
  };
  if (refuses(view)) return false;
  for (auto each = view.superview(); each; each = each->superview())
    if (refuses(*each)) return false;
  return true;
}

// Starts with this controller and ends with the topmost: A, B, C when A presents B and B presents
// C.
std::vector<std::shared_ptr<ViewController>> ViewController::presentationChain() {
  std::vector<std::shared_ptr<ViewController>> chain{shared_from_this()};
  while (chain.back()->presented_) chain.push_back(chain.back()->presented_);
  return chain;
}

// Visits this controller, then its children's trees, then what it presents. The local copies keep
// all of them alive if a visit changes the tree.
void ViewController::forEachInTree(const std::function<void(ViewController&)>& visit) {
  const auto self = shared_from_this();
  visit(*this);
  const auto children = children_;
  for (const auto& child : children) child->forEachInTree(visit);
  if (const auto presented = presented_) presented->forEachInTree(visit);
}

// Stops below the first sheet: if A presents B full screen and B presents C as a sheet, the answer
// is B.
std::shared_ptr<ViewController> ViewController::topFullScreenController() {
  auto top = shared_from_this();
  while (top->presented_ && top->presented_->coversPresenter()) top = top->presented_;
  return top;
}

// Rotation.

std::uint32_t ViewController::supportedInterfaceOrientations() const {
  return Screen::main()->idiom() == UserInterfaceIdiom::Pad
             ? InterfaceOrientationMaskAll
             : InterfaceOrientationMaskAllButUpsideDown;
}

// By default follows the mask of supported orientations, so the two answers agree.
bool ViewController::shouldAutorotateToInterfaceOrientation(
    InterfaceOrientation orientation) const {
  return (supportedInterfaceOrientations() & orientationMask(orientation)) != 0;
}

// Keeps the current orientation unless told otherwise, so presenting asks for no turn.
InterfaceOrientation ViewController::preferredInterfaceOrientationForPresentation() const {
  return interfaceOrientation();
}

InterfaceOrientation ViewController::interfaceOrientation() const {
  return Application::shared()->statusBarOrientation();
}

// This and the two rotation calls below are passed down to children with a loaded view; the others
// are not told.
void ViewController::willRotateToInterfaceOrientation(InterfaceOrientation orientation,
                                                      double duration) {
  forEachLoadedChild([&](ViewController& child) {
    child.willRotateToInterfaceOrientation(orientation, duration);
  });
}

void ViewController::willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation,
                                                               double duration) {
  forEachLoadedChild([&](ViewController& child) {
    child.willAnimateRotationToInterfaceOrientation(orientation, duration);
  });
}

void ViewController::didRotateFromInterfaceOrientation(InterfaceOrientation fromOrientation) {
  forEachLoadedChild(
      [&](ViewController& child) { child.didRotateFromInterfaceOrientation(fromOrientation); });
}

void ViewController::attemptRotationToDeviceOrientation() {
  Application::shared()->attemptRotationToDeviceOrientation();
}

void ViewController::setNeedsStatusBarAppearanceUpdate() {
  Application::shared()->updateStatusBarAppearance();
}

// The chain goes from the view to this controller and on to the view's superview, which may be
// null. It reads view_ so that walking the chain does not load a view; without one, the parent is
// next.
std::shared_ptr<Responder> ViewController::nextResponder() const {
  if (view_) return view_->superview();
  return parentViewController();
}

}  // namespace platform
