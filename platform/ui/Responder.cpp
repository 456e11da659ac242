/*
 * Passes touches and named actions along the chain of responders. A touch method that is not
 * overridden hands its touches to the next responder, until one handles them or the chain ends.
 * For an action the chain is searched first for a responder that can perform it, and only that one
 * is called.
 */
#include "platform/ui/Responder.h"

#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace platform {

void Responder::touchesBegan(const TouchSet& touches, const Event& event) {
  if (auto next = nextResponder()) next->touchesBegan(touches, event);
}

void Responder::touchesMoved(const TouchSet& touches, const Event& event) {
  if (auto next = nextResponder()) next->touchesMoved(touches, event);
}

void Responder::touchesEnded(const TouchSet& touches, const Event& event) {
  if (auto next = nextResponder()) next->touchesEnded(touches, event);
}

void Responder::touchesCancelled(const TouchSet& touches, const Event& event) {
  if (auto next = nextResponder()) next->touchesCancelled(touches, event);
}

std::shared_ptr<Responder> Responder::targetForAction(std::string_view action,
                                                      const Responder* sender) {
  // Starts with this responder itself, so it comes before those further along.
  for (auto responder = responderPointer(); responder; responder = responder->nextResponder()) {
    if (responder->canPerformAction(action, sender)) return responder;
  }
  return nullptr;
}

bool Responder::sendAction(std::string_view action, const std::shared_ptr<Responder>& target,
                           Responder* sender) {
  std::shared_ptr<Responder> receiver;
  if (target) {
    // The target is where the search starts, not necessarily the receiver: one further along its
    // chain may take the action.
    receiver = target->targetForAction(action, sender);
  } else if (auto window = Window::keyWindow()) {
    auto first = window->firstResponder();
    // Without a first responder the search starts at the key window itself.
    receiver = (first ? std::static_pointer_cast<Responder>(first)
                      : std::static_pointer_cast<Responder>(window))
                   ->targetForAction(action, sender);
  }
  if (!receiver) return false;
  receiver->performAction(action, sender);
  return true;
}

}  // namespace platform
