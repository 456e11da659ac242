/*
 * Covers the observable properties of navigation and bar button items, the sending of an item's
 * action, and the activity indicator's link between animating and being visible. Observers are
 * called on real changes only, and only while their token lives. Actions need an enabled item and
 * a receiver that accepts them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

// Accepts the single action "done" and counts how often it arrives, so a test can tell a delivered
// action from a refused one.
class DoneReceiver : public View {
 public:
  bool canPerformAction(std::string_view action, const Responder*) const override {
    return action == "done";
  }
  void performAction(std::string_view, Responder*) override { ++count; }
  int count = 0;
};

TEST(BarItemTest, ObserversSeeChangesUntilTheirTokenGoes) {
  NavigationItem item("Devices");
  std::vector<std::string> seen;
  auto token = item.title.observe([&](const auto& title) { seen.push_back(title.value_or("-")); });
  item.title.set("Settings");
  item.title.set("Settings");  // no change, no news
  item.title.set(std::nullopt);
  token.reset();
  item.title.set("Later");
  EXPECT_EQ(seen, (std::vector<std::string>{"Settings", "-"}));

  int rightChanges = 0;
  // The single-item setter works through the observed list: setting an item and clearing it again
  // count as one change each.
  auto rightToken = item.rightBarButtonItems.observe([&](const auto&) { ++rightChanges; });
  auto done = std::make_shared<BarButtonItem>(BarButtonSystemItem::Done);
  item.setRightBarButtonItem(done);
  EXPECT_EQ(item.rightBarButtonItem(), done);
  item.setRightBarButtonItem(nullptr);
  EXPECT_EQ(item.rightBarButtonItem(), nullptr);
  EXPECT_EQ(rightChanges, 2);
}

TEST(BarItemTest, ItemsSendTheirActionWhileEnabled) {
  auto window = Window::make();
  window->makeKeyAndVisible();
  auto receiver = View::make<DoneReceiver>();
  window->addSubview(receiver);

  BarButtonItem item("Done", BarButtonItemStyle::Done);
  item.setTarget(receiver, "done");
  EXPECT_TRUE(item.sendAction());
  item.enabled.set(false);
  EXPECT_FALSE(item.sendAction());
  // Still one: the disabled item returned false without reaching the receiver.
  EXPECT_EQ(receiver->count, 1);

  BarButtonItem untargeted("Done", BarButtonItemStyle::Done);
  untargeted.setTarget(nullptr, "done");
  EXPECT_FALSE(untargeted.sendAction());  // no first responder takes it
}

TEST(BarItemTest, ActivityIndicatorShowsOnlyWhileAnimating) {
  ScopedManualClock clock;
  auto spinner = View::make<ActivityIndicatorView>({}, ActivityIndicatorViewStyle::Gray);
  auto container = View::make();
  container->addSubview(spinner);
  EXPECT_TRUE(spinner->isHidden());
  EXPECT_EQ(spinner->sizeThatFits({}), (Size{20, 20}));
  spinner->startAnimating();
  EXPECT_FALSE(spinner->isHidden());
  EXPECT_TRUE(spinner->layer().hasAnimations());
  // Ten seconds on, the animation is still there; it ends when `stopAnimating` is called.
  RunLoop::main().runFor(10);
  EXPECT_TRUE(spinner->layer().hasAnimations());
  spinner->stopAnimating();
  EXPECT_TRUE(spinner->isHidden());
  EXPECT_FALSE(spinner->layer().hasAnimations());
  // Takes effect at once on a spinner that is already stopped, without another start and stop.
  spinner->setHidesWhenStopped(false);
  EXPECT_FALSE(spinner->isHidden());
}

}  // namespace
}  // namespace platform
