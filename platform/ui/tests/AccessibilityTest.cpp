/*
 * Posts accessibility notifications and checks what an observer of the default notification center
 * finds in their user info. The observer boils each one down to its kind and a string, and the
 * list is compared in posting order.
 */
#include "platform/ui/Accessibility.h"

#include <gtest/gtest.h>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/View.h"

namespace platform {
namespace {

TEST(AccessibilityTest, NotificationsCarryTheirKindAndArgument) {
  std::vector<std::pair<AccessibilityNotification, std::string>> seen;
  const auto token = NotificationCenter::defaultCenter().addObserver(
      kAccessibilityNotification, [&](const Notification& n) {
        const auto* kind =
            n.userInfoValue<AccessibilityNotification>(kAccessibilityNotificationKindKey);
        // A view and a string travel under the same key, so both types are tried, and a null
        // result means the argument is not of that type.
        const auto* text = n.userInfoValue<std::string>(kAccessibilityNotificationArgumentKey);
        const auto* view =
            n.userInfoValue<std::shared_ptr<View>>(kAccessibilityNotificationArgumentKey);
        ASSERT_NE(kind, nullptr);
        seen.emplace_back(*kind, text ? *text : view ? *(*view)->accessibilityIdentifier() : "");
      });
  const auto cell = View::make();
  cell->setAccessibilityIdentifier("first-row");
  Accessibility::post(AccessibilityNotification::ScreenChanged, cell);
  Accessibility::post(AccessibilityNotification::Announcement, std::string("Sent"));
  // With no argument both lookups are null and the text is empty.
  Accessibility::post(AccessibilityNotification::LayoutChanged);
  EXPECT_EQ(seen, (std::vector<std::pair<AccessibilityNotification, std::string>>{
                      {AccessibilityNotification::ScreenChanged, "first-row"},
                      {AccessibilityNotification::Announcement, "Sent"},
                      {AccessibilityNotification::LayoutChanged, ""},
                  }));
}

}  // namespace
}  // namespace platform
