#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace platform {

enum ControlEvents : std::uint32_t {
  ControlEventTouchDown = 1 << 0,
  ControlEventTouchDownRepeat = 1 << 1,
  ControlEventTouchDragInside = 1 << 2,
  ControlEventTouchDragOutside = 1 << 3,
  ControlEventTouchDragEnter = 1 << 4,
  ControlEventTouchDragExit = 1 << 5,
  ControlEventTouchUpInside = 1 << 6,
  ControlEventTouchUpOutside = 1 << 7,
  ControlEventTouchCancel = 1 << 8,
  ControlEventValueChanged = 1 << 12,
  ControlEventEditingDidBegin = 1 << 16,
  ControlEventEditingChanged = 1 << 17,
  ControlEventEditingDidEnd = 1 << 18,
  ControlEventEditingDidEndOnExit = 1 << 19,
  ControlEventAllTouchEvents = 0x00000FFF,
  ControlEventAllEditingEvents = 0x000F0000,
  ControlEventAllEvents = 0xFFFFFFFF,
};

enum ControlState : std::uint32_t {
  ControlStateNormal = 0,
  ControlStateHighlighted = 1 << 0,
  ControlStateDisabled = 1 << 1,
  ControlStateSelected = 1 << 2,
};

enum class ControlContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ControlContentVerticalAlignment { Center, Top, Bottom, Fill };

class ControlClass : public ViewClass {
 public:
  static const ControlClass& shared();
  std::string_view name() const override { return "Control"; }
  const ViewClass* superclass() const override { return &ViewClass::shared(); }
};

// A view that turns touches into control events and sends each to the targets registered for
// it: a responder and a named action (a null target means the first responder at the time),
// or a handler.
class Control : public View {
 public:
  using Handler = std::function<void(Control& sender)>;

  // How far outside its bounds a tracked touch still counts as inside.
  static constexpr float kTrackingSlack = 70;

  const ViewClass& metadata() const override { return ControlClass::shared(); }

  void addTarget(const std::shared_ptr<Responder>& target, std::string action,
                 std::uint32_t events);
  // Removes the matching registrations for these events; a null target matches every target.
  void removeTarget(const Responder* target, std::string_view action, std::uint32_t events);
  void addHandler(Handler handler, std::uint32_t events);
  std::uint32_t allControlEvents() const;
  void sendActionsForControlEvents(std::uint32_t events);

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted);
  std::uint32_t state() const;

  bool isTracking() const { return tracking_; }
  bool isTouchInside() const { return touchInside_; }

  ControlContentHorizontalAlignment contentHorizontalAlignment() const { return horizontal_; }
  void setContentHorizontalAlignment(ControlContentHorizontalAlignment alignment);
  ControlContentVerticalAlignment contentVerticalAlignment() const { return vertical_; }
  void setContentVerticalAlignment(ControlContentVerticalAlignment alignment);

  // Tracking hooks; returning false from begin/continue stops tracking the touch.
  virtual bool beginTrackingWithTouch(const Touch& /*touch*/, const Event& /*event*/) {
    return true;
  }
  virtual bool continueTrackingWithTouch(const Touch& /*touch*/, const Event& /*event*/) {
    return true;
  }
  virtual void endTrackingWithTouch(const Touch* /*touch*/, const Event* /*event*/) {}
  virtual void cancelTrackingWithEvent(const Event* /*event*/) {}

  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;

 protected:
  // Called when enabled, selected or highlighted changed.
  virtual void stateDidChange() {}

 private:
  struct Registration {
    std::weak_ptr<Responder> target;
    bool toFirstResponder = false;
    std::string action;
    Handler handler;
    std::uint32_t events = 0;
  };

  bool isInsideForTracking(const Touch& touch) const;
  void stopTracking();

  std::vector<Registration> registrations_;
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool tracking_ = false;
  bool touchInside_ = false;
  ControlContentHorizontalAlignment horizontal_ = ControlContentHorizontalAlignment::Center;
  ControlContentVerticalAlignment vertical_ = ControlContentVerticalAlignment::Center;
};

}  // namespace platform
