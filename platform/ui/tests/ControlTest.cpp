/*
 * Drives a control with synthetic touches and compares the events it sends with expected logs. A
 * ControlScene gives the control one handler for each named event, and those handlers append to a
 * single log, so the order of events is checked along with their presence. Touches enter through
 * the window rather than the control. The last test sends events directly instead, to check how
 * they are routed to targets and to the first responder.
 */
#include "platform/ui/Control.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

// Doubles as the list of events a ControlScene listens to. An event missing here gets no handler
// and would pass unnoticed in the log.
const std::map<std::uint32_t, std::string> kEventNames = {
    {ControlEventTouchDown, "down"},
    {ControlEventTouchDownRepeat, "down-repeat"},
    {ControlEventTouchDragInside, "drag-inside"},
    {ControlEventTouchDragOutside, "drag-outside"},
    {ControlEventTouchDragEnter, "enter"},
    {ControlEventTouchDragExit, "exit"},
    {ControlEventTouchUpInside, "up-inside"},
    {ControlEventTouchUpOutside, "up-outside"},
    {ControlEventTouchCancel, "cancel"},
};

// Takes the single action "pressed" and keeps what arrived and from whom. It agrees to become
// first responder, so it can stand as an explicit target or as the receiver of untargeted actions.
class PressedReceiver : public View {
 public:
  bool canPerformAction(std::string_view action, const Responder*) const override {
    return action == "pressed";
  }
  void performAction(std::string_view action, Responder* sender) override {
    received.emplace_back(action);
    senders.push_back(sender);
  }
  bool canBecomeFirstResponder() const override { return true; }
  std::vector<std::string> received;
  std::vector<Responder*> senders;
};

struct ControlScene {
  ControlScene() {
    window->makeKeyAndVisible();
    window->addSubview(control);
    for (const auto& [event, name] : kEventNames) {
      // The handler keeps its own copy of the name. The "+" is the highlight at the moment the
      // event is sent: "exit" without it shows that the highlight is gone before the handler runs,
      // and "enter+" that it is back.
      control->addHandler(
          [this, name = name](Control& c) { log.push_back(name + (c.isHighlighted() ? "+" : "")); },
          event);
    }
  }
  void touch(TouchPhase phase, Point p) { window->sendTouch(1, phase, p); }

  // Declared first, so the manual clock is in place before the window is made and is destroyed
  // after it.
  ScopedManualClock clock;
  std::shared_ptr<Window> window = Window::make();
  // Control at (100,100) 50×50: inside tracking up to 70 points beyond its edges.
  std::shared_ptr<Control> control = View::make<Control>({100, 100, 50, 50});
  std::vector<std::string> log;
};

struct DragCase {
  const char* name;
  std::vector<Point> moves;
  Point up;
  std::vector<std::string> expected;
};

TEST(ControlTest, DragSequencesSendTheirEvents) {
  // The control spans x from 100 to 150, so with 70 points of slack x = 200 still counts as inside
  // and x = 300 does not. The move that crosses the limit sends two events, "exit" and then
  // "drag-outside".
  const std::vector<DragCase> cases = {
      {"tap", {}, {110, 110}, {"down+", "up-inside"}},
      {"drag within the slack", {{200, 110}}, {200, 110}, {"down+", "drag-inside+", "up-inside"}},
      {"drag out and lift",
       {{200, 110}, {300, 110}},
       {300, 110},
       {"down+", "drag-inside+", "exit", "drag-outside", "up-outside"}},
      {"drag out and back",
       {{300, 110}, {120, 120}},
       {120, 120},
       {"down+", "exit", "drag-outside", "enter+", "drag-inside+", "up-inside"}},
  };
  for (const auto& test : cases) {
    ControlScene scene;
    scene.touch(TouchPhase::Began, {110, 110});
    EXPECT_TRUE(scene.control->isTracking()) << test.name;
    for (const auto& p : test.moves) scene.touch(TouchPhase::Moved, p);
    scene.touch(TouchPhase::Ended, test.up);
    EXPECT_EQ(scene.log, test.expected) << test.name;
    EXPECT_FALSE(scene.control->isHighlighted()) << test.name;
    EXPECT_FALSE(scene.control->isTracking()) << test.name;
  }
}

TEST(ControlTest, AQuickSecondTapRepeatsTheTouchDown) {
  ControlScene scene;
  // The second tap comes 0.2 s after the first and counts as a repeat, which sends "down-repeat"
  // ahead of the ordinary "down". The third comes after 0.5 s and starts afresh, so the taps log
  // 2, 3 and 2 entries.
  for (const double pause : {0.0, 0.2, 0.5}) {
    RunLoop::main().runFor(pause);
    scene.touch(TouchPhase::Began, {110, 110});
    scene.touch(TouchPhase::Ended, {110, 110});
  }
  EXPECT_EQ(scene.log, (std::vector<std::string>{"down+", "up-inside", "down-repeat+", "down+",
                                                 "up-inside", "down+", "up-inside"}));
}

TEST(ControlTest, CancelAndDisabledState) {
  ControlScene scene;
  scene.touch(TouchPhase::Began, {110, 110});
  scene.touch(TouchPhase::Cancelled, {110, 110});
  EXPECT_EQ(scene.log, (std::vector<std::string>{"down+", "cancel"}));

  scene.log.clear();
  scene.control->setEnabled(false);
  scene.control->setSelected(true);
  // Exact equality also shows that no other state bit, such as a highlight, remains from the
  // cancelled touch.
  EXPECT_EQ(scene.control->state(), ControlStateDisabled | ControlStateSelected);
  scene.touch(TouchPhase::Began, {110, 110});
  scene.touch(TouchPhase::Ended, {110, 110});
  EXPECT_TRUE(scene.log.empty());
}

TEST(ControlTest, TargetsGetTheirActionAndNullTargetsGoToTheFirstResponder) {
  ControlScene scene;
  auto target = View::make<PressedReceiver>();
  auto focused = View::make<PressedReceiver>();
  scene.window->addSubview(focused);
  ASSERT_TRUE(focused->becomeFirstResponder());
  scene.control->addTarget(target, "pressed", ControlEventTouchUpInside);
  // A null target is settled when the event is sent, so the first responder must be in place by
  // then.
  scene.control->addTarget(nullptr, "pressed", ControlEventTouchUpInside);

  scene.control->sendActionsForControlEvents(ControlEventTouchUpInside);
  EXPECT_EQ(target->received, std::vector<std::string>{"pressed"});
  EXPECT_EQ(target->senders.front(), scene.control.get());
  EXPECT_EQ(focused->received, std::vector<std::string>{"pressed"});

  // Removal names the same target, action and event as the registration. The null-target entry
  // stays, so the next send reaches just the focused view.
  scene.control->removeTarget(target.get(), "pressed", ControlEventTouchUpInside);
  scene.control->sendActionsForControlEvents(ControlEventTouchUpInside);
  EXPECT_EQ(target->received.size(), 1u);
  EXPECT_EQ(focused->received.size(), 2u);

  // A target that went away is skipped, not sent to the first responder instead.
  auto gone = View::make<PressedReceiver>();
  scene.control->addTarget(gone, "pressed", ControlEventValueChanged);
  // The view was never added to the window, so this releases it as long as the control holds no
  // strong reference.
  gone.reset();
  scene.control->sendActionsForControlEvents(ControlEventValueChanged);
  EXPECT_EQ(focused->received.size(), 2u);
}

}  // namespace
}  // namespace platform
