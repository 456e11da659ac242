/*
 * Slides a side panel in and out next to a main view controller, on request, by tap or by drag.
 * With appearance 1 the panel moves in from the left above the main view; with appearance 0 the
 * main wrapper moves right and uncovers the panel below it. panningView() picks the moving view,
 * so opening, dragging and shadows share one path. setPanelHidden loads panel and overlay,
 * openPanel moves them, and panelClosed unloads them after a finished close. The container and
 * wrapper from viewDidLoad must exist before the panel is opened.
 */
#include "ui-toolkit/panels/VELPanelViewController.h"

#include <algorithm>
#include <cmath>

#include "loom/LMCore.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gfx/Path.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui-toolkit/panels/VELPanelResources.h"
#include "ui-toolkit/panels/VELPanelViewControllerChild.h"

namespace {

using platform::AffineTransform;
using platform::GestureRecognizerState;
using platform::Rect;

constexpr std::uint32_t kFlexibleSize =
    platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight;
constexpr std::uint32_t kPanelAutoresizing =
    platform::AutoresizingFlexibleRightMargin | platform::AutoresizingFlexibleHeight;
constexpr std::uint32_t kStripAutoresizing =
    platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleBottomMargin;
constexpr std::uint32_t kEaseOut = 0x20000;
constexpr float kStatusBarStripHeight = 20;
// A slow release settles open only past this much of the panel (a 32-bit float constant).
constexpr float kOpenThreshold = 0.6f * VELPanelViewController::kPanelWidth;
constexpr float kFlickVelocity = 300;

bool controllersChooseStatusBar() {
  return platform::Screen::main()->profile().features.controllerBasedStatusBar;
}

}  // namespace

VELPanelViewController::VELPanelViewController(std::uint32_t panelViewAppearance)
    : appearance_(panelViewAppearance) {}

// The views carrying the pan recognizers can outlive this controller, so the recognizers are taken
// off them here. The list holds them weakly, and one that is gone or no longer on a view is
// skipped.
VELPanelViewController::~VELPanelViewController() {
  for (auto& attached : attachedRecognizers_) {
    if (auto recognizer = attached.recognizer.lock()) {
      if (auto view = recognizer->view()) view->removeGestureRecognizer(*recognizer);
    }
  }
}

// Geometry

platform::View* VELPanelViewController::panningView() const {
  // The pointer is borrowed and may be null, as the wrapper exists only after viewDidLoad and the
  // panel's view may not be loaded yet. Asking for viewIfLoaded keeps this query from loading it.
  if (appearance_ == 0) return mainWrapperView_.get();
  return panelViewController_ ? panelViewController_->viewIfLoaded().get() : nullptr;
}

// With appearance 1 the panel rests one panel width to the left, its right edge at 0 in a
// container whose bounds start at 0, so openPanel's translation by kPanelWidth brings it flush
// with the left side. With appearance 0 it stays in place under the wrapper.
Rect VELPanelViewController::frameForPanelView() const {
  Rect frame = containerView_->bounds();
  frame.size.width = kPanelWidth;
  if (appearance_ == 1) frame.origin.x -= kPanelWidth;
  // When the main view wants the full screen, viewWillLayoutSubviews leaves the container under
  // the status bar. A panel that doesn't want that must then be lowered on its own.
  if (mainViewController_ && viewControllerWantsFullScreen(*mainViewController_) &&
      !(panelViewController_ && viewControllerWantsFullScreen(*panelViewController_))) {
    frame = frameAdjustedUnderStatusBarForFrame(frame);
  }
  return frame;
}

bool VELPanelViewController::viewControllerWantsFullScreen(
    const platform::ViewController& controller) {
  // Where extended layout edges exist, the top edge alone decides, since the status bar is what
  // the callers make room for. Elsewhere the older full-screen flag answers.
  if (platform::Screen::main()->profile().features.extendedLayoutEdges) {
    return (controller.edgesForExtendedLayout() & platform::ExtendedLayoutEdgeTop) != 0;
  }
  return controller.wantsFullScreenLayout();
}

