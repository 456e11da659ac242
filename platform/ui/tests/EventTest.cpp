/*
 * Checks how a window and its responders share out actions and touches: who may hold first
 * responder, how an action climbs the chain, which view owns a touch and how exclusive touch shuts
 * others out. The fixture makes its window key before each test, and the tests then place small
 * views whose frames decide what a touch hits. EditableView has its answers changed in mid-test
 * through public fields, while RecordingView stores what it received for comparison afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

class EditableView : public View {
 public:
  bool canBecomeFirstResponder() const override { return true; }
  // Setting resignable to false makes the view refuse to hand over first responder.
  bool canResignFirstResponder() const override { return resignable; }
  bool canPerformAction(std::string_view action, const Responder* /*sender*/) const override {
    // Accepts exactly the action held in handles, so any other has to travel on to the next
    // responder.
    return action == handles;
  }
  void performAction(std::string_view action, Responder* /*sender*/) override {
    performed.emplace_back(action);
  }

  bool resignable = true;
  std::string handles;
  std::vector<std::string> performed;
};

class RecordingView : public View {
 public:
  void touchesBegan(const TouchSet& touches, const Event& event) override {
    record("began", touches, event);
  }
  void touchesMoved(const TouchSet& touches, const Event& event) override {
    record("moved", touches, event);
  }
  void touchesEnded(const TouchSet& touches, const Event& event) override {
    record("ended", touches, event);
  }
  void touchesCancelled(const TouchSet& touches, const Event& event) override {
    record("cancelled", touches, event);
  }

  std::vector<std::string> log;
  std::vector<double> timestamps;
  std::vector<Point> locations;

 private:
  // Adds one entry to each of the three lists, so equal indexes describe the same callback. Just
  // the first touch of the set is located, in this view's own coordinates.
  void record(const char* what, const TouchSet& touches, const Event& event) {
    log.emplace_back(what);
    timestamps.push_back(event.timestamp());
    locations.push_back(touches.front()->locationInView(this));
  }
};

class EventTest : public ::testing::Test {
 protected:
  EventTest() { window->makeKeyAndVisible(); }

  // Comes before the window, so the manual clock already runs when the window is made and outlives
  // it.
  ScopedManualClock clock;
  std::shared_ptr<Window> window = Window::make();
};

TEST_F(EventTest, FirstResponderMovesOnlyWhenTheHolderLetsGo) {
  auto first = View::make<EditableView>({0, 0, 10, 10});
  auto second = View::make<EditableView>({0, 20, 10, 10});
  auto plain = View::make({0, 40, 10, 10});
  window->addSubview(first);
  window->addSubview(second);
  window->addSubview(plain);

  EXPECT_FALSE(plain->becomeFirstResponder());
  EXPECT_TRUE(first->becomeFirstResponder());
  EXPECT_TRUE(first->isFirstResponder());

  first->resignable = false;
  // A refused handover must change nothing: the newcomer gets false and the old holder stays.
  EXPECT_FALSE(second->becomeFirstResponder());
  EXPECT_TRUE(first->isFirstResponder());

  first->resignable = true;
  EXPECT_TRUE(second->becomeFirstResponder());
  EXPECT_FALSE(first->isFirstResponder());
  EXPECT_EQ(window->firstResponder(), second);

  // A view that leaves the window is no longer its first responder.
  second->removeFromSuperview();
  EXPECT_FALSE(second->isFirstResponder());
  EXPECT_EQ(window->firstResponder(), nullptr);

  // The view is willing, but it belongs to no window that could record it as first responder.
  auto detached = View::make<EditableView>();
  EXPECT_FALSE(detached->becomeFirstResponder());
}

