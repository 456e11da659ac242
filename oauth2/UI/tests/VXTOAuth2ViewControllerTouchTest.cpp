/*
 * Drives the sign-in screen from outside, with a fake web engine playing the page and a local TLS
 * server answering the token request. Most tests build a controller, show it on a navigation
 * stack, act as the page or the user, and then check three records: the outcome given to the
 * completion, the notifications in order, and the cookies in the storage. The cases cover a
 * finished sign-in, leaving, covering, and pages that fail or must wait.
 */
#include "oauth2/UI/VXTOAuth2ViewControllerTouch.h"

#include <gtest/gtest.h>

#include "oauth2/VXTOAuth2SignInInternal.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/UrlError.h"
#include "tests/fixtures/FakeWebViewEngine.h"
#include "tests/fixtures/ScopedTrustedCertificate.h"
#include "tests/fixtures/TestHttpServer.h"
#include "tests/fixtures/UiTestEnvironment.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

namespace {

using platform::Error;
using platform::Url;
using Reply = kbtest::TestHttpServer::Reply;

constexpr const char* kRedirect = "https://app.example/cb";
constexpr const char* kPage = "https://pages.example/auth";

// What the completion received. The count matters as much as the values, since the screen may
// report only once.
struct Outcome {
  int calls = 0;
  std::shared_ptr<VXTOAuth2Authentication> authentication;
  std::optional<Error> error;
};

// Gives each test its own window, engines, token server and cookie storage. The observers are
// registered before a controller exists, so no notification is missed.
class VXTOAuth2ViewControllerTouchTest : public ::testing::Test {
 protected:
  VXTOAuth2ViewControllerTouchTest() {
    // The reply to the code exchange; its access token "a" is what a finished sign-in should hold.
    server.route(
        "POST", "/o/oauth2/token",
        Reply::text(200, R"({"access_token":"a","refresh_token":"r"})", "application/json"));
    for (const char* name :
         {kVXTOAuth2WebViewStartedLoadingNotification, kVXTOAuth2WebViewStoppedLoadingNotification,
          kVXTOAuth2CookiesWillSwapOutNotification, kVXTOAuth2CookiesDidSwapInNotification}) {
      tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
          name, [this](const platform::Notification& notification) {
            const auto* kind =
                notification.userInfoValue<std::string>(kVXTOAuth2WebViewStopKindKey);
            // The kind of stop is appended when there is one, so a failed load is recorded as
            // "kVXTOAuth2WebViewStoppedLoading failed".
            notices.push_back(notification.name() + (kind ? " " + *kind : ""));
          }));
    }
  }

  std::shared_ptr<VXTOAuth2ViewControllerTouch> makeController(
      const VXTOAuth2SignInKind& kind = VXTOAuth2SignInKind::plain()) {
    auto authentication = VXTOAuth2Authentication::authenticationWithServiceProvider(
        "Veltra", Url::parse(server.url("/o/oauth2/token")), kRedirect, "client", "secret");
    // No keychain item name is given, so finishing leaves the keychain alone.
    auto made = VXTOAuth2ViewControllerTouch::create(
        authentication, Url::parse(kPage), std::nullopt,
        [this](VXTOAuth2ViewControllerTouch&, const auto& authentication, const auto& error) {
          ++outcome.calls;
          outcome.authentication = authentication;
          outcome.error = error;
        },
        kind);
    made->signIn()->setNetworkLossTimeoutInterval(0);
    auto web = platform::View::make<platform::WebView>();
    // The page's events reach the screen only through this delegate, which the controller does not
    // set itself.
    web->setDelegate(made);
    made->setWebView(web);
    made->view()->addSubview(web);
    // Replaces the fetchers' shared storage, so cookies do not leak between tests. It must be set
    // before the screen appears, when the web view is given the storage.
    made->setCookieStorage(cookies);
    return made;
  }
  // The screen pushed over a root screen in the window.
  void show(const std::shared_ptr<VXTOAuth2ViewControllerTouch>& controller) {
    navigation = VELUINavigationController::create(std::make_shared<platform::ViewController>());
    ui.window->setRootViewController(navigation);
    navigation->pushViewController(controller, false);
    // Runs long enough for the calls the screen defers by 0.5 to happen as well.
    ui.run(1);
  }
  // The engine of the web view made last, so a test that makes another one must take care which it
  // means.
  kbtest::FakeWebViewEngine& engine() const { return *engines.engines().back(); }
  static platform::HttpCookie cookie(const std::string& name) {
    return platform::HttpCookie(name, "v", "pages.example");
  }
  static std::vector<std::string> namesOf(const std::vector<platform::HttpCookie>& jar) {
    std::vector<std::string> names;
    for (const auto& stored : jar) names.push_back(stored.name());
    return names;
  }
  std::vector<std::string> cookieNames() const { return namesOf(cookies->cookies()); }

  kbtest::UiWindowTestEnvironment ui;
  kbtest::ScopedFakeWebViewEngines engines;
  kbtest::TestHttpServer server{kbtest::TestHttpServer::Transport::kTls};
  // Needs the server's certificate, so it is declared after the server; it is also undone before
  // the server goes.
  kbtest::ScopedTrustedCertificate trust{server.certificate()};
  std::shared_ptr<VXTCookieStorage> cookies = std::make_shared<VXTCookieStorage>();
  std::shared_ptr<VELUINavigationController> navigation;
  std::vector<platform::NotificationToken> tokens;
  std::vector<std::string> notices;
  Outcome outcome;
};