Rect VELPanelViewController::frameAdjustedUnderStatusBarForFrame(Rect frame) const {
  // With appearance 1 and controllers choosing the status bar, the frame is returned as it came.
  // Otherwise the top moves down and the bottom stays: a frame 480 high at y 0 under a bar of 20
  // becomes 460 high at y 20. A bar of 40 also counts as 20 because of the cap.
  if (appearance_ == 0 || !controllersChooseStatusBar()) {
    const float height = std::min(LMCurrentStatusBarHeight(), kStatusBarStripHeight);
    frame.origin.y += height;
    frame.size.height -= height;
  }
  return frame;
}

Rect VELPanelViewController::statusBarBackgroundFrame() {
  // A root view that already starts below the top of its superview gets the fixed strip height
  // instead of the current bar height.
  const float height =
      view()->frame().origin.y > 0 ? kStatusBarStripHeight : LMCurrentStatusBarHeight();
  return {0, 0, containerView_->bounds().size.width, height};
}

bool VELPanelViewController::isPanelHidden() const {
  // Hidden is worked out from where the view is, not from a stored flag, so it depends on frame
  // reflecting the transform that openPanel and the drag set.
  if (appearance_ == 0) return !mainWrapperView_ || mainWrapperView_->frame().origin.x <= 0;
  if (!panelViewController_ || !panelViewController_->isViewLoaded()) return true;
  const auto panelView = panelViewController_->viewIfLoaded();
  if (!panelView->superview()) return true;
  // The resting frame for appearance 1 ends exactly at 0, hence the comparison includes equality.
  return panelView->frame().maxX() <= 0;
}

// Loading

void VELPanelViewController::viewDidLoad() {
  const auto& root = view();
  root->setBackgroundColor(platform::Color::black());

  containerView_ = platform::View::make();
  containerView_->setFrame(root->bounds());
  containerView_->setBackgroundColor(platform::Color::black());
  // Clipping cuts off whatever has been slid past the container's edges, such as the resting panel
  // of appearance 1.
  containerView_->setClipsToBounds(true);
  containerView_->setAutoresizingMask(kFlexibleSize);
  root->addSubview(containerView_);

  mainWrapperView_ = platform::View::make();
  mainWrapperView_->setFrame(containerView_->bounds());
  mainWrapperView_->setAutoresizingMask(kFlexibleSize);
  // The wrapper is the moving view here. For appearance 1 the panel's own view gets the shadow in
  // loadPanelView.
  if (appearance_ == 0) applyShadowSettings(*mainWrapperView_);
  containerView_->addSubview(mainWrapperView_);

  // The strip is added to the root after the container, so it lies in front and stays put while
  // the wrapper slides beneath it.
  if (controllersChooseStatusBar() && appearance_ == 0) {
    statusBarBackgroundView_ = platform::View::make();
    statusBarBackgroundView_->setBackgroundColor(platform::Color::black());
    statusBarBackgroundView_->setAutoresizingMask(kStripAutoresizing);
    root->addSubview(statusBarBackgroundView_);
  }
  // Picks up a main controller that was set before the view was loaded; without one it does
  // nothing.
  loadMainView();

  // A changed status bar alters the frames computed in viewWillLayoutSubviews, so a new layout
  // pass is requested. The weak capture keeps the observer from holding the controller alive.
  statusBarFrameToken_ = platform::NotificationCenter::defaultCenter().addObserver(
      platform::kApplicationDidChangeStatusBarFrameNotification,
      [weak = std::weak_ptr<platform::ViewController>(shared_from_this())](
          const platform::Notification&) {
        if (auto self = weak.lock()) self->view()->setNeedsLayout();
      });
}

