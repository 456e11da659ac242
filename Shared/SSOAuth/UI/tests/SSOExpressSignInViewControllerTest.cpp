/*
 * These tests drive the express sign-in screen through a real window: a store with zero, one or
 * two accounts becomes a service, the service a screen, and taps on its row lead to sign-in or to
 * the chooser. Accounts have to be stored before the service is made. The listener counts reports,
 * so a test can wait for a sign-in to end, or show that nothing was reported.
 */
#include "Shared/SSOAuth/UI/SSOExpressSignInViewController.h"

#include <gtest/gtest.h>

#include "Shared/SSOAuth/SSOError.h"
#include "Shared/SSOAuth/UI/SSOAccountSelectorViewController.h"
#include "Shared/SSOAuth/UI/tests/SSOUITestSupport.h"
#include "platform/uidriver/UiDriver.h"

namespace {

using platform::Error;

// Holds the latest report and the number of reports so far. Each report overwrites identity and
// error, so a test that expects several has to look at them between two calls.
class Listener final : public SSOExpressSignInViewControllerDelegate {
 public:
  void expressSignInViewControllerDidSignInIdentity(SSOExpressSignInViewController&,
                                                    const std::shared_ptr<SSOIdentity>& identity,
                                                    const std::optional<Error>& error) override {
    ++calls;
    this->identity = identity;
    this->error = error;
  }
  int calls = 0;
  std::shared_ptr<SSOIdentity> identity;
  std::optional<Error> error;
};

class SSOExpressSignInViewControllerTest : public ::testing::Test {
 protected:
  // Account "1" must be in the store before this runs, as at() throws for a missing key. A further
  // call builds a new service and screen and puts them in place of the old ones, while the
  // listener stays and keeps its count.
  void show(bool alwaysShowFooter = false) {
    service = support.makeService();
    service->markIdentityAsSelected(*service->identities().at("1"));
    screen = SSOExpressSignInViewController::create(service);
    screen->setSignInDelegate(listener);
    screen->setAlwaysShowSelectFooter(alwaysShowFooter);
    support.ui.window->setRootViewController(screen);
    support.ui.run(1);
  }
  // Searches the view tree anew on each call, so after a second show() it finds the row of the new
  // screen. It is null when no such view is found.
  std::shared_ptr<SSOExpressSignInContentView> row() const {
    return std::dynamic_pointer_cast<SSOExpressSignInContentView>(
        driver.findByClass("SSOExpressSignInContentView"));
  }

  SSOUITestSupport support;
  platform::UiDriver driver;
  std::shared_ptr<SSOService> service;
  std::shared_ptr<SSOExpressSignInViewController> screen;
  std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

TEST_F(SSOExpressSignInViewControllerTest, OneAccountNeedsNoChooserLink) {
  support.storeIdentity("1", "ada@example.com", "Ada");
  show();
  ASSERT_NE(row(), nullptr) << driver.dumpViewTree();
  EXPECT_EQ(row()->signInButton()->currentTitle(), "Continue as Ada");
  EXPECT_EQ(screen->footerView(), nullptr);

  // The same single account, now with the flag set: the footer appears although there is nothing
  // else to choose.
  show(true);
  EXPECT_EQ(screen->footerView(), row()->footerView()) << "asked to show it always";
}

TEST_F(SSOExpressSignInViewControllerTest, WithoutAnAccountThereIsNothingToContinueWith) {
  service = support.makeService();
  screen = SSOExpressSignInViewController::create(service);
  screen->setSignInDelegate(listener);
  support.ui.window->setRootViewController(screen);
  support.ui.run(1);
  ASSERT_NE(row(), nullptr);
  // A tap where the continue button sits on a row with an account.
  const auto& button = *row()->signInButton();
  const auto frame = button.frame();
  // The tap goes to a point on the screen and not to the button, so the test holds whether the
  // button is hidden, disabled or covered.
  driver.tap(row()->transformToScreen().apply(platform::Point{frame.midX(), frame.midY()}));
  support.ui.run(1);
  EXPECT_EQ(listener->calls, 0);
  // No advice request means that no sign-in was started, which a missing report alone would not
  // show: one could still be running.
  EXPECT_EQ(support.environment.requestsFor("/oauth2/v3/authadvice").size(), 0u);
  EXPECT_NE(screen->footerView(), nullptr) << "the way to sign in is the link";
}

TEST_F(SSOExpressSignInViewControllerTest, TwoAccountsOfferTheChooser) {
  support.storeIdentity("1", "anon@example.com");
  support.storeIdentity("2", "bob@example.com", "Bob");
  show();
  ASSERT_NE(row(), nullptr);
  EXPECT_EQ(row()->signInButton()->currentTitle(), "Continue") << "no full name";
  ASSERT_NE(screen->footerView(), nullptr);
  EXPECT_EQ(row()->chooseAccountLabel()->text(), "Choose another account");
  EXPECT_NE(screen->footerView()->window(), nullptr) << "shown below the row";

  // The link opens the chooser; a cancelled chooser reports nothing.
  driver.tap(*row()->chooseAccountLabel());
  support.ui.run(1);
  const auto close =
      driver.findByIdentifier(SSOAccountSelectorViewController::kCloseButtonIdentifier);
  ASSERT_NE(close, nullptr) << driver.dumpViewTree();
  driver.tap(*close);
  support.ui.run(1);
  EXPECT_EQ(listener->calls, 0);
}

TEST_F(SSOExpressSignInViewControllerTest, ContinueSignsTheAccountInAndReportsAnyOutcome) {
  support.storeIdentity("1", "ada@example.com", "Ada");
  support.setAdvice(SSOTestEnvironment::json(200, R"({"error":"invalid_token"})"));
  show();
  driver.tap(*row()->signInButton());
  // The answer comes over the network, so the report arrives some time after the tap.
  ASSERT_TRUE(SSOUITestSupport::waitFor([&] { return listener->calls == 1; }));
  ASSERT_TRUE(listener->error);
  EXPECT_EQ(listener->error->code(), kSSOErrorInvalidToken);

  support.setAdvice(SSOTestEnvironment::json(200, R"({"advice_code":"KEYCHAIN"})"));
  driver.tap(*row()->signInButton());
  ASSERT_TRUE(SSOUITestSupport::waitFor([&] { return listener->calls == 2; }));
  // The listener held the invalid token error until this report replaced it, so an empty error can
  // come from the second call alone.
  EXPECT_EQ(listener->error, std::nullopt);
  EXPECT_EQ(listener->identity->userID(), "1");
}

}  // namespace
