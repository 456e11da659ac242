#pragma once

#include <memory>
#include <string_view>

#include "platform/ui/Touch.h"

namespace platform {

// An object in the chain that touches and actions travel along. The optional action methods
// answer "not handled" by default, and touches go on to the next responder.
class Responder {
 public:
  virtual ~Responder() = default;

  virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

  virtual bool canBecomeFirstResponder() const { return false; }
  virtual bool canResignFirstResponder() const { return true; }
  virtual bool becomeFirstResponder() { return false; }
  virtual bool resignFirstResponder() { return true; }
  virtual bool isFirstResponder() const { return false; }

  virtual void touchesBegan(const TouchSet& touches, const Event& event);
  virtual void touchesMoved(const TouchSet& touches, const Event& event);
  virtual void touchesEnded(const TouchSet& touches, const Event& event);
  virtual void touchesCancelled(const TouchSet& touches, const Event& event);

  // Named actions: a responder that performs one answers true from canPerformAction and
  // handles it in performAction.
  virtual bool canPerformAction(std::string_view /*action*/, const Responder* /*sender*/) const {
    return false;
  }
  virtual void performAction(std::string_view /*action*/, Responder* /*sender*/) {}

  // The first responder from this one along the chain that can perform the action.
  std::shared_ptr<Responder> targetForAction(std::string_view action, const Responder* sender);

  // Sends the action to the target, or with a null target along the chain from the key
  // window's first responder; false when nothing took it.
  static bool sendAction(std::string_view action, const std::shared_ptr<Responder>& target,
                         Responder* sender);

 protected:
  // The strong pointer to this responder, for the chain walk.
  virtual std::shared_ptr<Responder> responderPointer() = 0;
};

}  // namespace platform
