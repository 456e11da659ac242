/*
 * Runs whole sign-ins through the web screen, with a fake web engine in place of a browser and a
 * loopback server giving the advice and the tokens. The fixture pushes the screen the service
 * hands over onto a navigation stack and records how the flow ends. Each test then plays the page
 * or the user: it finishes loads, sets the code cookie, pops the screen or closes a dialog. Server
 * replies need the main loop, so tests wait for the engine to start loading before they act on the
 * page.
 */
#include "Shared/SSOAuth/UI/SSOSignInViewController.h"

#include <gtest/gtest.h>

#include "Shared/SSOAuth/SSOError.h"
#include "Shared/SSOAuth/UI/SSOToolkitSignInScreens.h"
#include "Shared/SSOAuth/UI/tests/SSOUITestSupport.h"
#include "platform/ui/WebView.h"
#include "platform/uidriver/UiDriver.h"
#include "tests/fixtures/FakeWebViewEngine.h"
#include "ui-toolkit/common/VELResources.h"
#include "ui-toolkit/dialogs/VELDialogResources.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

namespace {

using platform::Error;

// Counts completions as well as keeping the last result, so a test can tell a flow that ended once
// from one that has not ended or ended twice.
struct Outcome {
  int calls = 0;
  std::shared_ptr<SSOIdentity> identity;
  std::optional<Error> error;
};

class SSOSignInViewControllerTest : public ::testing::Test {
 protected:
  // The screens have to be set before a sign-in starts. Making the stack the window's root puts
  // pushed screens in a live window, where the driver can find and tap their views.
  SSOSignInViewControllerTest() {
    service->setScreens(std::make_shared<SSOToolkitSignInScreens>());
    navigation = VELUINavigationController::create(std::make_shared<platform::ViewController>());
    support.ui.window->setRootViewController(navigation);
  }

  // Starts a sign-in whose web screen is pushed on the window's stack.
  void signIn() {
    service->signInWithController(
        [this](const std::shared_ptr<SSOSignInController>& controller) {
          // The cast gives null for any other kind of controller and the result is used at once,
          // so this helper fits just the flows that open the web screen.
          screen = std::dynamic_pointer_cast<SSOSignInViewController>(controller);
          // As for the maker's own sign-in page: the account comes from the ID token.
          screen->signIn()->setShouldFetchVeltraUserEmail(true);
          navigation->pushViewController(screen, false);
        },
        [this](const std::shared_ptr<SSOIdentity>& identity, const std::optional<Error>& error) {
          ++outcome.calls;
          outcome.identity = identity;
          outcome.error = error;
        });
  }
  // The newest engine. At least one web view must exist by then, so call this after signIn() has
  // pushed the screen.
  kbtest::FakeWebViewEngine& engine() const { return *engines.engines().back(); }

  // Must stay ahead of service, whose initializer calls support.makeService(); members are
  // initialized in the order they are declared.
  SSOUITestSupport support;
  kbtest::ScopedFakeWebViewEngines engines;
  platform::UiDriver driver;
  std::shared_ptr<SSOService> service = support.makeService();
  std::shared_ptr<VELUINavigationController> navigation;
  std::shared_ptr<SSOSignInViewController> screen;
  Outcome outcome;
};

TEST_F(SSOSignInViewControllerTest, SignsANewAccountInThroughThePage) {
  support.adviseEmbeddedPage();
  support.environment.server.route("POST", "/o/oauth2/token",
                                   SSOUITestSupport::tokenFor("77", "new@example.com"));
  signIn();
  // Checked without running the loop: the service hands over the controller before
  // signInWithController returns.
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->title.get(), "Sign in");
  EXPECT_FALSE(screen->extendsToTopEdge().value_or(true));
  // The page address comes from the advice reply, so loading starts some time after the push.
  ASSERT_TRUE(SSOUITestSupport::waitFor([&] { return engine().isLoading(); }));
  EXPECT_EQ(engine().currentRequest()->url().path(), support.pagePath());
  EXPECT_EQ(engine().currentRequest()->valueForHeader("X-Browser-View"), "embedded");

  // The cookie is in place before the load is reported as finished, just as a page sets it with
  // its response, so the screen can pick up the code when the load ends.
  support.pageSetsCode("the-code");
  engine().finishLoad("Signing in");
  ASSERT_TRUE(SSOUITestSupport::waitFor([&] { return outcome.calls == 1; }));
  // The streamed part is evaluated only if the assertion fails, so the empty optional is not
  // dereferenced on success.
  ASSERT_EQ(outcome.error, std::nullopt) << outcome.error->description();
  EXPECT_EQ(outcome.identity->userEmail(), "new@example.com");
  // "77" appears nowhere but in the ID token's claims, so finding it here shows that the account
  // was read from the token.
  EXPECT_EQ(service->identities().count("77"), 1u);
  EXPECT_NE(support.environment.requestsFor("/o/oauth2/token").at(0).body.find("code=the-code"),
            std::string::npos);
}