void VELPanelViewController::setMainViewController(
    std::shared_ptr<platform::ViewController> controller) {
  // The old controller has to leave while mainViewController_ still points to it. Passing null
  // therefore just removes the current one, and before the view is loaded the new one waits for
  // viewDidLoad.
  unloadMainView();
  mainViewController_ = std::move(controller);
  if (isViewLoaded() && mainWrapperView_) loadMainView();
}

void VELPanelViewController::loadMainView() {
  if (!mainViewController_) return;
  addChildViewController(mainViewController_);
  const auto& mainView = mainViewController_->view();
  mainView->setFrame(mainWrapperView_->bounds());
  mainWrapperView_->addSubview(mainView);
  mainViewController_->didMoveToParentViewController(shared_from_this());
  // A main controller swapped in while the panel is open lands above the overlay, which would then
  // no longer catch taps and drags, so the overlay is raised again.
  if (mainOverlayView_) mainWrapperView_->bringSubviewToFront(*mainOverlayView_);
}

void VELPanelViewController::unloadMainView() {
  if (!mainViewController_) return;
  // Leaving a parent mirrors joining it: announce the move, take out the view, then cut the link.
  // viewIfLoaded avoids creating a view merely to remove it.
  mainViewController_->willMoveToParentViewController(nullptr);
  if (const auto mainView = mainViewController_->viewIfLoaded()) mainView->removeFromSuperview();
  mainViewController_->removeFromParentViewController();
}

void VELPanelViewController::addPanelSubviewsIfNeeded() {
  // Both an opening and the start of a drag come through here. Having a parent marks the panel as
  // loaded, so a second call neither adds it nor notifies the children again.
  if (panelViewController_ && !panelViewController_->parentViewController()) {
    loadPanelView();
    notifyChildrenWillShowPanel(true);
  }
  if (!mainOverlayView_) loadOverlayView();
}

void VELPanelViewController::loadPanelView() {
  addChildViewController(panelViewController_);
  const auto& panelView = panelViewController_->view();
  panelView->setFrame(frameForPanelView());
  panelView->setAutoresizingMask(kPanelAutoresizing);
  // With appearance 1 the panel goes on top and gets its own pan recognizer, because it covers
  // part of the overlay and must be draggable itself. With appearance 0 it goes under the wrapper,
  // and the overlay's recognizer handles the drag.
  if (appearance_ == 1) {
    applyShadowSettings(*panelView);
    containerView_->addSubview(panelView);
    attachPanelSlideGestureRecognizerToView(panelView);
  } else {
    containerView_->insertSubviewBelow(panelView, *mainWrapperView_);
  }
  panelViewController_->didMoveToParentViewController(shared_from_this());
}

void VELPanelViewController::unloadPanelView() {
  if (!panelViewController_) return;
  const auto panelView = panelViewController_->viewIfLoaded();
  // The panel controller keeps its view after unloading, and loading attaches a new recognizer, so
  // leaving the old one would stack them up.
  if (appearance_ == 1 && panelView) detachPanelSlideGestureRecognizerFromView(panelView);
  panelViewController_->willMoveToParentViewController(nullptr);
  if (panelView) panelView->removeFromSuperview();
  panelViewController_->removeFromParentViewController();
}

void VELPanelViewController::loadOverlayView() {
  auto overlay = platform::View::make();
  overlay->setFrame(mainWrapperView_->bounds());
  overlay->setBackgroundColor(appearance_ == 1 ? platform::Color::white(0, 0.5f)
                                               : platform::Color::white(0.1f, 0.1f));
  overlay->setAutoresizingMask(kFlexibleSize);
  // Starts invisible; openPanel and handleOverlayPan fade it in with the panel.
  overlay->setAlpha(0);
  overlay->setClipsToBounds(true);
  // As a child of the wrapper the overlay covers the main view and, with appearance 0, travels
  // with it.
  mainWrapperView_->addSubview(overlay);
  overlay->setAccessibilityLabel(VELPanelResources::panelMainOverlayAccessibilityTitleString());
  overlay->setAccessibilityTraits(platform::AccessibilityTraitButton);
  mainOverlayView_ = overlay;
  attachPanelSlideGestureRecognizerToView(overlay);

  auto tap = std::make_shared<platform::TapGestureRecognizer>();
  tap->addAction([weak = std::weak_ptr<platform::ViewController>(shared_from_this())](
                     platform::GestureRecognizer&) {
    if (auto self = std::static_pointer_cast<VELPanelViewController>(weak.lock())) {
      self->handleOverlayTap();
    }
  });
  // The delegate lets gestureRecognizerShouldBegin hold the tap back while a pan is under way.
  tap->setDelegate(std::static_pointer_cast<VELPanelViewController>(shared_from_this()));
  overlay->addGestureRecognizer(tap);
}

