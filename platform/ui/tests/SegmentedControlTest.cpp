/*
 * Builds a three-segment control in a key window and taps it by x position, while a handler
 * collects the selected index at each value change. The later steps reuse the same control, so
 * they depend on its widths, its disabled segment and its selection.
 */
#include "platform/ui/SegmentedControl.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/Window.h"

namespace platform {
namespace {

TEST(SegmentedControlTest, TapsSelectEnabledSegmentsByPosition) {
  auto window = Window::make();
  window->makeKeyAndVisible();
  auto control = View::make<SegmentedControl>({0, 0, 200, 29});
  window->addSubview(control);
  control->insertSegmentWithTitle("Day", 0);
  control->insertSegmentWithTitle("Month", 1);
  control->insertSegmentWithTitle("Week", 1);  // between the two
  control->setWidth(100, 0);                   // the other two share 100
  control->setEnabled(false, 2);
  std::vector<std::int32_t> changes;
  control->addHandler(
      [&](Control& c) {
        // Reads the index during the event, which matters for momentary mode, where the selection
        // is gone once the tap is over.
        changes.push_back(static_cast<SegmentedControl&>(c).selectedSegmentIndex());
      },
      ControlEventValueChanged);

  // Day covers x 0 to 100, Week 100 to 150 and Month 150 to 200.
  const auto tap = [&](float x) {
    window->sendTouch(1, TouchPhase::Began, {x, 10});
    window->sendTouch(1, TouchPhase::Ended, {x, 10});
  };
  tap(120);  // Week
  tap(130);  // Week again: no change
  tap(180);  // Month, disabled
  tap(50);   // Day
  EXPECT_EQ(changes, (std::vector<std::int32_t>{1, 0}));
  EXPECT_EQ(control->titleForSegment(1), "Week");

  control->setMomentary(true);
  tap(120);
  EXPECT_EQ(changes.back(), 1);
  EXPECT_EQ(control->selectedSegmentIndex(), SegmentedControl::kNoSegment);

  control->setSelectedSegmentIndex(2);
  // The selection follows its segment: Month moves from index 2 to 1 when Day goes.
  control->removeSegment(0);
  EXPECT_EQ(control->selectedSegmentIndex(), 1);
}

}  // namespace
}  // namespace platform