TEST_F(SSOSignInViewControllerTest, ThePageOpensInTheProvidersWebViewWhenThereIsOne) {
  struct Provider : SSOWebViewProvider {
    std::shared_ptr<platform::WebView> webView() override {
      ++asked;
      return view;
    }
    std::shared_ptr<platform::WebView> view = platform::View::make<platform::WebView>();
    int asked = 0;
  };
  // Has to be in the configuration before signIn(). The provider returns the same view on every
  // call, which lets the test compare it with the screen's view.
  const auto provider = std::make_shared<Provider>();
  support.configuration->setWebViewProvider(provider);
  support.adviseEmbeddedPage();
  signIn();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(provider->asked, 1);
  EXPECT_EQ(screen->view(), provider->view);
  ASSERT_TRUE(SSOUITestSupport::waitFor([&] { return engine().isLoading(); }));
  EXPECT_EQ(engines.engines().size(), 1u) << "no web view of its own";
  EXPECT_EQ(engine().currentRequest()->url().path(), support.pagePath());
}

TEST_F(SSOSignInViewControllerTest, LeavingThePageCancels) {
  support.adviseEmbeddedPage();
  signIn();
  ASSERT_TRUE(SSOUITestSupport::waitFor([&] { return engine().isLoading(); }));
  // Pops while the page is still loading. The loop then runs so that the cancellation can reach
  // the completion, which must come exactly once and without an identity.
  navigation->popViewController(false);
  support.ui.run(1);
  ASSERT_EQ(outcome.calls, 1);
  EXPECT_TRUE(SSOError::isCanceledError(*outcome.error));
  EXPECT_EQ(outcome.identity, nullptr);
}

TEST_F(SSOSignInViewControllerTest, AdviceFailuresAreShownAndEndAsCancel) {
  struct Case {
    SSOTestEnvironment::Reply advice;
    std::string title;
  };
  // An error inside a 200 reply counts as a server problem, while a 500 is shown as a connection
  // failure.
  const std::vector<Case> cases = {
      {SSOTestEnvironment::json(200, R"({"error":"server_error"})"),
       "The sign-in server had a problem. Please try again later."},
      {SSOTestEnvironment::json(500, "{}"), "No connection. Check your network and try again."},
  };
  for (const auto& c : cases) {
    // Both cases share the fixture, so the count from the round before has to go. The new advice
    // takes effect because the server route reads it at each request.
    outcome = {};
    support.setAdvice(c.advice);
    signIn();
    std::shared_ptr<platform::View> title;
    ASSERT_TRUE(SSOUITestSupport::waitFor([&] {
      return (title = driver.findByText(c.title)) != nullptr;
    })) << c.title;
    // Gives the flow time to end by itself, so the zero below shows that it really waits for the
    // dialog.
    support.ui.run(1);
    EXPECT_EQ(outcome.calls, 0) << "the flow ends once the dialog is closed";
    const auto acknowledge = driver.findByText(
        *VELDialogResources::dialogAcknowledgeString(*VELResources::sharedInstance()));
    ASSERT_NE(acknowledge, nullptr);
    driver.tap(*acknowledge);
    support.ui.run(1);
    ASSERT_EQ(outcome.calls, 1);
    EXPECT_TRUE(SSOError::isCanceledError(*outcome.error));
    // Closing the dialog ends the flow but the test takes the screen off the stack, so the next
    // case starts from the root again.
    navigation->popViewController(false);
    support.ui.run(1);
  }
}

TEST_F(SSOSignInViewControllerTest, TheSpinnerShowsOnlyForLongActivity) {
  support.adviseEmbeddedPage();
  signIn();
  ASSERT_TRUE(SSOUITestSupport::waitFor([&] { return engine().isLoading(); }));
  const auto indicator = screen->activityIndicator();
  ASSERT_NE(indicator, nullptr);
  EXPECT_EQ(screen->navigationItem.get()->rightBarButtonItem()->customView.get(), indicator);
  EXPECT_EQ(indicator->activityCount(), 1);
  engine().finishLoad();
  // Runs on well past the end of the load, so a delayed start of the spinner that was not called
  // off would show up here.
  support.ui.run(1);
  EXPECT_FALSE(indicator->activityIndicator()->isAnimating()) << "a short load shows nothing";

  engine().clickLink(support.environment.server.url("/next"));
  // Long enough for the spinner's delay to pass while the load is still open.
  support.ui.run(0.6);
  EXPECT_TRUE(indicator->activityIndicator()->isAnimating());
  engine().finishLoad();
  // No loop run in between: the spinner must stop as soon as the load ends.
  EXPECT_FALSE(indicator->activityIndicator()->isAnimating());
}

}  // namespace