void VELPanelViewController::unloadOverlayView() {
  if (!mainOverlayView_) return;
  // Detaching needs the view, so it comes before the reset. The empty pointer then tells
  // addPanelSubviewsIfNeeded to build a new overlay next time.
  detachPanelSlideGestureRecognizerFromView(mainOverlayView_);
  mainOverlayView_->removeFromSuperview();
  mainOverlayView_.reset();
}

// Shadows

void VELPanelViewController::applyShadowSettings(platform::View& view) const {
  auto& layer = view.layer();
  // The shadow falls outside the view's bounds and masking would cut it off. Its opacity is left
  // to updateShadowOpacity, which ties it to the panel being open.
  layer.setMasksToBounds(false);
  layer.setShadowColor(platform::Color::black());
  layer.setShadowOffset(appearance_ == 1 ? platform::Size{2, 0} : platform::Size{0, 0});
  layer.setShadowRadius(appearance_ == 1 ? 2 : 5);
}

void VELPanelViewController::updateShadowOpacity(bool open) {
  if (auto* view = panningView()) {
    view->layer().setShadowOpacity(open ? (appearance_ == 1 ? 0.25f : 0.8f) : 0);
  }
}

void VELPanelViewController::updateShadowPath() {
  if (auto* view = panningView()) {
    platform::Path path;
    // The path is a copy of the current bounds and doesn't follow later size changes, which is why
    // each layout pass sets it again.
    path.addRect(view->bounds());
    view->layer().setShadowPath(path);
  }
}

void VELPanelViewController::viewWillLayoutSubviews() {
  // A layout pass that arrives before viewDidLoad has built the container has nothing to place.
  if (!containerView_) return;
  Rect frame = view()->bounds();
  if (mainViewController_ && !viewControllerWantsFullScreen(*mainViewController_)) {
    frame = frameAdjustedUnderStatusBarForFrame(frame);
  }
  // The container's frame must be set first, because statusBarBackgroundFrame takes its width from
  // the container.
  containerView_->setFrame(frame);
  if (statusBarBackgroundView_) statusBarBackgroundView_->setFrame(statusBarBackgroundFrame());
  updateShadowPath();
}

// Opening and closing

void VELPanelViewController::setPanelHidden(bool hidden, bool force, bool animated) {
  // Without force, a request for the state the panel is already in does nothing, and neither the
  // delegate nor the children hear of it.
  if (hidden == isPanelHidden() && !force) return;
  std::function<void()> finished;
  if (hidden) {
    // Unloading waits until the close has finished, or the panel would disappear before it had
    // slid out.
    finished = [weak = std::weak_ptr<platform::ViewController>(shared_from_this())] {
      if (auto self = std::static_pointer_cast<VELPanelViewController>(weak.lock())) {
        self->panelClosed();
      }
    };
  } else {
    // With appearance 1 there is no view to move until the panel is loaded, so this has to precede
    // openPanel.
    addPanelSubviewsIfNeeded();
  }
  openPanel(!hidden, animated, std::move(finished));
}

