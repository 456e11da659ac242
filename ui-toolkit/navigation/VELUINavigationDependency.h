#pragma once

#include <memory>
#include <optional>

#include "platform/ui/View.h"

class VELUINavigationController;

// Optional operations of a screen that owns a scroll view: it drives the header's bottom shadow
// and holds its container and header. Each answers whether it is implemented.
class VELUINavigationDependency {
 public:
  virtual ~VELUINavigationDependency() = default;

  virtual bool setBottomShadowHidden(bool /*hidden*/, bool /*animated*/) { return false; }
  virtual bool setBottomShadowOffset(float /*offset*/) { return false; }
  virtual std::optional<std::shared_ptr<VELUINavigationController>> vel_navigationController()
      const {
    return {};
  }
  virtual bool vel_setNavigationController(
      const std::shared_ptr<VELUINavigationController>& /*controller*/) {
    return false;
  }
  virtual std::optional<std::shared_ptr<platform::View>> headerView() const { return {}; }
  virtual bool setHeaderView(std::shared_ptr<platform::View> /*view*/) { return false; }
};
