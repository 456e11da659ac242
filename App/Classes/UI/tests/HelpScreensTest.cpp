/*
 * Checks the connect-your-device help page in its two layouts, a block centred on a roomy page and
 * one that scrolls on a short page, along with its device wording and help link. A fixture
 * replaces the shared device facts and URL launcher with fakes, shows a controller as the window's
 * root and forces a layout, after which the tests read frames and texts. The fixture must be built
 * before the controller, so that the page sees the fake model, and it must outlive the taps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "App/Classes/UI/ConnectDeviceHelpViewController.h"
#include "platform/system/UrlLauncher.h"
#include "platform/ui/Window.h"
#include "platform/uidriver/UiDriver.h"
#include "tests/fixtures/FakeDeviceFacts.h"
#include "tests/fixtures/FakeUrlLauncher.h"
#include "tests/fixtures/UiTestEnvironment.h"

using platform::Rect;

namespace {

// A help screen as the window's root, on a device whose model tests name.
class HelpScreenFixture {
 public:
  // The window environment is initialised with the profile first, then both fakes become the
  // shared instances. They are global, so only one such fixture should be alive at a time.
  explicit HelpScreenFixture(platform::PlatformProfile profile) : ui(profile) {
    facts->modelValue = "Linux";  // what the platform names this computer
    platform::DeviceFacts::setShared(facts);
    launcher->setHandledSchemes({"http", "https"});
    platform::UrlLauncher::setShared(launcher);
  }
  // Clears both shared instances; otherwise later tests in the same process would go on using this
  // test's model name and launcher.
  ~HelpScreenFixture() {
    platform::UrlLauncher::setShared(nullptr);
    platform::DeviceFacts::setShared(nullptr);
  }

  // The turn of the run loop lets the window take in its new root before the forced layout, so
  // frames read after this call are final for the window's size.
  void show(const std::shared_ptr<platform::ViewController>& controller) {
    ui.window->setRootViewController(controller);
    ui.run(0);
    controller->view()->layoutIfNeeded();
  }

  kbtest::UiWindowTestEnvironment ui;
  std::shared_ptr<kbtest::FakeDeviceFacts> facts = std::make_shared<kbtest::FakeDeviceFacts>();
  std::shared_ptr<kbtest::FakeUrlLauncher> launcher = std::make_shared<kbtest::FakeUrlLauncher>();
};

TEST(ConnectDeviceHelpTest, ABlockThatFitsSitsInTheMiddleOfThePage) {
  HelpScreenFixture fixture(platform::PlatformProfile::pad());
  const auto controller = std::make_shared<ConnectDeviceHelpViewController>();
  fixture.show(controller);
  const auto view = controller->helpView();
  EXPECT_EQ(controller->title.get(), "Connect your Kestrelbox");
  EXPECT_EQ(controller->extendsToTopEdge(), false);

  // The block counts its 20-point margins at both ends and starts at the top margin.
  const float top = view->connectImageView()->frame().minY();
  // Taking off 40 counts both margins into the block, so the first image starts at half of what is
  // left. With a page of 1000 and parts 600 high, the block is 640, the image starts at (1000 -
  // 640) / 2 = 180 and the button ends at 780, and 1000 - 780 - 40 is 180 again.
  const float bottom = view->bounds().size.height - view->helpCenterButton()->frame().maxY() - 40;
  // More than the bare margin of 20 means there was spare height to share out, so this really is
  // the centred case and not the scrolling one.
  EXPECT_GT(top, 20);
  EXPECT_NEAR(top, bottom, 1);
  // Content exactly as high as the page leaves nothing to scroll.
  EXPECT_EQ(view->contentSize().height, view->bounds().size.height);
  // The steps take the column width: the page's content width on a tablet.
  EXPECT_EQ(view->step1View()->frame().size.width, 510);
  EXPECT_EQ(view->step1View()->frame().midX(), view->bounds().midX());
  EXPECT_EQ(view->step2View()->frame().minY(), view->step1View()->frame().maxY() + 3);
  EXPECT_EQ(view->helpCenterButton()->frame().minY(), view->step3View()->frame().maxY() + 45);
}

TEST(ConnectDeviceHelpTest, ATallBlockStartsAtTheTopAndScrolls) {
  HelpScreenFixture fixture(platform::PlatformProfile::phone());
  const auto controller = std::make_shared<ConnectDeviceHelpViewController>();
  fixture.show(controller);
  const auto view = controller->helpView();
  // The page is cut to a height of 200 after it was shown, which is less than its content needs,
  // and then laid out again by hand.
  view->setFrame({0, 0, 320, 200});
  view->layoutIfNeeded();
  // With no spare height the top offset stops at the margin of 20 and does not turn negative,
  // which would put the image out of scrolling reach.
  EXPECT_EQ(view->connectImageView()->frame().minY(), 20);
  // The content ends 20 points below the button, so the bottom margin can be scrolled into view
  // too.
  EXPECT_EQ(view->contentSize().height, view->helpCenterButton()->frame().maxY() + 20);
  EXPECT_GT(view->contentSize().height, 200);
  EXPECT_EQ(view->step1View()->frame().size.width, 296);
}

TEST(ConnectDeviceHelpTest, NamesTheDeviceAndOpensTheHelpCentre) {
  HelpScreenFixture fixture(platform::PlatformProfile::phone());
  const auto controller = std::make_shared<ConnectDeviceHelpViewController>();
  fixture.show(controller);
  const auto view = controller->helpView();
  // The fixture's model name "Linux" shows up in the sentence as "computer"; this wording depends
  // on the fake facts being set before the controller is made.
  EXPECT_EQ(view->step3View()->textView()->text(),
            "Keep your computer near the Kestrelbox and open this app to set it up.");
  EXPECT_EQ(view->step1View()->numberLabel()->text(), "1");
  EXPECT_EQ(view->step3View()->numberLabel()->text(), "3");

  platform::UiDriver driver;
  driver.tap(*view->helpCenterButton());
  // Comparing the whole list also proves that one tap opens the link once.
  EXPECT_EQ(fixture.launcher->openedUrls(),
            (std::vector<std::string>{ConnectDeviceHelpViewController::kHelpCenterURL}));
}

}  // namespace
