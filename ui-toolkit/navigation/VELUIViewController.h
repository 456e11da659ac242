#pragma once

#include <memory>
#include <optional>

#include "platform/gfx/EdgeInsets.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "ui-toolkit/navigation/VELUINavigationStateTransitionFactory.h"
#include "ui-toolkit/navigation/VELUINavigationTransitionType.h"

// What a screen on the toolkit's navigation controller may tell it. Every operation is optional:
// an empty answer (or false from a notice) means "not implemented", and the controller's wrapper
// then gives its default.
class VELUIViewController {
 public:
  using Rect = platform::Rect;
  using ViewPointer = std::shared_ptr<platform::View>;

  virtual ~VELUIViewController() = default;

  virtual std::optional<bool> hasView() const { return {}; }
  virtual std::optional<bool> hidesHeaderView() const { return {}; }
  virtual std::optional<platform::EdgeInsets> headerViewInsets() const { return {}; }
  virtual std::optional<VELUINavigationHeaderViewType> headerViewType() const { return {}; }
  virtual std::optional<bool> hasFooterView() const { return {}; }
  virtual std::optional<bool> shouldCrossFadeHeaderDuringOrientationChange() const { return {}; }
  virtual std::optional<bool> shouldCrossFadeFooterDuringOrientationChange() const { return {}; }
  virtual std::optional<bool> isTransientController() const { return {}; }
  virtual std::optional<platform::StatusBarStyle> statusBarStyle() const { return {}; }
  virtual std::optional<bool> headerViewShowsHorizontalMargins() const { return {}; }
  virtual std::optional<VELUINavigationTransitionType> transitionTypeForView() const { return {}; }
  virtual std::optional<VELUINavigationTransitionType> transitionTypeForHeader() const {
    return {};
  }
  virtual std::optional<VELUINavigationTransitionType> transitionTypeFromHeader(
      const ViewPointer& /*from*/, const ViewPointer& /*to*/) const {
    return {};
  }
  virtual std::optional<VELUINavigationTransitionType> transitionTypeForFooter() const {
    return {};
  }
  virtual std::optional<VELUINavigationStateTransitionFactory> transitionClass() const {
    return {};
  }
  virtual std::optional<double> transitionDuration() const { return {}; }
  virtual std::optional<double> headerAnimationDuration() const { return {}; }

  // A screen with its own header or footer answers the view (none until loaded) and loads it
  // here.
  virtual std::optional<ViewPointer> headerView() const { return {}; }
  virtual bool setHeaderView(ViewPointer /*view*/) { return false; }
  virtual bool loadHeaderViewWithBounds(const Rect& /*bounds*/) { return false; }
  virtual std::optional<ViewPointer> footerView() const { return {}; }
  virtual bool setFooterView(ViewPointer /*view*/) { return false; }
  virtual bool loadFooterViewWithBounds(const Rect& /*bounds*/) { return false; }

  // The part of the main view that header, footer and status bar leave visible.
  virtual bool viewportWillChange(bool /*animated*/, const Rect& /*from*/, const Rect& /*to*/) {
    return false;
  }
  virtual bool animateViewport(const Rect& /*from*/, const Rect& /*to*/) { return false; }
  virtual bool viewportDidChange(bool /*animated*/, const Rect& /*from*/, const Rect& /*to*/) {
    return false;
  }

  virtual bool controllerWillPush(bool /*animated*/) { return false; }
  virtual bool controllerDidPush(bool /*animated*/) { return false; }
  virtual bool controllerWillPop(bool /*animated*/) { return false; }
  virtual bool controllerDidPop(bool /*animated*/) { return false; }

  virtual bool headerViewWillAppear(bool /*animated*/) { return false; }
  virtual bool headerViewDidAppear(bool /*animated*/) { return false; }
  virtual bool headerViewWillDisappear(bool /*animated*/) { return false; }
  virtual bool headerViewDidDisappear(bool /*animated*/) { return false; }
  virtual bool footerViewWillAppear(bool /*animated*/) { return false; }
  virtual bool footerViewDidAppear(bool /*animated*/) { return false; }
  virtual bool footerViewWillDisappear(bool /*animated*/) { return false; }
  virtual bool footerViewDidDisappear(bool /*animated*/) { return false; }

  virtual std::optional<bool> shouldAutomaticallyUpdateHeaderView() const { return {}; }
  virtual std::optional<bool> extendsToTopEdge() const { return {}; }
};
