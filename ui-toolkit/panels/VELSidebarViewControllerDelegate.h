#pragma once

#include <memory>

class VELSidebarCellObject;
class VELSidebarViewController;

// Told of the sidebar's selections and of its settings button.
class VELSidebarViewControllerDelegate {
 public:
  virtual ~VELSidebarViewControllerDelegate() = default;
  // Whether didSelectCellObject is implemented; only then does a tap change the selection.
  virtual bool implementsDidSelectCellObject() const { return false; }
  virtual void didSelectCellObject(VELSidebarViewController& /*sidebar*/,
                                   const std::shared_ptr<VELSidebarCellObject>& /*object*/) {}
  // Answers whether it was handled.
  virtual bool didTapSettingsInSidebarViewController(VELSidebarViewController& /*sidebar*/) {
    return false;
  }
};