TEST_F(EventTest, UntargetedActionsTravelFromTheFirstResponderUpTheChain) {
  auto container = View::make<EditableView>({0, 0, 100, 100});
  auto field = View::make<EditableView>({0, 0, 10, 10});
  container->addSubview(field);
  window->addSubview(container);
  container->handles = "copy";
  field->handles = "paste";
  ASSERT_TRUE(field->becomeFirstResponder());

  // With a null target the walk starts at the field. The field takes "paste" itself, "copy" passes
  // it and stops at the container, and "cut" finds no taker, so the call returns false.
  EXPECT_TRUE(Responder::sendAction("paste", nullptr, nullptr));
  EXPECT_TRUE(Responder::sendAction("copy", nullptr, nullptr));
  EXPECT_FALSE(Responder::sendAction("cut", nullptr, nullptr));
  EXPECT_EQ(field->performed, std::vector<std::string>{"paste"});
  EXPECT_EQ(container->performed, std::vector<std::string>{"copy"});

  // An explicit target starts the walk at itself.
  EXPECT_TRUE(Responder::sendAction("copy", field, nullptr));
  EXPECT_EQ(container->performed.size(), 2u);
}

TEST_F(EventTest, TouchesGoToTheHitViewWithClockTimestampsUntilLifted) {
  auto outer = View::make<RecordingView>({50, 50, 100, 100});
  auto inner = View::make<RecordingView>({10, 10, 20, 20});
  outer->addSubview(inner);
  window->addSubview(outer);

  // Inner's origin in the window is 50 + 10 = 60, so it covers 60 to 80 and this touch lands at 5
  // in its own space. The later point 140 lies within outer, at 140 - 60 = 80 for inner.
  window->sendTouch(1, TouchPhase::Began, {65, 65});
  // Read before the run loop advances, so it equals the timestamp of the touch just sent.
  const double start = RunLoop::now();
  RunLoop::main().runFor(0.25);
  window->sendTouch(1, TouchPhase::Moved, {140, 140});  // leaves inner: still inner's touch
  window->sendTouch(1, TouchPhase::Ended, {140, 140});

  EXPECT_EQ(inner->log, (std::vector<std::string>{"began", "moved", "ended"}));
  EXPECT_TRUE(outer->log.empty());
  ASSERT_EQ(inner->timestamps.size(), 3u);
  EXPECT_DOUBLE_EQ(inner->timestamps[0], start);
  EXPECT_DOUBLE_EQ(inner->timestamps[1], start + 0.25);
  EXPECT_FLOAT_EQ(inner->locations[0].x, 5);
  EXPECT_FLOAT_EQ(inner->locations[1].x, 80);

  // A touch on no interactive view goes nowhere.
  inner->setUserInteractionEnabled(false);
  outer->setUserInteractionEnabled(false);
  window->sendTouch(2, TouchPhase::Began, {65, 65});
  window->sendTouch(2, TouchPhase::Ended, {65, 65});
  // Still the three entries of the first touch, as the second one added none.
  EXPECT_EQ(inner->log.size(), 3u);
}

TEST_F(EventTest, ExclusiveTouchKeepsOtherTouchesOut) {
  auto exclusive = View::make<RecordingView>({0, 0, 50, 50});
  auto other = View::make<RecordingView>({100, 0, 50, 50});
  exclusive->setExclusiveTouch(true);
  window->addSubview(exclusive);
  window->addSubview(other);

  // The exclusive view is touched first here, so the second finger is ignored from landing to
  // lift, even though it hits a different view.
  window->sendTouch(1, TouchPhase::Began, {10, 10});
  window->sendTouch(2, TouchPhase::Began, {110, 10});
  window->sendTouch(2, TouchPhase::Ended, {110, 10});
  window->sendTouch(1, TouchPhase::Ended, {10, 10});
  EXPECT_TRUE(other->log.empty());

  // And an exclusive view gets no touch while another is down.
  window->sendTouch(3, TouchPhase::Began, {110, 10});
  window->sendTouch(4, TouchPhase::Began, {10, 10});
  window->sendTouch(4, TouchPhase::Ended, {10, 10});
  window->sendTouch(3, TouchPhase::Ended, {110, 10});
  // These two entries come from touch 1, and the other view's two come from touch 3. Touches 2 and
  // 4 left no trace on either view.
  EXPECT_EQ(exclusive->log, (std::vector<std::string>{"began", "ended"}));
  EXPECT_EQ(other->log, (std::vector<std::string>{"began", "ended"}));
}

}  // namespace
}  // namespace platform