void VELPanelViewController::openPanel(bool open, bool animated, std::function<void()> finished) {
  const auto panelView = panelViewController_ ? panelViewController_->viewIfLoaded() : nullptr;
  if (appearance_ == 1) {
    if (panelView) panelView->setAccessibilityViewIsModal(open);
    // The bar is replaced before the panel starts to move; its counterpart runs in the completion,
    // once the panel has closed.
    if (open) replaceStatusBarWithSnapshotIfNecessary();
  }
  if (const auto listener = delegate()) {
    if (open) {
      listener->willOpenChildViewController(*this, panelViewController_, animated,
                                            kAnimationDuration);
    } else {
      listener->willCloseChildViewController(*this, panelViewController_, animated,
                                             kAnimationDuration);
    }
  }

  const auto weak = std::weak_ptr<platform::ViewController>(shared_from_this());
  auto animations = [this, open] {
    if (auto* view = panningView()) {
      // The target is absolute, so a panel released halfway through a drag still ends at exactly
      // kPanelWidth or 0.
      view->setTransform(open ? AffineTransform::translation(kPanelWidth, 0)
                              : AffineTransform::identity());
    }
    if (mainOverlayView_) mainOverlayView_->setAlpha(open ? 1 : 0);
    updateShadowOpacity(open);
  };
  auto completion = [weak, open, finished = std::move(finished)](bool done) {
    auto self = std::static_pointer_cast<VELPanelViewController>(weak.lock());
    if (!self) return;
    // An interrupted animation reports done as false and skips this step, so nothing is unloaded,
    // while the rest of the completion still runs. After a finished close the overlay may already
    // be gone, hence the check on it below.
    if (done && finished) finished();
    if (self->appearance_ == 1 && !open) self->removeStatusBarSnapshotIfNecessary();
    if (self->mainOverlayView_) self->mainOverlayView_->setIsAccessibilityElement(open);
    if (self->mainViewController_ && self->mainViewController_->isViewLoaded()) {
      // While the panel is open the main content is hidden from assistive technology and the
      // overlay is offered as a button instead. The overlay is a sibling of the main view, so
      // hiding the main view's elements doesn't hide it.
      self->mainViewController_->view()->setAccessibilityElementsHidden(open);
    }
    platform::Accessibility::post(platform::AccessibilityNotification::ScreenChanged);
  };
  if (animated) {
    platform::View::animate(kAnimationDuration, 0, kEaseOut, animations, std::move(completion));
  } else {
    // Without animation both steps run before openPanel returns, and done is true, so a close also
    // unloads at once.
    animations();
    completion(true);
  }
  // Closing requests this update in notifyChildrenWillShowPanel instead, after the children have
  // been told.
  if (open) setNeedsStatusBarAppearanceUpdate();
}

void VELPanelViewController::panelClosed() {
  // A panel reopened before the close finished stays loaded.
  if (!isPanelHidden()) return;
  // The children are told first, while the panel controller is still attached to this one.
  notifyChildrenWillShowPanel(false);
  unloadPanelView();
  unloadOverlayView();
}

void VELPanelViewController::notifyChildrenWillShowPanel(bool show) {
  // The list covers the main controller, the panel controller and the main controller's direct
  // children, but no deeper levels. It is a copy, so a child that changes the hierarchy when told
  // doesn't upset the loop. Null entries fail the cast and are skipped.
  std::vector<std::shared_ptr<platform::ViewController>> told{mainViewController_,
                                                              panelViewController_};
  if (mainViewController_) {
    const auto& children = mainViewController_->childViewControllers();
    told.insert(told.end(), children.begin(), children.end());
  }
  for (const auto& controller : told) {
    auto* child = dynamic_cast<VELPanelViewControllerChild*>(controller.get());
    if (!child) continue;
    if (show) {
      child->willShowPanelViewController(*this, panelViewController_);
    } else {
      child->didHidePanelViewController(*this, panelViewController_);
    }
  }
  if (!show) setNeedsStatusBarAppearanceUpdate();
}

// Gestures