TEST_F(VXTOAuth2ViewControllerTouchTest, RedirectToTheRedirectURIEndsWithTheAuthentication) {
  const auto controller = makeController();
  show(controller);
  ASSERT_TRUE(engine().isLoading());
  EXPECT_EQ(engine().currentRequest()->url().host(), "pages.example");
  // The sign-in recognises its redirect URI, so the screen refuses the load and the code is
  // exchanged for tokens.
  engine().redirect(std::string(kRedirect) + "?code=abc");
  EXPECT_FALSE(engine().isLoading()) << "the redirect URI is not loaded";
  engine().clickLink("https://elsewhere.example/");
  EXPECT_EQ(engine().currentRequest()->url().host(), "elsewhere.example")
      << "every later load is allowed without asking the sign-in";

  // The exchange is a real request to the local server and finishes later, so the loop runs until
  // the completion is called.
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return outcome.calls > 0; }, 10));
  EXPECT_EQ(outcome.error, std::nullopt);
  EXPECT_EQ(outcome.authentication->accessToken(), "a");
  // The code from the redirect must be the one sent to the token endpoint.
  EXPECT_EQ(server.requests().at(0).body.find("code=abc") != std::string::npos, true);
}

TEST_F(VXTOAuth2ViewControllerTouchTest, LeavingWhileLoadingCancelsOnce) {
  const auto controller = makeController();
  show(controller);
  // Replaces a load still in progress. The first one fails as cancelled, which the screen
  // announces but does not pass to the sign-in.
  engine().clickLink("https://pages.example/second");
  EXPECT_EQ(notices,
            (std::vector<std::string>{
                "kVXTOAuth2CookiesWillSwapOut", "kVXTOAuth2WebViewStartedLoading",
                "kVXTOAuth2WebViewStoppedLoading failed", "kVXTOAuth2WebViewStartedLoading"}))
      << "the replaced load stops before the next starts";
  // Leaves only what the departure itself posts.
  notices.clear();

  // Popped from outside rather than by the screen's popView, so it counts as the user closing it.
  navigation->popViewController(false);
  ui.run(1);
  EXPECT_EQ(notices, (std::vector<std::string>{"kVXTOAuth2WebViewStoppedLoading cancelled",
                                               "kVXTOAuth2CookiesDidSwapIn"}));
  ASSERT_EQ(outcome.calls, 1);
  EXPECT_EQ(outcome.error->domain(), kVXTOAuth2ErrorDomain);
  EXPECT_EQ(outcome.error->code(), kVXTOAuth2ErrorWindowClosed);

  // The test still holds the controller, so its sign-in is alive and can try to report again.
  controller->signIn()->finishSignInWithError(Error("late", 1));
  EXPECT_EQ(outcome.calls, 1) << "nothing is reported after the final callback";
}

TEST_F(VXTOAuth2ViewControllerTouchTest, LeavingBeforeAnyLoadPostsNoStop) {
  const auto controller = makeController();
  // The sign-in still starts, but its request is dropped for lack of a web view. No start was
  // announced, so leaving has no stop to pair with it.
  controller->setWebView(nullptr);  // nothing loads
  show(controller);
  notices.clear();
  navigation->popViewController(false);
  ui.run(1);
  EXPECT_EQ(notices, (std::vector<std::string>{"kVXTOAuth2CookiesDidSwapIn"}));
}

TEST_F(VXTOAuth2ViewControllerTouchTest, CoveringKeepsTheSignInAndGivesTheAppItsCookies) {
  // Stands for a cookie the app had before the sign-in; it has to disappear while the screen shows
  // and come back afterwards.
  cookies->setCookies({cookie("app")});
  const auto controller = makeController();
  show(controller);
  EXPECT_TRUE(cookieNames().empty());
  EXPECT_TRUE(engine().cookies().empty()) << "the page is never sent the app's cookies";
  engine().setPageCookies({cookie("page")});
  EXPECT_EQ(cookieNames(), (std::vector<std::string>{"page"}));

  // The screen stays in the stack below the new one, so its sign-in goes on, yet the cookies are
  // swapped back.
  navigation->pushViewController(std::make_shared<platform::ViewController>(), false);
  ui.run(1);
  EXPECT_EQ(outcome.calls, 0) << "covered, not left";
  EXPECT_EQ(cookieNames(), (std::vector<std::string>{"app"}));

  // Uncovering swaps the cookies out again but does not start a second sign-in.
  navigation->popViewController(false);
  ui.run(1);
  EXPECT_EQ(cookieNames(), (std::vector<std::string>{"page"}))
      << "the page's cookies survive between showings";
  engine().clickLink("https://pages.example/next");
  EXPECT_EQ(namesOf(engine().cookies()), (std::vector<std::string>{"page"}));
  EXPECT_EQ(outcome.calls, 0);
}

