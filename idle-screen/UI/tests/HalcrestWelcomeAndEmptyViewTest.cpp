/*
 * Checks the welcome screen and the empty view by placing them in a test window and reading back
 * texts, frames and the effects of taps. The layout tests set a frame and call layoutIfNeeded()
 * before they read any position, since frames are stale until then. The tap tests go through the
 * UI driver and look at what a fake recorded: the app states asked for, or the URLs opened.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "App/Classes/App/AppDelegate.h"
#include "idle-screen/UI/HalcrestEmptyView.h"
#include "idle-screen/UI/HalcrestWelcomeViewController.h"
#include "idle-screen/UI/tests/HalcrestHomeTestSupport.h"
#include "platform/uidriver/UiDriver.h"
#include "tests/fixtures/UiTestEnvironment.h"

namespace {

using platform::Rect;

TEST(HalcrestWelcomeTest, EitherAnswerSetsTheFlagAndLeavesForItsAppState) {
  const struct {
    const char* button;
    std::int32_t state;
  } cases[] = {{"Get started", AppDelegate::kAppStateIdleScreenHome},
               {"Not now", AppDelegate::kAppStateDeviceList}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    // Window, defaults and services are made anew for each answer. The second round expects the
    // flag to be unset again, although the first round set it.
    kbtest::UiWindowTestEnvironment env;
    hometest::ScopedDefaults scoped;
    const auto services = std::make_shared<hometest::FakeAppServices>(env.center);
    const auto welcome = HalcrestWelcomeViewController::create(services);
    env.window->setRootViewController(welcome);
    env.window->layoutIfNeeded();
    EXPECT_EQ(welcome->title.get(), "Idle screen");
    EXPECT_FALSE(HalcrestWelcomeViewController::hasSeenHalcrestWelcomeScreen());
    platform::UiDriver driver;
    const auto button = driver.findByText(c.button);
    ASSERT_TRUE(button);
    driver.tap(*button);
    // Both answers count as having seen the screen, so "Not now" sets the flag too; only the app
    // state differs.
    EXPECT_TRUE(scoped.defaults->boolForKey("HasSeenHalcrestWelcomeScreen"));
    EXPECT_EQ(services->appStates, (std::vector<std::int32_t>{c.state}));
    // The window lets go of the controller before the services and defaults of this round are
    // destroyed.
    env.window->setRootViewController(nullptr);
  }
}

TEST(HalcrestWelcomeTest, ButtonsShareTheWidthWithThreeEqualGapsAndShortScreensScroll) {
  kbtest::UiWindowTestEnvironment env;
  const auto view = platform::View::make<HalcrestWelcomeView>();
  // One title is short and the other long, so equal widths below cannot come from sizing each
  // button to its own text.
  view->okButton()->setTitle("OK", platform::ControlStateNormal);
  view->cancelButton()->setTitle("No, thank you very much", platform::ControlStateNormal);
  view->setFrame(Rect{0, 0, 320, 200});
  env.window->addSubview(view);
  view->layoutIfNeeded();
  const auto ok = view->okButton()->frame();
  const auto cancel = view->cancelButton()->frame();
  EXPECT_EQ(ok.size.width, cancel.size.width);
  EXPECT_EQ(ok.origin.y, cancel.origin.y);
  // The cancel button is on the left, so its left edge is the first gap. The second lies between
  // the buttons and the third to the right of OK: two widths and three gaps fill the 320 points,
  // up to rounding.
  const float gap = cancel.minX();
  EXPECT_FLOAT_EQ(ok.minX() - cancel.maxX(), gap);
  EXPECT_NEAR(320 - ok.maxX(), gap, 1) << "the rounding of the gaps leaves at most a point";
  // Taller than the screen: from S at the top, scrolling.
  EXPECT_EQ(view->imageView()->frame().minY(), 20);
  // The content is taller than the 200 points of the view but no wider than it, so it scrolls
  // vertically only.
  EXPECT_GT(view->contentSize().height, 200);
  EXPECT_EQ(view->contentSize().width, 320);
}

// The parameter picks the device: true for a pad, false for a phone.
class HalcrestEmptyViewTest : public ::testing::TestWithParam<bool> {};

TEST_P(HalcrestEmptyViewTest, BlockIsCentredInColumnOfTheIdiomsWidth) {
  const bool pad = GetParam();
  kbtest::UiWindowTestEnvironment env(pad ? platform::PlatformProfile::pad()
                                          : platform::PlatformProfile::phone());
  const auto view = HalcrestEmptyView::create(HalcrestEmptyView::kStateNoAlbums);
  // The long text would overrun the column on one line, so its width shows whether the column's
  // limit holds.
  view->textView()->setText(std::string(400, 'x'));
  // Both views are wider than their column: 510 in 700 leaves 95 points on each side, 296 in 320
  // leaves 12.
  const float width = pad ? 700 : 320;
  const float block = view->sizeThatFits({pad ? 510.0f : 296.0f, 0}).height;
  // The 100 spare points split into 50 above and 50 below the block, which is where the 50 in the
  // check comes from.
  view->setFrame(Rect{0, 0, width, block + 100});
  env.window->addSubview(view);
  view->layoutIfNeeded();
  EXPECT_LE(view->textView()->frame().size.width, pad ? 510 : 296);
  EXPECT_EQ(view->textView()->frame().midX(), width / 2);
  // The block's outer margins count in its height but are not laid out.
  const float content = block - 2 * HalcrestEmptyView::kMargin;
  EXPECT_EQ(view->primaryButton()->frame().maxY() - content, 50) << "centred vertically";

  // At half the block's height, centring would give a negative offset of a quarter block. The
  // offset must stop at 0, so the button's bottom edge equals the content height.
  view->setFrame(Rect{0, 0, width, block / 2});
  view->layoutIfNeeded();
  EXPECT_EQ(view->primaryButton()->frame().maxY(), content)
      << "a short view starts the block at its top";
}

INSTANTIATE_TEST_SUITE_P(Idioms, HalcrestEmptyViewTest, ::testing::Bool());

TEST(HalcrestEmptyViewStatesTest, EachStateHasItsTextAndButtonAndKeepsRoomForTheButton) {
  kbtest::UiWindowTestEnvironment env;
  const auto view = HalcrestEmptyView::create(HalcrestEmptyView::kStateNoAlbums);
  EXPECT_EQ(view->textView()->text(),
            "You have no albums yet. Add photos in Veltra Wexa to show them on your TV.");
  EXPECT_EQ(view->primaryButton()->titleForState(platform::ControlStateNormal), "Veltra Wexa");
  // Measured while the button is visible, for comparison with the state that hides it.
  const auto size = view->sizeThatFits({320, 0});
  view->setState(HalcrestEmptyView::kStatePhotosDisabled);
  EXPECT_EQ(view->textView()->text(),
            "Turn on your photos to choose the albums your Kestrelbox shows.");
  EXPECT_TRUE(view->primaryButton()->isHidden());
  EXPECT_EQ(view->sizeThatFits({320, 0}).width, 320);
  // The first state's text is put back, so that the hidden button is the only difference left
  // between the two measurements.
  view->textView()->setText(
      "You have no albums yet. Add photos in Veltra Wexa to show them on your TV.");
  EXPECT_EQ(view->sizeThatFits({320, 0}), size) << "the hidden button keeps its room";
  view->setState(HalcrestEmptyView::kStateNoLinkedDevices);
  EXPECT_FALSE(view->primaryButton()->isHidden());
  EXPECT_EQ(view->primaryButton()->titleForState(platform::ControlStateNormal), "Add a Kestrelbox");
  // 3 is not a valid state and must abort. The call happens in a child process, so the view here
  // keeps its state.
  EXPECT_DEATH(view->setState(3), "Invalid state for empty view : 3");
}

TEST(HalcrestEmptyViewStatesTest, NoAlbumsButtonOpensTheSocialNetworkAppOnlyInThatState) {
  kbtest::UiWindowTestEnvironment env;
  const auto launcher = std::make_shared<kbtest::FakeUrlLauncher>();
  // The launcher claims to handle only this scheme, the destination of the mapping below.
  launcher->setHandledSchemes({"vwexa"});
  const auto view = HalcrestEmptyView::create(HalcrestEmptyView::kStateNoLinkedDevices);
  // The view gets a function that makes the controller, not the controller itself. The lambda
  // shares the launcher, so the test can read what was opened.
  view->setOpenInAppControllerMaker([launcher] {
    return VSHOpenInAppController::createWithAppsList(platform::Json::parse(R"json([
      {"AppName": "Veltra Wexa",
       "Mapping": [{"SourceScheme": "https", "SourcePattern": "^https://wexa\\.example\\.com/",
                    "DestinationScheme": "vwexa"}]}])json"),
                                                      platform::Json::array(), {}, launcher);
  });
  view->setFrame(Rect{0, 0, 320, 568});
  env.window->addSubview(view);
  view->layoutIfNeeded();
  platform::UiDriver driver;
  // The maker is already set, so an empty list shows that the state, not a lack of means, keeps
  // the view from opening the app.
  driver.tap(*view->primaryButton());
  EXPECT_TRUE(launcher->openedUrls().empty()) << "the owner's button in this state";
  view->setState(HalcrestEmptyView::kStateNoAlbums);
  view->layoutIfNeeded();
  driver.tap(*view->primaryButton());
  EXPECT_EQ(launcher->openedUrls(), (std::vector<std::string>{"vwexa:"}));
}

}  // namespace