void VELPanelViewController::attachPanelSlideGestureRecognizerToView(
    const std::shared_ptr<platform::View>& view, bool edgeOnly) {
  auto recognizer = std::make_shared<VELPanelPanGestureRecognizer>();
  const auto weak = std::weak_ptr<platform::ViewController>(shared_from_this());
  recognizer->addAction([weak](platform::GestureRecognizer& sender) {
    if (auto self = std::static_pointer_cast<VELPanelViewController>(weak.lock())) {
      self->handleOverlayPan(static_cast<VELPanelPanGestureRecognizer&>(sender));
    }
  });
  recognizer->setDelegate(std::static_pointer_cast<VELPanelViewController>(shared_from_this()));
  recognizer->edgeOnly = edgeOnly;
  view->addGestureRecognizer(recognizer);
  // The observer is stored with the recognizer it watches, so a strong capture would form a cycle.
  // The action above follows the finger, while this observer handles the start and end of the
  // drag.
  const std::weak_ptr<VELPanelPanGestureRecognizer> weakRecognizer = recognizer;
  auto token = recognizer->observeState([weak, weakRecognizer](GestureRecognizerState state) {
    auto self = std::static_pointer_cast<VELPanelViewController>(weak.lock());
    auto observed = weakRecognizer.lock();
    if (self && observed) self->panStateChanged(*observed, state);
  });
  // The token is kept beside the recognizer so that the observation lasts until detaching or
  // destruction removes the entry.
  attachedRecognizers_.push_back({recognizer, std::move(token)});
}

std::shared_ptr<VELPanelPanGestureRecognizer> VELPanelViewController::panRecognizerOf(
    const std::shared_ptr<platform::View>& view) const {
  if (!view) return nullptr;
  for (const auto& recognizer : view->gestureRecognizers()) {
    if (auto pan = std::dynamic_pointer_cast<VELPanelPanGestureRecognizer>(recognizer)) return pan;
  }
  return nullptr;
}

void VELPanelViewController::detachPanelSlideGestureRecognizerFromView(
    const std::shared_ptr<platform::View>& view) {
  const auto recognizer = panRecognizerOf(view);
  if (!recognizer) return;
  // Entries whose recognizer no longer exists are cleared out along with the one being detached.
  std::erase_if(attachedRecognizers_, [&](const AttachedRecognizer& attached) {
    const auto held = attached.recognizer.lock();
    return !held || held == recognizer;
  });
  recognizer->setDelegate({});
  view->removeGestureRecognizer(*recognizer);
}

std::optional<bool> VELPanelViewController::gestureRecognizerShouldBegin(
    platform::GestureRecognizer& recognizer) {
  auto* pan = dynamic_cast<VELPanelPanGestureRecognizer*>(&recognizer);
  if (!pan) {
    if (!dynamic_cast<platform::TapGestureRecognizer*>(&recognizer)) return true;
    // Picks the view whose pan competes with the tap: the overlay for appearance 0, the panel's
    // view otherwise. If it has no pan recognizer the tap may begin.
    const auto owner = appearance_ == 0       ? mainOverlayView_
                       : panelViewController_ ? panelViewController_->viewIfLoaded()
                                              : nullptr;
    const auto panelPan = panRecognizerOf(owner);
    if (!panelPan) return true;
    const auto state = panelPan->state();
    // A tap is let through only while the pan hasn't started or has failed, so a drag isn't also
    // taken as a tap that closes the panel.
    return state == GestureRecognizerState::Possible || state == GestureRecognizerState::Failed;
  }
  const auto location = pan->locationOfTouch(0, containerView_.get());
  // For an edge-only recognizer a touch at x 25 may still begin and one at 26 may not.
  if (pan->edgeOnly && location.x > VELPanelPanGestureRecognizer::kEdgeWidth) return false;
  const auto velocity = pan->velocityInView(containerView_.get());
  // Mostly vertical movement is refused and left to other recognizers: a velocity of 100 across
  // and 200 down doesn't start a drag, while equal speeds do.
  if (std::fabs(velocity.y) > std::fabs(velocity.x)) return false;
  // handleOverlayPan and panStateChanged ignore a recognizer without this mark. The start point
  // and transform are the base from which every later move is computed.
  pan->trackingPan = true;
  pan->startPoint = location;
  if (auto* view = panningView()) pan->startTransform = view->transform();
  return true;
}

