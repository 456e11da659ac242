/*
 * Tests a web page controller that covers its first load with an overlay and sends clicked links
 * to another app. A fake engine plays the web view: tests tell it that a load finished, failed or
 * was started by a link, then look at the overlay, the delegate's error codes and the launcher's
 * opened addresses. The fixture shows the controller in a window first, so the initial request is
 * already under way when a test body begins.
 */
#include "App/Classes/UI/OneTimeLoadingWebViewController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/net/UrlError.h"
#include "platform/system/UrlLauncher.h"
#include "platform/ui/Window.h"
#include "tests/fixtures/FakeUrlLauncher.h"
#include "tests/fixtures/FakeWebViewEngine.h"
#include "tests/fixtures/UiTestEnvironment.h"

namespace {

// Keeps the codes in order of arrival, so a missing, repeated or swapped report makes the
// comparison fail.
class RecordingDelegate : public OneTimeLoadingWebViewControllerDelegate {
 public:
  void oneTimeLoadingWebViewControllerDidFailLoadWithError(
      OneTimeLoadingWebViewController& /*controller*/, const platform::Error& error) override {
    codes.push_back(error.code());
  }
  std::vector<long> codes;
};

class OneTimeLoadingWebViewControllerTest : public ::testing::Test {
 protected:
  // The launcher and the delegate are in place before the controller enters the window, because
  // that is what starts the page load.
  OneTimeLoadingWebViewControllerTest() {
    launcher->setHandledSchemes({"http", "https"});
    platform::UrlLauncher::setShared(launcher);
    controller->setDelegate(delegate);
    ui.window->setRootViewController(controller);
    ui.run(0);
  }
  ~OneTimeLoadingWebViewControllerTest() override { platform::UrlLauncher::setShared(nullptr); }

  // Picks the engine made last. There must be one already, since back() on an empty list is
  // undefined.
  kbtest::FakeWebViewEngine& engine() const { return *engines.engines().back(); }
  const std::shared_ptr<OneTimeLoadingWebView>& view() const {
    return controller->loadingWebView();
  }

  kbtest::UiWindowTestEnvironment ui;
  kbtest::ScopedFakeWebViewEngines engines;
  std::shared_ptr<kbtest::FakeUrlLauncher> launcher = std::make_shared<kbtest::FakeUrlLauncher>();
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  // Declared after the fake engines so that they are installed by the time the controller makes
  // its web view.
  std::shared_ptr<OneTimeLoadingWebViewController> controller =
      std::make_shared<OneTimeLoadingWebViewController>(
          *platform::Url::parse("https://example.com/licenses"), std::nullopt,
          std::string("Loading licences"));
};

TEST_F(OneTimeLoadingWebViewControllerTest, TheOverlayFadesAfterTheFirstLoadAndNeverReturns) {
  ASSERT_NE(view(), nullptr);
  EXPECT_EQ(controller->extendsToTopEdge(), false);
  EXPECT_TRUE(engine().scalesPageToFit());
  EXPECT_EQ(engine().currentRequest()->url().absoluteString(), "https://example.com/licenses");
  // A copy of the pointer keeps the overlay alive after the view has let go of it, so its
  // superview can still be checked at the end.
  const auto overlay = view()->loadingView();
  ASSERT_NE(overlay, nullptr);
  // Only one text is passed to the constructor, and it belongs in the bottom view; the top one
  // stays empty.
  EXPECT_EQ(overlay->bottomTextView()->text(), "Loading licences");
  EXPECT_EQ(overlay->topTextView()->text(), "");
  EXPECT_EQ(overlay->frame(), view()->bounds());

  engine().finishLoad("Licences");
  ui.run(0.25);
  // The two runs bracket the fade: at 0.25 s the overlay is still attached, at 0.75 s it must be
  // gone.
  EXPECT_EQ(overlay->superview(), view()) << "still fading";
  ui.run(0.5);
  EXPECT_EQ(view()->loadingView(), nullptr);
  EXPECT_EQ(overlay->superview(), nullptr);

  // A later load (a frame of the page) shows nothing.
  engine().navigate(platform::UrlRequest(*platform::Url::parse("https://example.com/frame")),
                    platform::WebViewNavigationType::Other);
  engine().finishLoad();
  ui.run(1);
  EXPECT_EQ(view()->loadingView(), nullptr);
  // Counting the subviews also catches an overlay that was added again without being reported by
  // loadingView.
  EXPECT_EQ(view()->subviews().size(), 1u);
}

// A failed load does not use up the one showing of the overlay. After two failures and a full
// second, longer than the fade takes, it is still there and fully opaque.
TEST_F(OneTimeLoadingWebViewControllerTest,
       FailuresBeforeAnyFinishKeepTheOverlayAndReachTheDelegate) {
  engine().failLoad(platform::UrlError::make(platform::UrlError::kNotConnectedToInternet));
  engine().loadRequest(platform::UrlRequest(*platform::Url::parse("https://example.com/again")));
  engine().failLoad(platform::UrlError::make(platform::UrlError::kTimedOut));
  ui.run(1);
  EXPECT_EQ(delegate->codes, (std::vector<long>{platform::UrlError::kNotConnectedToInternet,
                                                platform::UrlError::kTimedOut}));
  ASSERT_NE(view()->loadingView(), nullptr);
  EXPECT_EQ(view()->loadingView()->alpha(), 1);
}

TEST_F(OneTimeLoadingWebViewControllerTest, LinksOpenOutsideAndThePageStays) {
  engine().finishLoad("Licences");
  engine().clickLink("https://example.org/gpl");
  EXPECT_EQ(launcher->openedUrls(), (std::vector<std::string>{"https://example.org/gpl"}));
  // The click is handed to the launcher and refused in the web view, so no load begins and the
  // history keeps its single entry.
  EXPECT_FALSE(engine().isLoading());
  EXPECT_EQ(engine().historyUrls(), (std::vector<std::string>{"https://example.com/licenses"}));

  // Redirects and other loads go ahead in place.
  engine().navigate(platform::UrlRequest(*platform::Url::parse("https://example.com/post")),
                    platform::WebViewNavigationType::FormSubmitted);
  // A form submission differs from a link click only in its navigation type, and that is enough to
  // let it load in the page.
  EXPECT_TRUE(engine().isLoading());
}

}  // namespace
