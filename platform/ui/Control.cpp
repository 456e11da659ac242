/*
 * Turns a touch's began, moved, ended and cancelled calls into control events and passes them to
 * the registrations whose event mask matches. The touch methods keep tracking_, touchInside_ and
 * highlighted_ in step, and subclasses join in through the tracking hooks. Changes of enabled,
 * selected or highlighted end in stateDidChange, which is called only when the value really
 * changed.
 */
#include "platform/ui/Control.h"

#include <algorithm>

namespace platform {

const ControlClass& ControlClass::shared() {
  static const ControlClass metadata;
  return metadata;
}

void Control::addTarget(const std::shared_ptr<Responder>& target, std::string action,
                        std::uint32_t events) {
  for (auto& registration : registrations_) {
    // The same target and action share one registration whose masks are merged, so an event in
    // both masks is sent once. The toFirstResponder test keeps a registration whose target has
    // died, and so locks to null, from matching a null target.
    if (registration.action == action && !registration.handler &&
        registration.toFirstResponder == !target && registration.target.lock() == target) {
      registration.events |= events;
      return;
    }
  }
  registrations_.push_back({target, !target, std::move(action), {}, events});
}

// An empty action matches all actions. Handlers are passed over, as they have neither target nor
// action to match.
void Control::removeTarget(const Responder* target, std::string_view action, std::uint32_t events) {
  for (auto& registration : registrations_) {
    if (registration.handler) continue;
    if (target && registration.target.lock().get() != target) continue;
    if (!action.empty() && registration.action != action) continue;
    // Only the given bits go: a mask of 0x41 with 0x40 removed keeps 0x01, and the registration is
    // erased once its mask is 0.
    registration.events &= ~events;
  }
  std::erase_if(registrations_, [](const auto& each) { return each.events == 0; });
}

void Control::addHandler(Handler handler, std::uint32_t events) {
  registrations_.push_back({{}, false, {}, std::move(handler), events});
}

std::uint32_t Control::allControlEvents() const {
  std::uint32_t events = 0;
  for (const auto& registration : registrations_) events |= registration.events;
  return events;
}

void Control::sendActionsForControlEvents(std::uint32_t events) {
  // A copy: an action may change the registrations or drop the control.
  const auto registrations = registrations_;
  const auto keepAlive = shared_from_this();
  for (const auto& registration : registrations) {
    // A registration is called once per send, even when several of its bits match.
    if ((registration.events & events) == 0) continue;
    if (registration.handler) {
      registration.handler(*this);
    } else if (registration.toFirstResponder) {
      Responder::sendAction(registration.action, nullptr, this);
    } else if (auto target = registration.target.lock()) {
      Responder::sendAction(registration.action, target, this);
    }
  }
}

void Control::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // enabled_ is already false here, so when this drops the highlight, stateDidChange runs with the
  // disabled state and then once more below.
  if (!enabled) stopTracking();
  stateDidChange();
}

void Control::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  stateDidChange();
}

std::uint32_t Control::state() const {
  std::uint32_t state = ControlStateNormal;
  if (highlighted_) state |= ControlStateHighlighted;
  if (!enabled_) state |= ControlStateDisabled;
  if (selected_) state |= ControlStateSelected;
  return state;
}

void Control::setContentHorizontalAlignment(ControlContentHorizontalAlignment alignment) {
  horizontal_ = alignment;
  setNeedsLayout();
}

void Control::setContentVerticalAlignment(ControlContentVerticalAlignment alignment) {
  vertical_ = alignment;
  setNeedsLayout();
}

// Bounds of 100 by 40 at the origin accept x from -70 up to but not including 170, and y from -70
// up to 110.
bool Control::isInsideForTracking(const Touch& touch) const {
  const Point p = touch.locationInView(this);
  const Rect area = bounds().insetBy(-kTrackingSlack, -kTrackingSlack);
  return p.x >= area.minX() && p.x < area.maxX() && p.y >= area.minY() && p.y < area.maxY();
}

void Control::stopTracking() {
  tracking_ = false;
  touchInside_ = false;
  setHighlighted(false);
}

void Control::touchesBegan(const TouchSet& touches, const Event& event) {
  // While one touch is tracked, further ones are ignored. The touch set must not be empty, as its
  // first touch is read unchecked.
  if (!enabled_ || tracking_) return;
  const auto& touch = *touches.front();
  touchInside_ = true;
  tracking_ = beginTrackingWithTouch(touch, event);
  setHighlighted(true);
  // A second tap sends the repeat event first and then the plain touch-down as well.
  if (touch.tapCount() > 1) sendActionsForControlEvents(ControlEventTouchDownRepeat);
  sendActionsForControlEvents(ControlEventTouchDown);
}

void Control::touchesMoved(const TouchSet& touches, const Event& event) {
  if (!enabled_) return;
  const auto& touch = *touches.front();
  const bool wasInside = touchInside_;
  touchInside_ = isInsideForTracking(touch);
  setHighlighted(touchInside_);
  // Once a hook has returned false it is not asked again for this touch, but the highlight and the
  // drag events go on.
  if (tracking_) tracking_ = continueTrackingWithTouch(touch, event);
  // Crossing the edge sends two events: leaving gives DragExit and then DragOutside.
  if (wasInside != touchInside_) {
    sendActionsForControlEvents(touchInside_ ? ControlEventTouchDragEnter
                                             : ControlEventTouchDragExit);
  }
  sendActionsForControlEvents(touchInside_ ? ControlEventTouchDragInside
                                           : ControlEventTouchDragOutside);
}

void Control::touchesEnded(const TouchSet& touches, const Event& event) {
  if (!enabled_) return;
  const auto& touch = *touches.front();
  touchInside_ = isInsideForTracking(touch);
  if (tracking_) endTrackingWithTouch(&touch, &event);
  // Saved because stopTracking clears touchInside_. Tracking and highlight are reset before the
  // event goes out, so actions see the control at rest.
  const bool inside = touchInside_;
  stopTracking();
  sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Control::touchesCancelled(const TouchSet& /*touches*/, const Event& event) {
  if (!enabled_) return;
  if (tracking_) cancelTrackingWithEvent(&event);
  stopTracking();
  sendActionsForControlEvents(ControlEventTouchCancel);
}

}  // namespace platform