std::optional<bool> VELPanelViewController::gestureRecognizerShouldBeRequiredToFailBy(
    platform::GestureRecognizer& recognizer, platform::GestureRecognizer& other) {
  const auto* pan = dynamic_cast<VELPanelPanGestureRecognizer*>(&recognizer);
  // An edge-only pan makes a scroll view's pan wait until it has failed, so a drag from the left
  // edge moves the panel rather than scrolling the content.
  const bool otherIsScrollPan = dynamic_cast<platform::PanGestureRecognizer*>(&other) &&
                                std::dynamic_pointer_cast<platform::ScrollView>(other.view());
  return pan && pan->edgeOnly && otherIsScrollPan;
}

void VELPanelViewController::handleOverlayPan(VELPanelPanGestureRecognizer& recognizer) {
  // Reading touch 0 needs at least one finger down, and actions can also arrive as the last finger
  // lifts.
  if (!recognizer.trackingPan || recognizer.numberOfTouches() == 0) return;
  auto* view = panningView();
  if (!view) return;
  // Positions are taken in the container, which stays still; measured in the moving view, the
  // distance would shrink as the view followed the finger.
  const float deltaX =
      recognizer.locationOfTouch(0, containerView_.get()).x - recognizer.startPoint.x;
  // The offset comes from the start of the drag, not the previous move, so errors don't add up.
  // From an open panel, 50 to the left gives kPanelWidth - 50, and any distance to the right stays
  // at kPanelWidth.
  const float tx = std::clamp(recognizer.startTransform.tx + deltaX, 0.0f, kPanelWidth);
  auto transform = view->transform();
  transform.tx = tx;
  view->setTransform(transform);
  const float progress = std::clamp(tx / kPanelWidth, 0.0f, 1.0f);
  if (mainOverlayView_) mainOverlayView_->setAlpha(progress);
  // The square root makes the shadow appear early in the drag: at a quarter of the way it has half
  // its full opacity, 0.125.
  if (appearance_ == 1) view->layer().setShadowOpacity(0.25f * std::sqrt(progress));
  if (const auto listener = delegate()) listener->didTrackPanGesture(*this, recognizer, deltaX);
  if (progress < 0.3f) setNeedsStatusBarAppearanceUpdate();
}

void VELPanelViewController::panStateChanged(VELPanelPanGestureRecognizer& recognizer,
                                             GestureRecognizerState state) {
  if (state == GestureRecognizerState::Began) {
    // A drag can start while the panel isn't loaded, so the views it moves and fades are added
    // here.
    addPanelSubviewsIfNeeded();
    updateShadowOpacity(true);
    if (appearance_ == 1) replaceStatusBarWithSnapshotIfNecessary();
    return;
  }
  const bool over = state == GestureRecognizerState::Ended ||
                    state == GestureRecognizerState::Cancelled ||
                    state == GestureRecognizerState::Failed;
  // The mark is cleared below, so a drag is settled once, and a recognizer that was never allowed
  // to begin is ignored.
  if (!over || !recognizer.trackingPan) return;
  recognizer.trackingPan = false;
  recognizer.startPoint = {};
  const float velocityX = recognizer.velocityInView(containerView_.get()).x;
  auto* view = panningView();
  const float tx = view ? view->transform().tx : 0;
  // A fast flick wins over position: at -400 the panel closes and at 400 it opens, wherever it is.
  // At a slow 100 the position decides, so half the width closes and 0.7 of it opens.
  if (velocityX < -kFlickVelocity || (velocityX < kFlickVelocity && tx < kOpenThreshold)) {
    // Forced as well, because a panel dragged fully back already counts as hidden, and an unforced
    // call would return before unloading it.
    setPanelHidden(true, true, true);
  } else {
    // Forced: a panel dragged partly open already counts as shown and would stay where it is.
    setPanelHidden(false, true, true);
  }
}

