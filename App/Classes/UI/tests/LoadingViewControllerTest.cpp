/*
 * Checks how a loading page is presented, laid out and dismissed over another screen. The main
 * concern is order: a dismissal may be asked for while the presentation is still under way, and it
 * then has to wait, keep its completion and run it once. The fixture puts a plain screen in a
 * window, and tests advance time with the environment's run call, so what is read before that call
 * is the state in between. Presenting must come before dismissing, and a page may be dismissed
 * once; breaking either rule ends the process.
 */
#include "App/Classes/UI/LoadingViewController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "App/Classes/UI/LoadingView.h"
#include "platform/ui/Window.h"
#include "tests/fixtures/UiTestEnvironment.h"

using platform::ViewController;

namespace {

class LoadingViewControllerTest : public ::testing::Test {
 protected:
  LoadingViewControllerTest() {
    ui.window->setRootViewController(screen);
    // Lets the window take in its root, so that the screen is in place before a test presents over
    // it.
    ui.run(0);
  }

  // Returns with the presentation started but not finished, since the run loop is not turned here.
  // A test chooses how far to let it go.
  std::shared_ptr<LoadingViewController> present(std::optional<std::string> top = std::nullopt,
                                                 std::optional<std::string> bottom = std::nullopt) {
    auto loading = std::make_shared<LoadingViewController>(std::move(top), std::move(bottom));
    loading->presentInViewController(screen);
    return loading;
  }

  kbtest::UiWindowTestEnvironment ui;
  std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
};

TEST_F(LoadingViewControllerTest, DismissalAskedAtOnceWaitsForThePresentationToFinish) {
  int completions = 0;
  const auto loading = present();
  // Asked for in the same turn as the presentation, so the page has not been displayed yet. The
  // checks below show the request being held: the page is still presented and the completion has
  // not run.
  loading->dismissWithCompletion([&] { ++completions; });
  EXPECT_TRUE(loading->hasCalledPresent());
  EXPECT_FALSE(loading->hasBeenDisplayed());
  EXPECT_EQ(screen->presentedViewController(), loading);
  EXPECT_EQ(completions, 0);

  // This one run covers both the end of the presentation and the dismissal that waited for it.
  // Counting the completions, and not just noting one, would catch a completion called twice.
  ui.run(1);
  EXPECT_TRUE(loading->hasBeenDisplayed());
  EXPECT_EQ(screen->presentedViewController(), nullptr);
  EXPECT_EQ(completions, 1);
}

TEST_F(LoadingViewControllerTest, DismissalAskedLaterTakesThePageAwayAtOnce) {
  const auto loading = present("Top", "Bottom");
  // Long enough for the page to be displayed, so the dismissal below has nothing to wait for.
  ui.run(5);
  ASSERT_TRUE(loading->hasBeenDisplayed());
  EXPECT_EQ(screen->presentedViewController(), loading);
  EXPECT_EQ(loading->loadingView()->topTextView()->text(), "Top");
  EXPECT_EQ(loading->loadingView()->bottomTextView()->text(), "Bottom");

  bool completed = false;
  loading->dismissWithCompletion([&] { completed = true; });
  ui.run(1);
  EXPECT_TRUE(completed);
  EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(LoadingViewControllerTest, WithoutTextsOnlyTheSpinnerShowsAndTheEmptyViewsStayMeasured) {
  const auto loading = present();
  ui.run(1);
  const auto view = loading->loadingView();
  view->layoutIfNeeded();
  EXPECT_TRUE(view->spinner()->isAnimating());
  // The middle of a 320 by 568 phone screen. The spinner is centred by itself, and the texts are
  // placed around it.
  EXPECT_EQ(view->spinner()->center(), (platform::Point{160, 284}));
  EXPECT_EQ(view->topTextView()->text(), "");
  // An empty text view is still measured and placed: its 16 points are padding alone.
  EXPECT_EQ(view->topTextView()->frame().size.width, 16);
  EXPECT_EQ(view->bottomTextView()->frame().size.width, 16);
  // 20 points (a phone's spacing) above and below the spinner.
  EXPECT_EQ(view->topTextView()->frame().maxY(), view->spinner()->frame().minY() - 20);
  EXPECT_EQ(view->bottomTextView()->frame().minY(), view->spinner()->frame().maxY() + 20);
}

TEST_F(LoadingViewControllerTest, LongBottomTextWrapsAtTheContentWidthOnAPhone) {
  const auto loading = present(std::nullopt, std::string(200, 'x'));
  ui.run(1);
  const auto view = loading->loadingView();
  view->layoutIfNeeded();
  EXPECT_EQ(view->bounds().size.width, 320);
  // The text is held to the phone's content width, 320 - 24 = 296, and centred, which leaves 12
  // points on either side.
  EXPECT_EQ(view->bottomTextView()->frame().size.width, 296);
  EXPECT_EQ(view->bottomTextView()->frame().midX(), 160);
  EXPECT_GT(view->bottomTextView()->frame().size.height, 2 * 17) << "wrapped over lines";
}

using LoadingViewControllerDeathTest = LoadingViewControllerTest;

// EXPECT_DEATH runs its statement in a child process, so the abort leaves the fixture here
// untouched and the test can go on to the second case. The alias gives the suite a name ending in
// DeathTest, and GoogleTest runs such suites ahead of the others.
TEST_F(LoadingViewControllerDeathTest, DismissingWithoutPresentingOrTwiceIsAProgrammingError) {
  EXPECT_DEATH(std::make_shared<LoadingViewController>(std::nullopt, std::nullopt)
                   ->dismissWithCompletion({}),
               "Dismissing without presenting");
  const auto loading = present();
  // Carried out in the test's own process and still pending when the next line asks again: a
  // second request is refused even before the first has been fulfilled. An empty completion is
  // accepted.
  loading->dismissWithCompletion({});
  EXPECT_DEATH(loading->dismissWithCompletion({}), "Dismissing view twice");
}

}  // namespace
