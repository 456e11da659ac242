/*
 * Looks a country code up in the screen's list, brings its row on screen and taps the cell,
 * reporting a missing code or cell as a failure that names the code.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "App/Classes/UI/SetupDeviceSelectCountryViewController.h"
#include "platform/ui/TableView.h"
#include "platform/uidriver/UiDriver.h"

namespace setupscreenstest {

// Taps the country's row as a user does: scrolled into view first (settle lets the scroll
// show), then touched.
inline ::testing::AssertionResult tapCountryRow(
    const SetupDeviceSelectCountryViewController& screen, const std::string& code,
    platform::UiDriver& driver, const std::function<void()>& settle) {
  const auto& codes = screen.countryCodes();
  const auto found = std::find(codes.begin(), codes.end(), code);
  if (found == codes.end()) return ::testing::AssertionFailure() << code << " is not listed";
  // The code's position serves as its row in section 0, so the third code is row 2. This holds
  // only while the table shows the codes in list order.
  const auto row = platform::IndexPath::forRow(static_cast<std::int32_t>(found - codes.begin()), 0);
  screen.tableView()->scrollToRowAtIndexPath(row, platform::TableViewScrollPosition::Middle, false);
  settle();
  // Fetched only after settling, since a row that is off screen may have no cell.
  const auto cell = screen.tableView()->cellForRowAtIndexPath(row);
  if (!cell) return ::testing::AssertionFailure() << code << "'s row is not shown";
  driver.tap(*cell);
  return ::testing::AssertionSuccess();
}

}  // namespace setupscreenstest