void VELPanelViewController::handleOverlayTap() {
  setPanelHidden(true, true);
}

// Status bar

platform::StatusBarStyle VELPanelViewController::preferredStatusBarStyle() const {
  return appearance_ == 0 ? platform::StatusBarStyle::LightContent
                          : platform::StatusBarStyle::Default;
}

void VELPanelViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  // Where controllers don't choose the status bar themselves, the style is set on the application
  // directly.
  if (appearance_ == 0 && !controllersChooseStatusBar()) {
    platform::Application::shared()->setStatusBarStyle(preferredStatusBarStyle());
  }
}

void VELPanelViewController::replaceStatusBarWithSnapshotIfNecessary() {
  const auto application = platform::Application::shared();
  // A drag's start and the openPanel that follows both call this, and the visible flag turns the
  // second call into a no-op. A bar that is already hidden is left alone, so closing won't bring
  // it back.
  if (statusBarSnapshotVisible_ || !controllersChooseStatusBar() ||
      application->isStatusBarHidden() || !mainViewController_) {
    return;
  }
  const auto& mainView = mainViewController_->view();
  statusBarSnapshot_ = platform::View::make();
  statusBarSnapshot_->setClipsToBounds(true);
  // The strip takes its height from the status bar, so it is measured before the bar is hidden
  // below.
  statusBarSnapshot_->setFrame(
      {0, 0, mainView->bounds().size.width, application->statusBarFrame().size.height});
  mainView->addSubview(statusBarSnapshot_);
  application->setStatusBarHidden(true, false);
  statusBarHidden_ = true;
  setNeedsStatusBarAppearanceUpdate();
  statusBarSnapshotVisible_ = true;
}

void VELPanelViewController::removeStatusBarSnapshotIfNecessary() {
  // Only a bar hidden by replaceStatusBarWithSnapshotIfNecessary is shown again.
  if (!statusBarSnapshotVisible_) return;
  if (statusBarSnapshot_) statusBarSnapshot_->removeFromSuperview();
  statusBarSnapshot_.reset();
  platform::Application::shared()->setStatusBarHidden(false, false);
  statusBarHidden_ = false;
  statusBarSnapshotVisible_ = false;
  setNeedsStatusBarAppearanceUpdate();
}

// Other

bool VELPanelViewController::shouldAutorotate() const {
  // The main controller decides about rotation, here and for the orientations below; the base
  // class answers when there is none.
  return mainViewController_ ? mainViewController_->shouldAutorotate()
                             : platform::ViewController::shouldAutorotate();
}

std::uint32_t VELPanelViewController::supportedInterfaceOrientations() const {
  return mainViewController_ ? mainViewController_->supportedInterfaceOrientations()
                             : platform::ViewController::supportedInterfaceOrientations();
}

void VELPanelViewController::willRotateToInterfaceOrientation(
    platform::InterfaceOrientation orientation, double duration) {
  platform::ViewController::willRotateToInterfaceOrientation(orientation, duration);
  // Closes at once with an empty callback, so panelClosed doesn't run from here and the panel and
  // overlay remain loaded.
  if (appearance_ == 1) openPanel(false, false, {});
}

bool VELPanelViewController::accessibilityPerformEscape() {
  setPanelHidden(!isPanelHidden(), true);
  return true;
}

std::shared_ptr<VELPanelViewController> vel_panelViewController(
    const platform::ViewController& controller) {
  // The search starts at the parent, so a panel controller passed in doesn't find itself. The
  // nearest enclosing one is returned, or null when no ancestor is a panel controller.
  for (auto parent = controller.parentViewController(); parent;
       parent = parent->parentViewController()) {
    if (auto panel = std::dynamic_pointer_cast<VELPanelViewController>(parent)) return panel;
  }
  return nullptr;
}
