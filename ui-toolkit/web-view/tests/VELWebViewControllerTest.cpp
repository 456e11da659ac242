/*
 * Drives the web view controller through a fake engine whose loads finish, fail or redirect only
 * when a test says so, then checks what the user and the delegate get to see. The fixture puts one
 * controller at the root of a navigation controller, with a delegate that logs each notice in
 * order. Most tests show the screen, move the engine a step, and compare the title, spinner,
 * footer and log. The last test builds the toolbar alone and checks its frames.
 */
#include "ui-toolkit/web-view/VELWebViewController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/UrlError.h"
#include "platform/ui/WebViewError.h"
#include "platform/uidriver/UiDriver.h"
#include "tests/fixtures/FakeWebViewEngine.h"
#include "ui-toolkit/dialogs/VELAlertView.h"
#include "ui-toolkit/navigation/VELUINavigationHeaderView.h"
#include "ui-toolkit/navigation/tests/NavigationTestSupport.h"
#include "ui-toolkit/web-view/VELWebResources.h"
#include "ui-toolkit/web-view/VELWebViewToolbar.h"

namespace {

using ::testing::ElementsAre;

// Writes every notice to a log; refuses the listed URLs; may implement the actions callback.
class RecordingWebDelegate : public VELWebViewControllerDelegate {
 public:
  bool webViewControllerDidStartLoad(VELWebViewController&) override { return write("start"); }
  bool webViewControllerDidFinishLoad(VELWebViewController&) override { return write("finish"); }
  // The question is logged before it is answered, so a refused URL still leaves a "should" line. A
  // URL that is not refused gets the empty answer, which allows the load.
  std::optional<bool> webViewControllerShouldStartLoadWithRequest(
      VELWebViewController&, const platform::UrlRequest& request,
      platform::WebViewNavigationType) override {
    const auto url = request.url().absoluteString();
    write("should " + url);
    if (refused.contains(url)) return false;
    return std::nullopt;
  }
  bool webViewControllerDidFailWithError(VELWebViewController&,
                                         const platform::Error& error) override {
    return write("fail " + error.domain() + " " + std::to_string(error.code()));
  }
  // Has to be set before the delegate is handed to the controller in the tests that expect the
  // action button to appear at that point.
  bool implementsShowActionsForURL() const override { return showsActions; }
  void webViewControllerShowActionsForURL(VELWebViewController&,
                                          const std::optional<platform::Url>& url,
                                          const platform::Rect& fromRect,
                                          const std::shared_ptr<platform::View>& inView) override {
    write("actions " + (url ? url->absoluteString() : "none") + " " + fromRect.description());
    actionsView = inView;
  }

  std::vector<std::string> log;
  std::set<std::string> refused;
  bool showsActions = false;
  std::shared_ptr<platform::View> actionsView;

 private:
  // Answers true so that each notice counts as handled; for a failure this keeps the error dialog
  // away.
  bool write(const std::string& line) {
    log.push_back(line);
    return true;
  }
};

// Holds the screen under test and its helpers; the window, show, run and screen come from the
// navigation fixture.
class VELWebViewControllerTest : public ::testing::Test, public navtest::NavigationFixture {
 protected:
  VELWebViewControllerTest() { web->setDelegate(delegate); }

  // Shows the web screen as the root of a navigation controller in the window.
  void showWeb() {
    // Showing the screen starts its first load, which is still running on return. Clearing the log
    // drops that load's opening entries, so the first line a test sees is its "finish" or "fail".
    show(navigation);
    delegate->log.clear();
  }
  // The engine made last, which is the one of the screen shown last. The screen must have been
  // shown first, since back() on an empty list is undefined.
  kbtest::FakeWebViewEngine& engine() const { return *engines.engines().back(); }
  // Null when there is no footer or it is of another type, so tests assert it before they use the
  // buttons.
  std::shared_ptr<VELWebViewToolbar> toolbar() const {
    return std::dynamic_pointer_cast<VELWebViewToolbar>(web->footerView().value_or(nullptr));
  }
  void tap(const std::shared_ptr<platform::Button>& button) {
    button->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  }
  // Both halves matter: the indicator has to be in the navigation bar and also be turning.
  bool spinnerShown() const {
    return web->navigationItem.get()->rightBarButtonItem() == web->activityBarButtonItem() &&
           web->activityIndicator()->isAnimating();
  }
  std::optional<std::string> title() const { return web->title.get(); }
  std::string headerTitle() const {
    const auto header =
        std::dynamic_pointer_cast<VELUINavigationHeaderView>(navigation->headerView());
    // The fallback text differs from an empty title, so a missing header cannot pass a check for
    // "".
    return header ? header->titleLabel()->text() : "no header";
  }

