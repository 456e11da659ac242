/*
 * Builds bar button items from a title, image, system kind or custom view, and sends a tap's
 * action to a weakly held target.
 */
#include "platform/ui/BarButtonItem.h"

#include "platform/ui/View.h"

namespace platform {

BarButtonItem::BarButtonItem(std::string title, BarButtonItemStyle style)
    : title(std::move(title)), style(style) {}

BarButtonItem::BarButtonItem(std::shared_ptr<const Image> image, BarButtonItemStyle style)
    : image(std::move(image)), style(style) {}

BarButtonItem::BarButtonItem(BarButtonSystemItem systemItem) : systemItem_(systemItem) {}

BarButtonItem::BarButtonItem(std::shared_ptr<View> customView)
    : customView(std::move(customView)) {}

void BarButtonItem::setTarget(const std::shared_ptr<Responder>& target, std::string action) {
  target_ = target;
  // Remembered apart from target_, because a weak pointer cannot tell "none given" from "since
  // destroyed". In the second case sendAction answers false.
  toFirstResponder_ = !target;
  action_ = std::move(action);
}

bool BarButtonItem::sendAction(Responder* sender) const {
  if (!enabled.get() || action_.empty()) return false;
  if (toFirstResponder_) return Responder::sendAction(action_, nullptr, sender);
  const auto target = target_.lock();
  return target && Responder::sendAction(action_, target, sender);
}

}  // namespace platform
