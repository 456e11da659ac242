#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/ui/View.h"

// Optional operations of a header view that animates itself into the next screen's header.
class VELUINavigationHeaderViewTransition {
 public:
  using ViewPointer = std::shared_ptr<platform::View>;

  virtual ~VELUINavigationHeaderViewTransition() = default;

  // Empty when not implemented.
  virtual std::optional<ViewPointer> containerViewForTransitionToHeaderView(
      const ViewPointer& /*headerView*/) {
    return {};
  }
  virtual bool willTransitionToHeaderView(const ViewPointer& /*headerView*/, bool /*isPush*/,
                                          double /*duration*/) {
    return false;
  }
  virtual std::optional<std::uint32_t> animationOptionsForTransitionToHeaderView(
      const ViewPointer& /*headerView*/, bool /*isPush*/) {
    return {};
  }
  virtual bool animateTransitionToHeaderView(const ViewPointer& /*headerView*/, bool /*isPush*/) {
    return false;
  }
  virtual bool didTransitionToHeaderView(const ViewPointer& /*headerView*/, bool /*isPush*/) {
    return false;
  }
};