  // Members are built in this order: the fake engines are in place before the controller exists,
  // and the controller exists before navigation wraps it.
  kbtest::ScopedFakeWebViewEngines engines;
  std::shared_ptr<RecordingWebDelegate> delegate = std::make_shared<RecordingWebDelegate>();
  std::shared_ptr<VELWebViewController> web =
      std::make_shared<VELWebViewController>(*platform::Url::parse("https://example.com/"));
  std::shared_ptr<VELUINavigationController> navigation = VELUINavigationController::create(web);
};

TEST_F(VELWebViewControllerTest, LoadsFollowTheTitleSpinnerAndToolbar) {
  EXPECT_EQ(VELWebResources::webLoadingString(), "Loading...");
  // The loading title is there from construction, before the screen is shown.
  EXPECT_EQ(title(), VELWebResources::webLoadingString());
  showWeb();
  ASSERT_TRUE(toolbar());
  EXPECT_TRUE(spinnerShown());
  EXPECT_TRUE(engine().scalesPageToFit());

  // White space at both ends of the page's title, line breaks and tabs included, is cut off.
  engine().finishLoad("  Home \n\t");
  EXPECT_EQ(title(), "Home");
  EXPECT_FALSE(web->isShowingLoadingTitle());
  EXPECT_FALSE(spinnerShown());
  EXPECT_EQ(web->navigationItem.get()->rightBarButtonItem(), nullptr);
  EXPECT_FALSE(toolbar()->backButton()->isEnabled());
  EXPECT_FALSE(toolbar()->forwardButton()->isEnabled());
  // Pushed, not modal: the default style hides the toolbar until the page can go back.
  EXPECT_TRUE(navigation->footerViewHidden());

  // A link begins a second load: the loading title and spinner return, and the first page becomes
  // history that back can reach once this one finishes.
  engine().clickLink("https://example.com/two");
  EXPECT_EQ(title(), VELWebResources::webLoadingString());
  EXPECT_TRUE(spinnerShown());
  engine().finishLoad("Two");
  EXPECT_EQ(title(), "Two");
  EXPECT_TRUE(toolbar()->backButton()->isEnabled());
  EXPECT_FALSE(navigation->footerViewHidden());

  // Going back is a load of its own, so it must be finished too. It leaves history only ahead,
  // which swaps the two buttons and hides the toolbar again.
  tap(toolbar()->backButton());
  engine().finishLoad("Home");
  EXPECT_EQ(title(), "Home");
  EXPECT_FALSE(toolbar()->backButton()->isEnabled());
  EXPECT_TRUE(toolbar()->forwardButton()->isEnabled());
  EXPECT_TRUE(navigation->footerViewHidden());

  tap(toolbar()->forwardButton());
  engine().finishLoad("Two");
  // This reload is left running on purpose, so the log below ends in "start" without a "finish".
  tap(toolbar()->reloadButton());
  EXPECT_TRUE(engine().isLoading());
  // Five loads in order: the first page, the link, back, forward and reload. The first shows only
  // its "finish" because showWeb cleared the rest; the toolbar's loads put the same question to
  // the delegate as a link does.
  EXPECT_THAT(delegate->log, ElementsAre("finish", "should https://example.com/two", "start",
                                         "finish", "should https://example.com/", "start", "finish",
                                         "should https://example.com/two", "start", "finish",
                                         "should https://example.com/two", "start"));
}

TEST_F(VELWebViewControllerTest, APushedScreenHidesOnlyItsOwnToolbar) {
  const auto below = screen("Below");
  const auto stack = VELUINavigationController::create(below);
  show(stack);
  // The footer is made visible first, so that finding it hidden later can only come from the web
  // screen.
  stack->setFooterViewHidden(false, false);
  const auto web2 =
      std::make_shared<VELWebViewController>(*platform::Url::parse("https://a.example/"));
  stack->pushViewController(web2, true);
  // Lets the animated push end, so that the web screen is on top before its page finishes loading.
  run(0.5);
  ASSERT_EQ(stack->topController(), web2);
  engines.engines().back()->finishLoad("A");
  EXPECT_TRUE(stack->footerViewHidden());
  EXPECT_EQ(web2->title.get(), "A");

  engines.engines().back()->clickLink("https://a.example/b");
  engines.engines().back()->finishLoad("B");
  EXPECT_FALSE(stack->footerViewHidden());

  // Covered by another screen, the web screen leaves that screen's footer alone.
  const auto above = screen("Above");
  stack->pushViewController(above, false);
  // Shown by hand after the push, because the style set next would hide the footer if the covered
  // screen still acted on it.
  stack->setFooterViewHidden(false, false);
  web2->setToolbarStyle(VELWebViewToolbarStyleNever);
  EXPECT_FALSE(stack->footerViewHidden());
}

TEST_F(VELWebViewControllerTest, ToolbarStylesDecideWhenTheToolbarShows) {
  showWeb();
  engine().finishLoad("Home");
  // With one page loaded and nothing to go back to, the default style hides the toolbar just as
  // WhenCanGoBack does. The bare value 7 shows it, as Always does. The default comes after a row
  // that shows the toolbar, so it has to do the hiding itself.
  const std::vector<std::pair<std::int32_t, bool>> hiddenByStyle = {
      {VELWebViewToolbarStyleAlways, false}, {VELWebViewToolbarStyleWhenCanGoBack, true},
      {VELWebViewToolbarStyleNever, true},   {7, false},
      {VELWebViewToolbarStyleDefault, true},
  };
  for (const auto& [style, hidden] : hiddenByStyle) {
    web->setToolbarStyle(style);
    EXPECT_EQ(navigation->footerViewHidden(), hidden) << "style " << style;
  }
}

TEST_F(VELWebViewControllerTest, TheDelegateDecidesLoadsButDialerLinksPassUnlessDisabled) {
  // The dialer links are refused as well, so they can load only if the delegate is not asked. The
  // scheme in mixed case must pass like the plain one.
  delegate->refused = {"https://blocked.example/", "tel:555", "FaceTime:someone"};
  showWeb();
  engine().finishLoad("Home");
  delegate->log.clear();

  // A refused link changes nothing on screen: no load, no loading title, and only the question in
  // the log.
  engine().clickLink("https://blocked.example/");
  EXPECT_FALSE(engine().isLoading());
  EXPECT_EQ(title(), "Home");
  EXPECT_THAT(delegate->log, ElementsAre("should https://blocked.example/"));

  for (const auto* url : {"tel:555", "FaceTime:someone"}) {
    delegate->log.clear();
    // With the default handling on, the log has "start" but no "should": the link went past the
    // delegate.
    web->setDisableDefaultDialerRequestHandling(false);
    engine().clickLink(url);
    EXPECT_TRUE(engine().isLoading()) << url;
    EXPECT_THAT(delegate->log, ElementsAre("start")) << url;
    // Ends the load so that the check after the second click cannot be met or spoiled by the first
    // one.
    engine().stopLoading();

    delegate->log.clear();
    // With the handling disabled the same link is put to the delegate, which refuses it, so no
    // load starts.
    web->setDisableDefaultDialerRequestHandling(true);
    engine().clickLink(url);
    EXPECT_FALSE(engine().isLoading()) << url;
    ASSERT_EQ(delegate->log.size(), 1u);
    EXPECT_TRUE(delegate->log[0].starts_with("should ")) << url;
  }
}

TEST_F(VELWebViewControllerTest, AnInterruptedLoadRestoresTheTitleQuietly) {
  showWeb();
  engine().finishLoad("Home");
  EXPECT_TRUE(navigation->footerViewHidden());
  delegate->log.clear();

  engine().clickLink("https://example.com/next");
  // A redirect asks the delegate again within the same load, so a second "should" appears without
  // a second "start".
  engine().redirect("https://example.com/other");
  // An interrupted frame load ends the load without a "fail" entry; the title goes back to that of
  // the last page that finished.
  engine().failLoad(platform::WebViewError::make(platform::WebViewError::kFrameLoadInterrupted));
  EXPECT_EQ(title(), "Home");
  EXPECT_FALSE(web->isShowingLoadingTitle());
  EXPECT_FALSE(spinnerShown());
  // A failure shows the toolbar whatever the style says, so that reload is at hand.
  EXPECT_FALSE(navigation->footerViewHidden());
  EXPECT_THAT(delegate->log, ElementsAre("should https://example.com/next", "start",
                                         "should https://example.com/other"));

  delegate->log.clear();
  // Reload asks for the page last finished, not the link that was interrupted. This time the
  // failure is a real one, so the delegate hears of it, and the old title still returns.
  tap(toolbar()->reloadButton());
  engine().failLoad(platform::UrlError::make(platform::UrlError::kNotConnectedToInternet));
  EXPECT_EQ(title(), "Home");
  EXPECT_THAT(delegate->log,
              ElementsAre("should https://example.com/", "start",
                          "fail UrlErrorDomain " +
                              std::to_string(platform::UrlError::kNotConnectedToInternet)));
}

TEST_F(VELWebViewControllerTest, AFailedFirstLoadLeavesNoTitle) {
  showWeb();
  EXPECT_EQ(headerTitle(), VELWebResources::webLoadingString());
  // No page has finished yet, so there is no earlier title to restore and the title becomes empty.
  engine().failLoad(platform::UrlError::make(platform::UrlError::kCannotFindHost));
  EXPECT_EQ(title(), std::nullopt);
  // What the user reads: the header keeps no loading text either.
  EXPECT_EQ(headerTitle(), "");
  EXPECT_FALSE(spinnerShown());
  EXPECT_THAT(delegate->log, ElementsAre("fail UrlErrorDomain " +
                                         std::to_string(platform::UrlError::kCannotFindHost)));
}

// A first page out of reach: reload, at hand in the toolbar, asks for it again; it fails again
// while still out of reach, and shows once back.
TEST_F(VELWebViewControllerTest, ReloadTriesAFirstPageThatFailedAgain) {
  showWeb();
  const auto offline = platform::UrlError::make(platform::UrlError::kCannotFindHost);
  // The same error is used for both failures, so both leave this same line in the log.
  const auto failed = "fail UrlErrorDomain " + std::to_string(offline.code());
  engine().failLoad(offline);
  EXPECT_FALSE(navigation->footerViewHidden());
  EXPECT_TRUE(toolbar()->reloadButton()->isEnabled());
  EXPECT_FALSE(toolbar()->backButton()->isEnabled());
  EXPECT_FALSE(toolbar()->forwardButton()->isEnabled());

  // The engine has no finished page to reload here, so the request has to be for the address the
  // controller was made with. It goes through the delegate like other loads.
  tap(toolbar()->reloadButton());
  EXPECT_TRUE(spinnerShown());
  EXPECT_EQ(title(), VELWebResources::webLoadingString());
  engine().failLoad(offline);
  EXPECT_FALSE(spinnerShown());
  EXPECT_EQ(title(), std::nullopt);
  EXPECT_FALSE(navigation->footerViewHidden());

  tap(toolbar()->reloadButton());
  engine().finishLoad("Home");
  EXPECT_EQ(title(), "Home");
  // The first failure stands without "should" and "start", which showWeb cleared; the two reloads
  // are logged in full.
  EXPECT_THAT(delegate->log, ElementsAre(failed, "should https://example.com/", "start", failed,
                                         "should https://example.com/", "start", "finish"));
}

// A page that failed keeps its bar, reload and all, when a screen that covered it goes, until
// a load starts again.
TEST_F(VELWebViewControllerTest, AFailedPageKeepsItsBarWhenWhatCoveredItGoes) {
  // Each cover goes up with animation and is given a second to settle before it is taken away; the
  // loop waits for the way back. The lambdas use the fixture by reference and run only inside this
  // test.
  const std::vector<std::pair<std::string, std::function<void()>>> covers{
      {"a sheet",
       [&] {
         navigation->presentViewController(std::make_shared<platform::ViewController>(), true);
         run(1);
         navigation->dismissViewController(true);
       }},
      {"a pushed screen",
       [&] {
         navigation->pushViewController(std::make_shared<platform::ViewController>(), true);
         run(1);
         navigation->popViewController(true);
       }},
  };
  showWeb();
  for (const auto& [name, cover] : covers) {
    SCOPED_TRACE(name);
    // In the first round the load begun by showWeb is still running; in the second it has failed,
    // so reload starts one. Either way failLoad has a load to fail.
    if (!engine().isLoading()) tap(toolbar()->reloadButton());
    engine().failLoad(platform::UrlError::make(platform::UrlError::kCannotFindHost));
    run(1);
    ASSERT_FALSE(navigation->footerViewHidden());
    cover();
    run(1);
    EXPECT_FALSE(navigation->footerViewHidden());
    EXPECT_EQ(headerTitle(), "");
    ASSERT_TRUE(toolbar());
    EXPECT_TRUE(toolbar()->reloadButton()->isEnabled());
  }
  // A page that loads, once the bar went with its load, stays without it when covered.
  tap(toolbar()->reloadButton());
  // A finished load ends the failed state, so the style decides again and hides the bar.
  engine().finishLoad("Home");
  navigation->presentViewController(std::make_shared<platform::ViewController>(), false);
  navigation->dismissViewController(false);
  run(1);
  EXPECT_TRUE(navigation->footerViewHidden());
  EXPECT_EQ(headerTitle(), "Home");
}

TEST_F(VELWebViewControllerTest, AFailureNoDelegateTakesIsShownInAnErrorDialog) {
  struct Case {
    bool delegateTakesIt;
    platform::Error error;
    bool shown;
  };
  const platform::Error offline = platform::UrlError::make(platform::UrlError::kCannotFindHost);
  // Only a real failure that no delegate handles is shown. A cancelled load and an interrupted
  // frame load stay silent even without a delegate.
  const std::vector<Case> cases{
      {false, offline, true},
      {true, offline, false},
      {false, platform::UrlError::make(platform::UrlError::kCancelled), false},
      {false, platform::WebViewError::make(platform::WebViewError::kFrameLoadInterrupted), false},
  };
  for (const auto& [delegateTakesIt, error, shown] : cases) {
    SCOPED_TRACE(error.description());
    // Each case gets a fresh controller, without a delegate unless the case sets one, so no title
    // or error carries over.
    auto page = std::make_shared<VELWebViewController>(*platform::Url::parse("http://a.test/"));
    if (delegateTakesIt) page->setDelegate(delegate);
    show(VELUINavigationController::create(page));
    platform::UiDriver driver;
    engines.engines().back()->failLoad(error);
    driver.wait(1);
    // The dialog is found by the error's own text, which must therefore appear in it word for
    // word.
    const auto text = driver.findByText(error.localizedDescription());
    EXPECT_EQ(text != nullptr, shown);
    // Closes the dialog, if there is one, so that it does not cover the next case's screen.
    if (const auto acknowledge =
            driver.findByIdentifier(VELAlertView::kAcknowledgeButtonAutomationIdentifier)) {
      driver.tap(*acknowledge);
      driver.wait(1);
    }
  }
}

TEST_F(VELWebViewControllerTest, TheActionButtonShowsOnlyForADelegateThatTakesActions) {
  showWeb();
  engine().finishLoad("Home");
  EXPECT_TRUE(toolbar()->actionButton()->isHidden());

  const auto actions = std::make_shared<RecordingWebDelegate>();
  actions->showsActions = true;
  // Changing the delegate updates the button at once, with no new load. The fixture's own delegate
  // does not take actions, hence the hidden button before.
  web->setDelegate(actions);
  EXPECT_FALSE(toolbar()->actionButton()->isHidden());
  tap(toolbar()->actionButton());
  // The delegate gets the page's URL and the button's frame together with the toolbar, the view
  // whose coordinates that frame is in.
  EXPECT_THAT(actions->log, ElementsAre("actions https://example.com/ " +
                                        toolbar()->actionButton()->frame().description()));
  EXPECT_EQ(actions->actionsView, toolbar());

  web->setDelegate(nullptr);
  EXPECT_TRUE(toolbar()->actionButton()->isHidden());
}

TEST_F(VELWebViewControllerTest, APresentedLoneScreenIsModalWithACloseButton) {
  auto presenter = std::make_shared<platform::ViewController>();
  window->setRootViewController(presenter);
  // The presented navigation controller holds the web screen alone, which is what makes the screen
  // modal.
  presenter->presentViewController(navigation, false);
  ASSERT_EQ(presenter->presentedViewController(), navigation);
  EXPECT_TRUE(web->isModal());
  engine().finishLoad("Home");
  // Modal: the default style shows the toolbar although the page cannot go back.
  EXPECT_FALSE(navigation->footerViewHidden());

  const auto close = web->navigationItem.get()->leftBarButtonItem();
  ASSERT_TRUE(close);
  ASSERT_TRUE(close->image.get());
  EXPECT_EQ(close->image.get()->size(), (platform::Size{20, 20}));
  EXPECT_TRUE(close->sendAction());
  // Gives the dismissal time to end; until then the presenter may still report the presented
  // screen.
  run(1);
  EXPECT_EQ(presenter->presentedViewController(), nullptr);
}

TEST_F(VELWebViewControllerTest, TheHeaderShadowShowsWhileThePageIsScrolledDown) {
  showWeb();
  const auto header =
      std::dynamic_pointer_cast<VELUINavigationHeaderView>(navigation->headerView());
  ASSERT_TRUE(header);
  // The shadow follows the offset both ways: it appears at 40 and goes again at 0.
  engine().scrollTo({0, 40});
  EXPECT_FALSE(header->bottomShadowHidden());
  engine().scrollTo({0, 0});
  EXPECT_TRUE(header->bottomShadowHidden());
}

TEST(VELWebViewToolbarTest, ButtonsSitLeftAndRightAtTheirFixedPlaces) {
  // Made without a controller, so the frames come from the toolbar's own setup alone.
  const auto toolbar = platform::View::make<VELWebViewToolbar>(platform::Rect{0, 0, 320, 50});
  EXPECT_EQ(toolbar->sizeThatFits({200, 10}), (platform::Size{200, 50}));
  EXPECT_EQ(toolbar->backButton()->frame(), (platform::Rect{10, 0, 44, 50}));
  EXPECT_EQ(toolbar->forwardButton()->frame(), (platform::Rect{64, 0, 44, 50}));
  EXPECT_EQ(toolbar->reloadButton()->frame(), (platform::Rect{118, 0, 44, 50}));
  const auto actionImage = VELWebResources::webActionImage();
  // Repeats the toolbar's own sum, with a missing image counted as zero wide, so the check holds
  // with or without the bundle: without it, 320 - 0 - 10 = 310.
  const float actionX = 320 - (actionImage ? actionImage->size().width : 0) - 10;
  EXPECT_EQ(toolbar->actionButton()->frame().origin.x, actionX);

  // The toolbar grows by 160: the left buttons stay where they were and the action button moves by
  // the full 160.
  toolbar->setFrame({0, 0, 480, 50});
  EXPECT_EQ(toolbar->reloadButton()->frame().origin.x, 118);
  EXPECT_EQ(toolbar->actionButton()->frame().origin.x, actionX + 160);
}

}  // namespace
