/*
 * Drives the list picker and the date picker through their programmatic setters and their spin
 * calls, which stand in for a user turning a wheel. Both settle on an allowed value. Only the
 * spins show up in what the delegate or the handler records.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/ui/DatePicker.h"
#include "platform/ui/PickerView.h"

namespace platform {
namespace {

class Source : public PickerViewDataSource, public PickerViewDelegate {
 public:
  std::int32_t numberOfComponents(PickerView&) override { return 2; }
  // Wheel 1 has no rows, which is why its selected row is -1 while wheel 0 starts at 0.
  std::int32_t numberOfRowsInComponent(PickerView&, std::int32_t component) override {
    return component == 0 ? rows : 0;
  }
  void didSelectRow(PickerView&, std::int32_t row, std::int32_t component) override {
    selections.emplace_back(row, component);
  }
  std::int32_t rows = 5;
  std::vector<std::pair<std::int32_t, std::int32_t>> selections;
};

TEST(PickerTest, ListPickerKeepsSelectionsWithinTheRows) {
  auto picker = View::make<PickerView>();
  auto source = std::make_shared<Source>();
  picker->setDataSource(source);
  picker->setDelegate(source);
  EXPECT_EQ(picker->selectedRowInComponent(0), 0);
  EXPECT_EQ(picker->selectedRowInComponent(1), -1);

  // Setting a row from code is not reported: only the spin to row 4 reaches the delegate.
  picker->selectRow(3, 0);
  picker->spinToRow(9, 0);  // settles on the last row
  picker->spinToRow(0, 1);  // an empty wheel selects nothing
  EXPECT_EQ(source->selections, (std::vector<std::pair<std::int32_t, std::int32_t>>{{4, 0}}));

  // Row 4 no longer exists with two rows, so the reload pulls the selection back to row 1.
  source->rows = 2;
  picker->reloadAllComponents();
  EXPECT_EQ(picker->selectedRowInComponent(0), 1);
}

TEST(PickerTest, DatePickerSettlesOnTheIntervalWithinItsLimits) {
  auto picker = View::make<DatePicker>();
  std::vector<double> changes;
  picker->addHandler([&](Control& c) { changes.push_back(static_cast<DatePicker&>(c).date()); },
                     ControlEventValueChanged);
  picker->setMinuteInterval(15);
  picker->setMinuteInterval(7);  // does not divide an hour: ignored
  EXPECT_EQ(picker->minuteInterval(), 15);
  picker->setMinimumDate(3600);
  EXPECT_EQ(picker->date(), 3600);  // moved into the limits, silently

  picker->spinToDate(3600 + 20 * 60);  // settles on 15 minutes
  picker->spinToDate(3600 + 25 * 60);  // the same quarter: no change
  // The limit wins over the spun date, and going from 4500 back to 3600 is a reported change.
  picker->spinToDate(60);              // below the minimum
  EXPECT_EQ(changes, (std::vector<double>{3600 + 15 * 60, 3600}));

  picker->setDatePickerMode(DatePickerMode::CountDownTimer);
  // A countdown cannot be zero; it settles on one interval, 15 * 60 = 900 seconds.
  picker->spinToCountDownDuration(0);
  EXPECT_EQ(picker->countDownDuration(), 15 * 60);
}

}  // namespace
}  // namespace platform
