#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Rect.h"
#include "platform/ui/Application.h"
#include "platform/ui/PlatformProfile.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "ui-toolkit/navigation/VELUINavigationStateDelegate.h"
#include "ui-toolkit/navigation/VELUINavigationStateTransitionFactory.h"
#include "ui-toolkit/navigation/VELUINavigationTransitionType.h"
#include "ui-toolkit/navigation/VELUIOverlay.h"
#include "ui-toolkit/navigation/VELUIViewControllerWrapper.h"

// Whether a controller's view runs up under the top edge (behind header and status bar).
bool vel_extendsToTopEdge(const platform::ViewController& controller);

// A snapshot of what the navigation controller shows for one screen: which screens supply the
// main view, the header and the footer, whether header and footer are hidden, the overlays
// above, the orientation. It is also the geometry authority of the container: every frame is
// computed in the container's bounds (a zero rectangle once the container is gone).
class VELUINavigationState : public VELUINavigationStateDelegate,
                             public std::enable_shared_from_this<VELUINavigationState> {
 protected:
  struct PassKey {};

 public:
  static std::shared_ptr<VELUINavigationState> create(
      const std::shared_ptr<platform::View>& containerView);
  VELUINavigationState(PassKey, const std::shared_ptr<platform::View>& containerView);

  // A new state with the same container and the same view, header and footer wrappers; no
  // initiating wrapper, no overlays, flags and orientation as at creation.
  virtual std::shared_ptr<VELUINavigationState> copy() const;
  std::string description() const;

  // Answers for the transition and the navigation controller.
  VELUINavigationTransitionType transitionTypeForView() const;
  VELUINavigationTransitionType transitionTypeForHeader() const;
  VELUINavigationTransitionType transitionTypeForFooter() const;
  // None: the default transition.
  VELUINavigationStateTransitionFactory transitionClass() const;
  platform::StatusBarStyle statusBarStyle() const;
  bool shouldCrossFadeHeaderDuringOrientationChange() const;
  bool shouldCrossFadeFooterDuringOrientationChange() const;
  ViewPointer rotatingHeaderView();
  ViewPointer rotatingFooterView();
  void adjustFooterFrameForOrientation() {}

  // Views.
  ViewPointer view() const override;
  ViewPointer headerView() override;
  ViewPointer footerView() override;
  void loadViews();
  Rect containerBounds() const override;
  std::shared_ptr<platform::View> containerView() const { return containerView_.lock(); }

  // Overlays.
  void addOverlayView(const ViewPointer& view, VELUIOverlayLayoutBlock layoutBlock);
  void removeOverlayView(const ViewPointer& view);
  std::vector<ViewPointer> overlayViews() const;
  const std::vector<VELUIOverlay>& overlays() const { return overlays_; }
  void updateOverlayViewFrames();
  void updateOverlayViewFramesWithViewFrame(const Rect& viewFrame);
  void preserveOverlayViewsFromPreviousState(const std::shared_ptr<VELUINavigationState>& previous);

  // Header and footer visibility.
  bool isHeaderViewHidden() const { return headerViewHidden_; }
  bool isFooterViewHidden() const { return footerViewHidden_; }
  void hintHeaderViewHidden(bool hidden) override { headerViewHidden_ = hidden; }
  void setHeaderViewHidden(bool hidden, bool animated,
                           std::function<void(bool finished)> completion = {});
  void setHeaderViewHidden(bool hidden, bool animated, double duration,
                           std::function<void(bool finished)> completion) override;
  void setFooterViewHidden(bool hidden, bool animated);

  // Geometry.
  Rect frameForView() override;
  Rect frameForViewWithStatusBarHeight(float height);
  Rect frameForHeaderView() override;
  Rect frameForHeaderViewWithStatusBarHeight(float height);
  Rect frameForFooterView() override;
  Rect frameForOffscreenView() override;
  Rect frameForOffscreenHeaderView() override;
  Rect frameForOffscreenFooterView() override;
  Rect viewport() override;
  Rect maxViewport() override;

  // Viewport notices, passed to the view wrapper's screen.
  void viewportWillChange(bool animated, const Rect& from, const Rect& to);
  void animateViewport(const Rect& from, const Rect& to);
  void viewportDidChange(bool animated, const Rect& from, const Rect& to);
  void viewportWillChange(bool animated, const Rect& to) {
    viewportWillChange(animated, viewport(), to);
  }
  void animateViewport(const Rect& to) { animateViewport(viewport(), to); }
  void viewportDidChange(bool animated, const Rect& to) {
    viewportDidChange(animated, viewport(), to);
  }

  // Status bar and rotation.
  void statusBarStyleDidChange() override;
  void statusBarFrameWillChangeToHeight(float height);
  void willRotateToInterfaceOrientation(platform::InterfaceOrientation orientation,
                                        double duration);
  void willAnimateRotationToInterfaceOrientation(platform::InterfaceOrientation orientation,
                                                 double duration);
  void didRotateFromInterfaceOrientation(platform::InterfaceOrientation orientation);
  platform::InterfaceOrientation interfaceOrientation() const { return interfaceOrientation_; }
  void setInterfaceOrientation(platform::InterfaceOrientation orientation) {
    interfaceOrientation_ = orientation;
  }

  // Wrappers.
  const WrapperPointer& initiatingControllerWrapper() const override { return initiating_; }
  void setInitiatingControllerWrapper(WrapperPointer wrapper) override {
    initiating_ = std::move(wrapper);
  }
  const WrapperPointer& viewControllerWrapper() const override { return viewWrapper_; }
  void setViewControllerWrapper(WrapperPointer wrapper) override {
    viewWrapper_ = std::move(wrapper);
  }
  const WrapperPointer& headerControllerWrapper() const override { return headerWrapper_; }
  void setHeaderControllerWrapper(WrapperPointer wrapper) override {
    headerWrapper_ = std::move(wrapper);
  }
  const WrapperPointer& footerControllerWrapper() const override { return footerWrapper_; }
  void setFooterControllerWrapper(WrapperPointer wrapper) override {
    footerWrapper_ = std::move(wrapper);
  }

  // The controllers of the wrappers (none without a wrapper).
  std::shared_ptr<platform::ViewController> initiatingController() const;
  std::shared_ptr<platform::ViewController> viewController() const;

 protected:
  // For copies made by subclasses: the container and the three supplying wrappers.
  void copyContentsInto(VELUINavigationState& state) const;

 private:
  float statusBarHeightFromHeight(float height) const;
  bool statusBarIsOpaque() const { return false; }
  bool viewExtendsToTopEdge() const;
  Rect boundsViewport(bool useInitialFooterHeight);
  template <class Forward>
  void forwardRotation(const Forward& forward);

  std::weak_ptr<platform::View> containerView_;
  std::vector<VELUIOverlay> overlays_;
  bool headerViewHidden_ = false;
  bool footerViewHidden_ = false;
  WrapperPointer initiating_;
  WrapperPointer viewWrapper_;
  WrapperPointer headerWrapper_;
  WrapperPointer footerWrapper_;
  platform::InterfaceOrientation interfaceOrientation_ = platform::InterfaceOrientation::Unknown;
};
