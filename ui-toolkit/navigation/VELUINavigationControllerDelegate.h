/*
 * Gives an observer of the navigation controller a set of virtual hooks whose default bodies do
 * nothing and return false, so an implementer overrides just the ones it needs.
 * VELUINavigationDefaultStateTransition calls the did-push, did-pop and did-show hooks as it
 * completes and ignores the returned bool.
 */
#pragma once

#include <memory>

#include "platform/ui/ViewController.h"

class VELUINavigationController;

// Told of the navigation controller's pushes, pops and shows. Every notice is optional and
// answers whether it was handled.
class VELUINavigationControllerDelegate {
 public:
  using Controller = std::shared_ptr<platform::ViewController>;

  // Virtual so that an implementer can be destroyed through a pointer to this base.
  virtual ~VELUINavigationControllerDelegate() = default;

  virtual bool prepareViewController(VELUINavigationController& /*navigationController*/,
                                     const Controller& /*controller*/, bool /*animated*/) {
    return false;
  }
  virtual bool willPushViewController(VELUINavigationController&, const Controller&, bool) {
    return false;
  }
  virtual bool didPushViewController(VELUINavigationController&, const Controller&, bool) {
    return false;
  }
  virtual bool willPopViewController(VELUINavigationController&, const Controller&, bool) {
    return false;
  }
  virtual bool didPopViewController(VELUINavigationController&, const Controller&, bool) {
    return false;
  }
  virtual bool willShowViewController(VELUINavigationController&, const Controller&, bool) {
    return false;
  }
  virtual bool didShowViewController(VELUINavigationController&, const Controller&, bool) {
    return false;
  }
  // Unlike the other notices this one carries no controller.
  virtual bool didPopToRootViewController(VELUINavigationController&, bool /*animated*/) {
    return false;
  }
};
