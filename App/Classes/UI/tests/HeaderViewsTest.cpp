/*
 * Checks a text banner's measuring and a tappable "back to the app" bar: its layout, its delegate
 * callbacks and the way it picks and fetches an app's icon. The bar tests share a fixture that
 * puts the header in a window with a recording delegate. The fetch tests run a local TLS server
 * whose certificate is trusted for the test's scope, and they turn the main run loop until the
 * fetch has got where the test needs it. Routes have to be registered before the app is set, since
 * setting it starts the request.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/BannerHeaderView.h"
#include "App/Classes/UI/CallbackHeaderView.h"
#include "App/Classes/UI/SizeThatFitsWidth.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/GraphicsContextStack.h"
#include "platform/ui/Window.h"
#include "platform/uidriver/UiDriver.h"
#include "tests/fixtures/ScopedTrustedCertificate.h"
#include "tests/fixtures/TestHttpServer.h"
#include "tests/fixtures/UiTestEnvironment.h"

using platform::Rect;
using platform::Size;
using platform::View;

namespace {

TEST(BannerHeaderViewTest, FitsTheGivenWidthAtItsTextsHeight) {
  kbtest::UiTestEnvironment ui;
  // The first argument of make is the frame. It is left empty here because measuring must depend
  // on the offered size and not on the banner's current one.
  const auto banner = View::make<BannerHeaderView>({}, std::string("Choose your country"));
  EXPECT_EQ(banner->backgroundColor(), AppBannerColor());
  EXPECT_EQ(banner->textView()->textColor(), AppLightTextColor());
  const Size fitted = banner->sizeThatFits({320, 1000});
  EXPECT_EQ(fitted.width, 320);
  // The banner takes the whole offered width but only the height its text needs at that width, not
  // the 1000 on offer.
  EXPECT_EQ(fitted.height, plx_sizeThatFitsMaxWidth(*banner->textView(), 320).height);
  EXPECT_GT(fitted.height, 0);

  // The 120 letters hold no space, so the text has to break inside a word to stay within 320
  // points.
  banner->setText(std::string(120, 'w'));
  // Read before anything else can lay the banner out: changing the text must by itself ask for a
  // new layout.
  EXPECT_TRUE(banner->needsLayout());
  EXPECT_GT(banner->sizeThatFits({320, 1000}).height, fitted.height) << "a longer text wraps";
  banner->setFrame({{0, 0}, banner->sizeThatFits({320, 1000})});
  banner->layoutIfNeeded();
  EXPECT_EQ(banner->textView()->frame().midX(), 160);
}

// Keeps the callbacks in the order they came, so one comparison shows which callback a tap caused,
// in what order, and that it caused no second one.
class RecordingHeaderDelegate : public CallbackHeaderViewDelegate {
 public:
  void didTapCancelInXCallbackHeaderView(CallbackHeaderView&) override { taps.push_back("cancel"); }
  void didTapXCallbackHeaderView(CallbackHeaderView&) override { taps.push_back("bar"); }
  std::vector<std::string> taps;
};

// Draws a plain red square of 29 by 29 and encodes it as PNG, so the test server can answer with
// an image that really decodes. The string is built from an iterator pair because PNG data holds
// zero bytes, at which a C-string constructor would stop.
std::string pngBody() {
  const auto context = platform::GraphicsContext::createBitmap({29, 29}, true, 2);
  context->setFillColor(platform::Color::rgba(1, 0, 0));
  context->fillRect({0, 0, 29, 29});
  const auto bytes = context->makeImage()->pngData();
  return {bytes.begin(), bytes.end()};
}

// An icon file name for the scale the apps list takes its icons at.
std::string iconName(const std::string& app) {
  // The scale comes from the main screen, so the name fits whichever profile the environment set
  // up: "atlas" at scale 2 gives "/atlas-29x29-2x.png".
  const int scale = static_cast<int>(platform::GraphicsContextStack::mainScreenScale());
  return "/" + app + "-29x29-" + std::to_string(scale) + "x.png";
}

// Without a URL the "AppIconURLs" key is left out of the row altogether, which is a different case
// from an empty list.
std::shared_ptr<VSHApp> appWithIcon(const std::optional<std::string>& iconURL) {
  platform::Json row{{"AppName", "Atlas"}};
  if (iconURL) row["AppIconURLs"] = platform::Json::array({*iconURL});
  return VSHApp::create(row);
}

// Members are built in the order declared, so the environment exists before the header is made and
// is destroyed after it. The constructor lays the header out once, so tests can read frames and
// tap straight away.
class CallbackHeaderViewTest : public ::testing::Test {
 protected:
  CallbackHeaderViewTest() {
    header->setDelegate(delegate);
    ui.window->addSubview(header);
    header->layoutIfNeeded();
  }
  ~CallbackHeaderViewTest() override {
    // A test can end with a request still open. Stopping it here keeps the fetch from running on
    // into the teardown of the window and the next test. The fetcher may be null, hence the check.
    if (header->imageFetcher()) header->imageFetcher()->stopFetching();
  }

  kbtest::UiWindowTestEnvironment ui;
  // The height of 60 is not the one the header keeps: after layout it is 39 high, as the first
  // test shows.
  std::shared_ptr<CallbackHeaderView> header = View::make<CallbackHeaderView>({0, 20, 320, 60});
  std::shared_ptr<RecordingHeaderDelegate> delegate = std::make_shared<RecordingHeaderDelegate>();
};

TEST_F(CallbackHeaderViewTest, IsThirtyNinePointsHighWithTheCloseSquareAtTheRight) {
  EXPECT_EQ(header->frame(), (Rect{0, 20, 320, 39}));
  // The square is as wide as the bar is high and sits flush right: 320 - 39 = 281. The icon below
  // has 5 points on each side of it vertically, 5 + 29 + 5 = 39.
  EXPECT_EQ(header->cancelButton()->frame(), (Rect{281, 0, 39, 39}));
  EXPECT_EQ(header->iconView()->frame(), (Rect{5, 5, 29, 29}));
  EXPECT_EQ(header->titleLabel()->frame().minX(), 49);
  EXPECT_EQ(header->titleLabel()->text(), "Back to the app");
}

TEST_F(CallbackHeaderViewTest, TheCloseButtonAndTheBarTellTheDelegateApart) {
  platform::UiDriver driver;
  driver.tap(*header->cancelButton());
  // The tap lands on the title, a child of the bar, and must still count as a tap on the bar. The
  // tap on the close button before it must not be reported as a bar tap as well, or the list would
  // hold a third entry.
  driver.tap(*header->titleLabel());
  EXPECT_EQ(delegate->taps, (std::vector<std::string>{"cancel", "bar"}));
}

TEST_F(CallbackHeaderViewTest, ChoosesTheAppsIconElseTheDefaultForTheScale) {
  EXPECT_EQ(CallbackHeaderView::iconURLForApp(appWithIcon("https://cdn.ex" + iconName("atlas")), 2),
            "https://cdn.ex" + iconName("atlas"));
  // The listed file has another size, 60x60, and at scale 1 another suffix too, so the app's own
  // icon is passed over for the default of that scale.
  EXPECT_EQ(CallbackHeaderView::iconURLForApp(appWithIcon("https://cdn.ex/atlas-60x60-2x.png"), 1),
            CallbackHeaderView::kDefaultIconURL);
  EXPECT_EQ(CallbackHeaderView::iconURLForApp(appWithIcon(std::nullopt), 2),
            CallbackHeaderView::kDefaultIconURL2x);
  // A null app is valid input and gets the default icon, like an app that lists no icons.
  EXPECT_EQ(CallbackHeaderView::iconURLForApp(nullptr, 2), CallbackHeaderView::kDefaultIconURL2x);
}

TEST_F(CallbackHeaderViewTest, ShowsTheFetchedIconAndTheAppsName) {
  kbtest::TestHttpServer server{kbtest::TestHttpServer::Transport::kTls};
  // Declared after the server, so the trust is withdrawn before the server goes away.
  kbtest::ScopedTrustedCertificate trust{server.certificate()};
  server.route("GET", iconName("atlas"),
               kbtest::TestHttpServer::Reply::text(200, pngBody(), "image/png"));
  header->setApp(appWithIcon(server.url(iconName("atlas"))));
  // ASSERT rather than EXPECT, because the next line dereferences the image, which would be null
  // if the wait ran out.
  ASSERT_TRUE(platform::RunLoop::main().runUntil(
      [&] { return header->iconView()->image() != nullptr; }, 10));
  EXPECT_EQ(header->iconView()->image()->size(), (Size{29, 29}));
  header->layoutIfNeeded();
  EXPECT_EQ(header->titleLabel()->text(), "Back to Atlas");
}

TEST_F(CallbackHeaderViewTest, AFailedFetchLeavesTheIconEmptyAndANewAppStopsTheOldFetch) {
  kbtest::TestHttpServer server{kbtest::TestHttpServer::Transport::kTls};
  kbtest::ScopedTrustedCertificate trust{server.certificate()};
  kbtest::TestHttpServer::Reply slow = kbtest::TestHttpServer::Reply::text(200, pngBody());
  // The first request is to stay unanswered, so that its fetch is still open when the second app
  // replaces it.
  slow.silent = true;
  server.route("GET", iconName("slow"), slow);
  header->setApp(appWithIcon(server.url(iconName("slow"))));
  // Setting another app gives the header another fetcher. Holding on to this one lets the test ask
  // afterwards whether it was stopped.
  const auto first = header->imageFetcher();
  // Waits until the request has reached the server. Without this the second app could be set
  // before the first fetch had really begun.
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return server.requestCount() == 1; }, 10));

  header->setApp(appWithIcon(server.url(iconName("missing"))));
  // No run loop turn lies between setting the app and this check, so the old fetch must be stopped
  // within setApp itself.
  EXPECT_FALSE(first->isFetching());
  // The server has no route for this icon, so the second fetch ends without an image. The lambda
  // asks the header for its fetcher anew and so watches the second one.
  ASSERT_TRUE(platform::RunLoop::main().runUntil(
      [&] { return !header->imageFetcher()->isFetching(); }, 10));
  EXPECT_EQ(header->iconView()->image(), nullptr);
  EXPECT_TRUE(delegate->taps.empty());
}

}  // namespace