TEST_F(VXTOAuth2ViewControllerTouchTest, ACodeCookieThePageSetsEndsTheSignIn) {
  // The same screen with another kind of sign-in, one that takes the code from a cookie instead of
  // a redirect.
  const VXTOAuth2SignInKind internal{
      [](auto authentication, auto authorizationURL, auto webRequestHandler,
         auto finishedHandler) -> std::shared_ptr<VXTOAuth2SignIn> {
        return VXTOAuth2SignInInternal::create(
            std::move(authentication), std::move(authorizationURL), std::move(webRequestHandler),
            std::move(finishedHandler));
      },
      &VXTOAuth2SignInInternal::standardVeltraAuthenticationForScope,
      &VXTOAuth2SignInInternal::veltraAuthorizationURL};
  const auto controller = makeController(internal);
  show(controller);
  platform::HttpCookie code("oauth_code", "from-cookie", "pages.example");
  code.setSecure(true);
  code.setHttpOnly(true);
  engine().setPageCookies({code});
  // The screen hands the storage to the sign-in when a page finishes loading, so the cookie has no
  // effect before this.
  engine().finishLoad();

  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return outcome.calls > 0; }, 10));
  EXPECT_EQ(outcome.error, std::nullopt);
  // Shows that the code came from the cookie, as no redirect took place.
  EXPECT_NE(server.requests().at(0).body.find("code=from-cookie"), std::string::npos);
  EXPECT_TRUE(cookieNames().empty()) << "the sign-in takes the code cookie out";
}

TEST_F(VXTOAuth2ViewControllerTouchTest, InitialHTMLComesFirstWithoutTheIndicator) {
  const auto controller = makeController();
  auto indicator = platform::View::make<platform::ActivityIndicatorView>();
  controller->setInitialActivityIndicator(indicator);
  // Has to be set before the screen shows, because the first request decides whether this page
  // comes first.
  controller->setInitialHTMLString("<p>wait</p>");
  show(controller);
  EXPECT_EQ(engine().loadedHtml(), "<p>wait</p>");
  // Nobody asked for the indicator, and initial HTML does not show it by default.
  EXPECT_FALSE(indicator->isAnimating());
  // The end of the HTML page is what sends the authorisation request, so the engine is loading
  // again at once.
  engine().finishLoad();
  ASSERT_TRUE(engine().isLoading());
  EXPECT_EQ(engine().currentRequest()->url().host(), "pages.example")
      << "the request follows the finished HTML page";
  EXPECT_FALSE(controller->initialHTMLString());
}

TEST_F(VXTOAuth2ViewControllerTouchTest, AClockBefore2011ShowsTheClockPageInstead) {
  // Exactly the limit, which still counts as a wrong clock.
  const auto clock = std::make_shared<platform::ManualClock>(1293840000);
  const auto previous = platform::Clock::shared();
  platform::Clock::setShared(clock);
  const auto controller = makeController();
  show(controller);
  // Put back before the assertions, since a failed ASSERT leaves the test and would keep the
  // manual clock for later ones.
  platform::Clock::setShared(previous);
  ASSERT_TRUE(engine().loadedHtml());
  EXPECT_NE(
      engine().loadedHtml()->find("<i>System Clock Incorrect</i><br>2011-01-01 00:00:00 +0000"),
      std::string::npos);
  EXPECT_EQ(controller->request(), std::nullopt) << "the sign-in cannot go on";
}

TEST_F(VXTOAuth2ViewControllerTouchTest, AFailingPageBeforeTheScreenIsUpReportsLater) {
  const auto controller = makeController();
  auto web = controller->webView();
  // Started by hand, so the page loads and fails while the screen has not appeared yet.
  controller->signIn()->startSigningIn();
  engine().failLoad(Error(platform::UrlError::kDomain, -1009,
                          {{platform::UrlError::kFailingUrlStringKey, std::string(kPage)}}));
  EXPECT_EQ(outcome.calls, 0) << "not before the screen is up";
  show(controller);
  // The failure was held back by a deferred task, which ran while the screen was being shown, and
  // it reached the completion once.
  ASSERT_EQ(outcome.calls, 1);
  EXPECT_EQ(outcome.error->code(), -1009);
}

}  // namespace
