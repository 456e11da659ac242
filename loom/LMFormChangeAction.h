#pragma once

#include <memory>

#include "loom/LMSelector.h"
#include "platform/ui/Control.h"
#include "platform/ui/Responder.h"

// Who hears of a form control's change: a selector sent to a target with the control.
struct LMFormChangeAction {
  using Selector = LMSelector<platform::Control&>;

  std::weak_ptr<platform::Responder> target;
  Selector selector;

  // Sends the selector when both are set and the target answers it.
  void send(platform::Control& control) const {
    const auto receiver = target.lock();
    if (selector && receiver && selector.isAnsweredBy(*receiver)) selector.send(*receiver, control);
  }
};
