/*
 * These tests run whole sign-in, switch and removal flows of the interface controller against a
 * fake server, fake web engines and taps on a real view tree. A test stores accounts, makes the
 * service and controller, starts a flow with a recording block, acts as the user, and then checks
 * the one report and that the screens are gone. With known accounts a flow opens on the chooser,
 * without them on the web sign-in screen. Server replies must be in place before the step that
 * asks for them.
 */
#include "Shared/SSOAuth/UI/SSOInterfaceController.h"

#include <gtest/gtest.h>

#include "Shared/SSOAuth/SSOError.h"
#include "Shared/SSOAuth/SSOKeychain.h"
#include "Shared/SSOAuth/UI/SSOAccountSelectorIdentityContentViewObject.h"
#include "Shared/SSOAuth/UI/SSOAccountSelectorViewController.h"
#include "Shared/SSOAuth/UI/SSOSignInViewController.h"
#include "Shared/SSOAuth/UI/SSOToolkitSignInScreens.h"
#include "Shared/SSOAuth/UI/tests/SSOUITestSupport.h"
#include "platform/net/UrlError.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/uidriver/UiDriver.h"
#include "platform/uidriver/ViewFinder.h"
#include "tests/fixtures/FakeWebViewEngine.h"
#include "ui-toolkit/common/VELResources.h"
#include "ui-toolkit/dialogs/VELDialogResources.h"
#include "ui-toolkit/dialogs/VELModalView.h"
#include "ui-toolkit/dialogs/VELModalWindowController.h"

namespace {

using platform::Error;
using Identity = std::shared_ptr<SSOIdentity>;

// The last report of a sign-in and the number of reports; calls shows that a flow reports once and
// not twice.
struct SignInOutcome {
  int calls = 0;
  Identity identity;
  std::optional<Error> error;
};

// The last report of a switch. A cancel has an error; a switch has an old and a new identity and
// no error; signing out of the app has the old identity, a null new one and no error.
struct SwitchOutcome {
  int calls = 0;
  Identity oldIdentity;
  Identity newIdentity;
  std::optional<Error> error;
};

class SSOInterfaceControllerTest : public ::testing::Test {
 protected:
  // With this advice a known account signs in without a web page. Tests that need the page ask for
  // it with adviseEmbeddedPage(), and tests of failures set a reply of their own.
  SSOInterfaceControllerTest() {
    support.ui.window->setRootViewController(root);
    support.setAdvice(SSOTestEnvironment::json(200, R"({"advice_code":"KEYCHAIN"})"));
  }
  // A flow a test leaves open ends as a cancel.
  ~SSOInterfaceControllerTest() override {
    // The recording blocks write into this fixture, so an open flow has to report now, while the
    // members still exist. A test that let go of its controller has nothing to cancel here.
    if (controller) controller->cancelAndDismissAnimated(false);
    support.ui.run(1);
  }

  // Call this after storing the accounts. The app name is set before the service is made and turns
  // up in texts such as "Use Kestrelbox without signing in". Service and controller of an earlier
  // call are replaced.
  std::shared_ptr<SSOService> makeService() {
    support.configuration->setShortAppName("Kestrelbox");
    service = support.makeService();
    service->setScreens(std::make_shared<SSOToolkitSignInScreens>());
    controller = SSOInterfaceController::create(service);
    return service;
  }
  // The block keeps a plain pointer to the fixture, so it must not run after the test has ended.
  SSOInterfaceController::SignInBlock recordSignIn() {
    return [this](const Identity& identity, const std::optional<Error>& error) {
      ++signIn.calls;
      signIn.identity = identity;
      signIn.error = error;
    };
  }
  SSOInterfaceController::SwitchAccountBlock recordSwitch() {
    return [this](const Identity& oldIdentity, const Identity& newIdentity,
                  const std::optional<Error>& error) {
      ++switched.calls;
      switched.oldIdentity = oldIdentity;
      switched.newIdentity = newIdentity;
      switched.error = error;
    };
  }
  // The screen on top of the presented stack.
  std::shared_ptr<platform::ViewController> top() const {
    // Null when nothing is presented, and also when what is presented is not a navigation
    // controller of this type.
    const auto navigation =
        std::dynamic_pointer_cast<VELUINavigationController>(root->presentedViewController());
    return navigation ? navigation->topController() : nullptr;
  }
  // Null as well when another screen, such as the web sign-in, is on top of the stack; the tests
  // use that to tell where the user is.
  std::shared_ptr<SSOAccountSelectorViewController> chooser() const {
    return std::dynamic_pointer_cast<SSOAccountSelectorViewController>(top());
  }
  // Waits until the chooser's profile fetches and their pictures are in and the rows shown
  // again: a row redrawn under a finger may lose its tap.
  void settle() {
    // Without accounts the loop has nothing to check and the wait ends at once. With them, each
    // account needs its profile, its picture and its cover image in the cache.
    ASSERT_TRUE(SSOUITestSupport::waitFor([&] {
      const auto& source = service->profileSource();
      for (const auto& [userID, identity] : service->identities())
        if (!source->cachedProfileForIdentity(identity) ||
            !source->cachedProfileImageForIdentity(identity) ||
            !source->cachedCoverImageForIdentity(identity))
          return false;
      return true;
    }));
    support.ui.run(1);
  }
  void tapText(const std::string& text) {
    settle();
    const auto view = driver.findByText(text);
    // A failed assertion leaves just this helper, not the test, so the message carries the text
    // and the view tree to show which tap went missing.
    ASSERT_NE(view, nullptr) << text << "\n" << driver.dumpViewTree();
    driver.tap(*view);
    support.ui.run(1);
  }
  void tapIdentifier(const std::string& identifier) {
    settle();
    const auto view = driver.findByIdentifier(identifier);
    ASSERT_NE(view, nullptr) << identifier << "\n" << driver.dumpViewTree();
    driver.tap(*view);
    support.ui.run(1);
  }
  // Taps the button of that title on the visible alert.
  void tapAlertButton(const std::string& title) {
    settle();
    const auto alert = controller->visibleAlertView();
    ASSERT_NE(alert, nullptr);
    // The search starts at the alert because rows behind it can have a button of the same title:
    // "Remove account" stands on both the row and the confirmation.
    const auto button = platform::ViewFinder::find(alert, platform::ViewFinder::showingText(title));
    ASSERT_NE(button, nullptr) << title;
    driver.tap(*button);
    support.ui.run(1);
  }
  // What a finger at the point (in screen space) touches: the topmost window's view there.
  static std::shared_ptr<platform::View> viewAt(platform::Point point) {
    // The list is walked from its end, where the topmost window is. The inverted transform takes
    // the screen point into the window's own space; a window that has nothing at that point lets
    // the search go on to the one below.
    const auto windows = platform::Screen::main()->windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
      if ((*it)->isHidden()) continue;
      if (auto hit = (*it)->hitTest((*it)->transformToScreen().inverted().apply(point))) return hit;
    }
    return nullptr;
  }
  // A view counts as inside itself, and a null view is inside nothing, so the result of viewAt()
  // can be passed without a check.
  static bool isInside(std::shared_ptr<platform::View> view, const platform::View& ancestor) {
    for (; view; view = view->superview())
      if (view.get() == &ancestor) return true;
    return false;
  }
  // Uses bounds and not frame, because the view's transform starts from its own coordinates and
  // not from those of its superview.
  static platform::Point centreOf(const platform::View& view) {
    const auto bounds = view.bounds();
    return view.transformToScreen().apply(platform::Point{bounds.midX(), bounds.midY()});
  }
  // Whether the text shows where a finger can reach it (nothing covers it).
  bool canTouchText(const std::string& text) const {
    const auto view = driver.findByText(text);
    if (!view || !view->window()) return false;
    const auto hit = viewAt(centreOf(*view));
    // Both directions count: the hit may be a part of the text's view, or a button or row that
    // holds the label and takes the touch for it. A dialog on top gives a view that is neither, so
    // covered text fails.
    return hit && (isInside(hit, *view) || isInside(view, *hit));
  }
  // Taps the text where it shows, once a finger can reach it.
  void tapVisibleText(const std::string& text) {
    // Unlike tapText(), this sends the tap to a point on the screen, so whatever lies on top there
    // gets it. The wait covers dialogs that are still on their way in.
    ASSERT_TRUE(SSOUITestSupport::waitFor([&] { return canTouchText(text); }))
        << text << "\n"
        << driver.dumpViewTree();
    driver.tap(centreOf(*driver.findByText(text)));
    support.ui.run(1);
  }
  // Gives the engine made last. At least one has to exist, so callers first wait for a screen that
  // uses one.
  kbtest::FakeWebViewEngine& engine() const { return *engines.engines().back(); }
  // Lets the page of the sign-in screen end with a new account.
  void signInOnPage(const std::string& userID, const std::string& email) {
    const auto screen = std::dynamic_pointer_cast<SSOSignInViewController>(top());
    ASSERT_NE(screen, nullptr);
    // The order matters from here on: the token reply has to be ready before the page ends, and
    // the code has to be set before the load finishes, because finishing sets off the exchange.
    // For user "7" the code is "code-7".
    screen->signIn()->setShouldFetchVeltraUserEmail(true);
    support.environment.server.route("POST", "/o/oauth2/token",
                                     SSOUITestSupport::tokenFor(userID, email));
    ASSERT_TRUE(SSOUITestSupport::waitFor([&] { return engine().isLoading(); }));
    support.pageSetsCode("code-" + userID);
    engine().finishLoad();
  }

  SSOUITestSupport support;
  kbtest::ScopedFakeWebViewEngines engines;
  platform::UiDriver driver;
  std::shared_ptr<platform::ViewController> root = std::make_shared<platform::ViewController>();
  std::shared_ptr<SSOService> service;
  std::shared_ptr<SSOInterfaceController> controller;
  SignInOutcome signIn;
  SwitchOutcome switched;
};

TEST_F(SSOInterfaceControllerTest, WithoutAccountsTheWebScreenSignsIn) {
  makeService();
  support.adviseEmbeddedPage();
  controller->startSignIn(recordSignIn());
  ASSERT_TRUE(SSOUITestSupport::waitFor([&] { return top() != nullptr; }));
  EXPECT_NE(std::dynamic_pointer_cast<SSOSignInViewController>(top()), nullptr);
  EXPECT_NE(driver.findByIdentifier("kSSOAccessibilityIdentifierSignInCloseButton"), nullptr);

  signInOnPage("7", "new@example.com");
  ASSERT_TRUE(SSOUITestSupport::waitFor([&] { return signIn.calls == 1; }));
  ASSERT_EQ(signIn.error, std::nullopt);
  EXPECT_EQ(signIn.identity->userEmail(), "new@example.com");
  EXPECT_EQ(service->recentlySelectedIdentity(), signIn.identity) << "marked as selected";
  // The report comes before the screens are checked; this run lets the dismissal finish.
  support.ui.run(1);
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_EQ(controller->navigationController(), nullptr);
}

TEST_F(SSOInterfaceControllerTest, ClosingTheWebScreenCancels) {
  makeService();
  support.adviseEmbeddedPage();
  controller->startSignIn(recordSignIn());
  // Once the advice is in, nothing of the flow is left on the network.
  ASSERT_TRUE(SSOUITestSupport::waitFor(
      [&] { return !engines.engines().empty() && engine().isLoading(); }));
  tapIdentifier("kSSOAccessibilityIdentifierSignInCloseButton");
  EXPECT_EQ(root->presentedViewController(), nullptr) << "the screens are gone at once";
  // The screens go at once, but the report may come later, so it is waited for.
  ASSERT_TRUE(SSOUITestSupport::waitFor([&] { return signIn.calls == 1; }));
  EXPECT_EQ(signIn.identity, nullptr);
  EXPECT_TRUE(SSOError::isCanceledError(*signIn.error));
}

TEST_F(SSOInterfaceControllerTest, AFailedSignInLeavesTheUserWhereTheyStarted) {
  makeService();
  // This test makes a controller for each flow in the button's handler. Without the fixture's own,
  // nothing but those flows can put up a screen or dialog.
  controller.reset();
  // The user's own screen with a button that starts a sign-in; like the app's owners, the
  // button's owner lets go of the flow once it has reported.
  const auto start = platform::Button::make(platform::ButtonType::System, {100, 300, 120, 44});
  start->setTitle("Start", platform::ControlStateNormal);
  root->view()->addSubview(start);
  std::shared_ptr<SSOInterfaceController> flow;
  start->addHandler(
      [&](platform::Control&) {
        flow = SSOInterfaceController::create(service);
        flow->startSignIn([&](const Identity& identity, const std::optional<Error>& error) {
          ++signIn.calls;
          signIn.identity = identity;
          signIn.error = error;
          // This drops the owner's reference while the controller is still inside its report, so
          // the controller has to get through the rest of that call without it.
          flow.reset();
        });
      },
      platform::ControlEventTouchUpInside);
  support.ui.run(1);
  const platform::Point header{22, 42};  // where the close button of the sign-in screen sits
  // Checked once before any flow, so that the same check after each flow means that the screen is
  // as it was.
  ASSERT_TRUE(isInside(viewAt(header), *root->view()));

  // A reply of the server and the text the user should see for it: a failed request and an
  // answered one with an error lead to different dialogs.
  struct Case {
    SSOTestEnvironment::Reply advice;
    std::string title;
  };
  const std::vector<Case> cases = {
      {SSOTestEnvironment::json(500, "{}"), "No connection. Check your network and try again."},
      {SSOTestEnvironment::json(200, R"({"error":"server_error"})"),
       "The sign-in server had a problem. Please try again later."},
  };
  const auto acknowledge =
      *VELDialogResources::dialogAcknowledgeString(*VELResources::sharedInstance());
  // Two replies with three endings each make six flows in a row over the same screen and service,
  // so anything one flow left behind would get in the way of the next.
  for (const auto& c : cases) {
    support.setAdvice(c.advice);
    // Twice acknowledged, then cancelled with the screen it was over (as when the app replaces
    // that screen): each way, the flow ends and nothing of it stays.
    for (const bool acknowledged : {true, true, false}) {
      SCOPED_TRACE(c.title + (acknowledged ? ", acknowledged" : ", cancelled"));
      // Cleared for each flow, so that one call is expected each time and an old error cannot pass
      // for a new one.
      signIn = {};
      tapVisibleText("Start");
      // A tap on the message closes nothing. It succeeds when the text can be touched, and the
      // flow still has no report afterwards.
      tapVisibleText(c.title);  // the dialog is up, and on top
      EXPECT_EQ(signIn.calls, 0);
      if (acknowledged) {
        tapVisibleText(acknowledge);
      } else {
        // This closes the dialog from outside, without its button, and the flow must still take
        // that as its end.
        VELModalWindowController::sharedController().cancelModalViews();
        support.ui.run(1);
      }
      ASSERT_EQ(signIn.calls, 1);
      EXPECT_TRUE(SSOError::isCanceledError(*signIn.error));
      // Back where they started: the header and the button are the user's screen again.
      EXPECT_TRUE(isInside(viewAt(header), *root->view())) << driver.dumpViewTree();
      EXPECT_TRUE(canTouchText("Start"));
      EXPECT_EQ(root->presentedViewController(), nullptr);
    }
  }
}

TEST_F(SSOInterfaceControllerTest, AnAccountThatCannotBeAddedLeavesTheUserOnTheChooser) {
  support.storeIdentity("1", "ada@example.com", "Ada");
  makeService();
  controller->startSwitchAccount(service->identities().at("1"), recordSwitch());
  // The chooser is already open; this reply is for the advice request that adding an account
  // sends.
  support.setAdvice(SSOTestEnvironment::json(500, "{}"));
  const auto acknowledge =
      *VELDialogResources::dialogAcknowledgeString(*VELResources::sharedInstance());
  // The second round shows that the first failure left a chooser that still works, with its add
  // row in reach.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(attempt);
    settle();
    tapVisibleText("Add another account");
    tapVisibleText("No connection. Check your network and try again.");
    tapVisibleText(acknowledge);
    EXPECT_EQ(top(), chooser()) << "the sign-in screen is gone";
    EXPECT_TRUE(canTouchText("Ada"));
    EXPECT_EQ(switched.calls, 0) << "the flow goes on";
  }
  // Closing the chooser is what ends the flow, with one report after two failed attempts.
  tapIdentifier(SSOInterfaceController::kCloseButtonIdentifier);
  EXPECT_EQ(switched.calls, 1);
}

TEST_F(SSOInterfaceControllerTest, ChoosingAKnownAccountSignsItIn) {
  support.storeIdentity("1", "ada@example.com", "Ada");
  support.storeIdentity("2", "bob@example.com", "Bob");
  makeService();
  // The test gives up its own reference after the start and watches through the weak one whether
  // the running flow keeps the controller alive.
  std::weak_ptr<SSOInterfaceController> weak = controller;
  controller->startSignIn(recordSignIn());
  controller.reset();
  EXPECT_FALSE(weak.expired()) << "the flow keeps its controller";
  auto selector = chooser();
  ASSERT_NE(selector, nullptr);
  EXPECT_EQ(selector->title.get(), "Select");
  EXPECT_EQ(selector->signedInIdentity(), nullptr);
  EXPECT_NE(selector->closeButton(), nullptr);

  tapText("Bob");
  ASSERT_TRUE(SSOUITestSupport::waitFor([&] { return signIn.calls == 1; }));
  ASSERT_EQ(signIn.error, std::nullopt);
  EXPECT_EQ(signIn.identity->userID(), "2");
  EXPECT_TRUE(service->identities().at("2")->isSignedIn());
  support.ui.run(1);
  EXPECT_EQ(root->presentedViewController(), nullptr);
  // The test lets go of the chooser as well, so that its own pointer cannot delay what is expected
  // next.
  selector.reset();
  EXPECT_TRUE(SSOUITestSupport::waitFor([&] { return weak.expired(); }))
      << "let go once reported and its profile fetches are done";
}

TEST_F(SSOInterfaceControllerTest, SwitchingReportsOldAndNewOrACancel) {
  support.storeIdentity("1", "ada@example.com", "Ada");
  support.storeIdentity("2", "bob@example.com", "Bob");
  makeService();
  const auto ada = service->identities().at("1");

  // Three flows follow, each with one way to end: the account already signed in, another account,
  // and no account at all. The outcome is cleared and a new controller made between them.
  controller->startSwitchAccount(ada, recordSwitch());
  ASSERT_NE(chooser(), nullptr);
  EXPECT_EQ(chooser()->signedInIdentity(), ada);
  tapText("Ada");
  ASSERT_EQ(switched.calls, 1) << "the account already signed in closes as a cancel";
  EXPECT_TRUE(SSOError::isCanceledError(*switched.error));
  EXPECT_EQ(root->presentedViewController(), nullptr);

  switched = {};
  // Ada is marked as selected first, so that finding Bob as the recent account afterwards shows
  // that the switch marked him.
  service->markIdentityAsSelected(*ada);
  controller = SSOInterfaceController::create(service);
  controller->startSwitchAccount(ada, recordSwitch());
  tapText("Bob");
  ASSERT_TRUE(SSOUITestSupport::waitFor([&] { return switched.calls == 1; }));
  EXPECT_EQ(switched.oldIdentity, ada);
  EXPECT_EQ(switched.newIdentity->userID(), "2");
  EXPECT_EQ(switched.error, std::nullopt);
  EXPECT_EQ(service->recentlySelectedIdentity()->userID(), "2");
  support.ui.run(1);

  switched = {};
  controller = SSOInterfaceController::create(service);
  controller->startSwitchAccount(ada, recordSwitch());
  tapText("Use Kestrelbox without signing in");
  // No wait is needed here: the report is in by the time the tap has been handled, as no server
  // has to be asked.
  ASSERT_EQ(switched.calls, 1);
  EXPECT_EQ(switched.oldIdentity, ada);
  EXPECT_EQ(switched.newIdentity, nullptr);
  EXPECT_EQ(switched.error, std::nullopt) << "signing out of this app";
}

TEST_F(SSOInterfaceControllerTest, AddingAnAccountFromTheChooser) {
  support.storeIdentity("1", "ada@example.com", "Ada");
  makeService();
  const auto ada = service->identities().at("1");
  controller->startSwitchAccount(ada, recordSwitch());
  // Replaces the fixture's default advice, so that adding an account leads to a web page and not
  // straight to a sign-in.
  support.adviseEmbeddedPage();
  tapIdentifier(SSOAccountSelectorViewController::kAddAccountIdentifier);
  ASSERT_TRUE(SSOUITestSupport::waitFor([&] { return engines.engines().size() == 1; }));
  EXPECT_NE(std::dynamic_pointer_cast<SSOSignInViewController>(top()), nullptr)
      << "pushed on the chooser's stack";
  const auto left = std::dynamic_pointer_cast<SSOSignInViewController>(top())
                        ->navigationItem.get()
                        ->leftBarButtonItem();
  // Passes when there is no left button, when it has no custom view, or when that view is a
  // different one, so a way back to the chooser would be allowed.
  EXPECT_TRUE(!left || !left->customView.get() ||
              left->customView.get()->accessibilityIdentifier() !=
                  "kSSOAccessibilityIdentifierSignInCloseButton")
      << "without a close button";

  signInOnPage("9", "new@example.com");
  ASSERT_TRUE(SSOUITestSupport::waitFor([&] { return switched.calls == 1; }));
  EXPECT_EQ(switched.oldIdentity, ada);
  EXPECT_EQ(switched.newIdentity->userID(), "9");
  EXPECT_EQ(switched.error, std::nullopt);
  support.ui.run(1);
  EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(SSOInterfaceControllerTest, RemovingAnAccountThenClosingReportsASignOut) {
  support.storeIdentity("1", "ada@example.com", "Ada");
  support.storeIdentity("2", "bob@example.com", "Bob");
  makeService();
  const auto ada = service->identities().at("1");
  controller->startSwitchAccount(ada, recordSwitch());
  const auto selector = chooser();
  ASSERT_NE(selector, nullptr);
  EXPECT_EQ(selector->manageButton()->title.get(), "Manage");

  // Remove mode changes the bars and the rows together: the title and the manage button's text
  // change, the close button goes and the add row has no index path any more.
  selector->toggleRemove();
  EXPECT_TRUE(selector->isRemoving());
  EXPECT_EQ(selector->title.get(), "Manage");
  EXPECT_EQ(selector->manageButton()->title.get(), "Cancel");
  EXPECT_EQ(selector->navigationItem.get()->leftBarButtonItems.get().size(), 0u)
      << "the close button is put aside";
  EXPECT_FALSE(selector->addAccountIndexPath());

  support.ui.run(1);
  // The rows' remove buttons share one title, so Ada's is told apart by its accessibility value,
  // which is the e-mail address.
  const auto removeButtons = driver.findAllByClass("VELButton");
  std::shared_ptr<platform::View> adaRemove;
  for (const auto& button : removeButtons)
    if (button->accessibilityValue() == "ada@example.com") adaRemove = button;
  ASSERT_NE(adaRemove, nullptr) << driver.dumpViewTree();
  driver.tap(*adaRemove);
  support.ui.run(1);
  ASSERT_NE(controller->visibleAlertView(), nullptr);
  EXPECT_EQ(controller->visibleAlertView()->title(), "ada@example.com");
  EXPECT_EQ(controller->visibleAlertView()->subtitle(),
            "The account will be removed from this device and signed out of Kestrelbox.");
  tapAlertButton("Remove account");
  // A removal that succeeds leaves remove mode by itself, so this is the sign that it is done.
  ASSERT_TRUE(SSOUITestSupport::waitFor([&] { return !selector->isRemoving(); }));
  EXPECT_EQ(selector->removeShieldView(), nullptr);
  ASSERT_EQ(selector->orderedIdentities().size(), 1u);
  EXPECT_EQ(selector->orderedIdentities()[0]->userID(), "2");
  // One revoke request for one removed account; Bob's sign-in is not touched.
  EXPECT_EQ(support.environment.requestsFor("/o/oauth2/revoke").size(), 1u);

  // Closing would normally be a cancel. As the account that was signed in is gone, it is reported
  // as a sign-out: old identity, no new one and no error.
  selector->close();
  ASSERT_EQ(switched.calls, 1);
  EXPECT_EQ(switched.oldIdentity, ada);
  EXPECT_EQ(switched.newIdentity, nullptr);
  EXPECT_EQ(switched.error, std::nullopt);
}

TEST_F(SSOInterfaceControllerTest, RemoveModeFadesTheAddAndSignOutRowsOutAndBackIn) {
  support.storeIdentity("1", "ada@example.com", "Ada");
  makeService();
  controller->startSwitchAccount(service->identities().at("1"), recordSwitch());
  // Pictures that arrive between two frames would change pixels too, so the profiles have to be in
  // before the first frame is taken.
  settle();
  // Where the rows that come and go show, in the pixels of a rendered frame.
  std::vector<platform::Rect> places;
  for (const auto* text : {"Add another account", "Use Kestrelbox without signing in"}) {
    const auto view = driver.findByText(text);
    ASSERT_NE(view, nullptr) << text;
    places.push_back(view->bounds().applying(view->transformToScreen()));
  }
  // Places are in points and pixels in device units: at scale 2 a place from y = 10 to 20 covers
  // pixel rows 20 to 39. Reading just these places keeps the changing title and buttons out of the
  // comparison.
  const auto pixels = [&] {
    const auto frame = driver.renderFrame();
    const float scale = frame->scale();
    std::vector<platform::Image::Pixel> seen;
    for (const auto& place : places)
      for (int y = int(place.minY() * scale); y < int(place.maxY() * scale); ++y)
        for (int x = int(place.minX() * scale); x < int(place.maxX() * scale); ++x)
          seen.push_back(frame->pixelAt(x, y));
    return seen;
  };
  const auto toggle = [&](const std::string& title) {
    ASSERT_TRUE(canTouchText(title)) << title;
    driver.tap(centreOf(*driver.findByText(title)));
    // Half the animation time brings the next frame into the middle of the fade, where it must
    // differ from both the start and the end.
    driver.wait(platform::TableView::kUpdateAnimationDuration / 2);
  };

  const auto shown = pixels();
  toggle("Manage");
  const auto fadingOut = pixels();
  support.ui.run(1);
  const auto gone = pixels();
  EXPECT_TRUE(chooser()->isRemoving());
  EXPECT_NE(fadingOut, shown) << "the rows fade out, not stay";
  EXPECT_NE(fadingOut, gone) << "the rows fade out, not vanish at once";
  EXPECT_FALSE(canTouchText("Add another account"));
  // The sign-out row's section goes away altogether, while the accounts' section stays.
  EXPECT_EQ(chooser()->tableView()->numberOfSections(), 1);

  toggle("Cancel");
  const auto fadingIn = pixels();
  support.ui.run(1);
  EXPECT_FALSE(chooser()->isRemoving());
  EXPECT_NE(fadingIn, gone);
  EXPECT_NE(fadingIn, shown);
  // Exactly the same pixels as at the start, so no leftover transparency or shift remains after
  // the fade.
  EXPECT_EQ(pixels(), shown);
  EXPECT_TRUE(canTouchText("Add another account"));
  EXPECT_TRUE(canTouchText("Use Kestrelbox without signing in"));
}

TEST_F(SSOInterfaceControllerTest, AFailedRemovalStaysInRemoveModeAndSaysSo) {
  support.storeIdentity("1", "ada@example.com", "Ada");
  makeService();
  // Makes the removal of the stored identity fail in the keychain, after the user has confirmed
  // it.
  support.environment.keychain->failRemove[SSOKeychain::kIdentityService] = -25291;
  controller->startSignIn(recordSignIn());
  const auto selector = chooser();
  selector->toggleRemove();
  support.ui.run(1);
  // The row object is built by hand with the chooser as its delegate, so the tap can be reported
  // straight to the chooser without looking for the button on the screen.
  const auto row = SSOAccountSelectorIdentityContentViewObject::objectWithIdentity(
      service->identities().at("1"), service->profileSource(), selector);
  selector->accountSelectorIdentityContentViewDidTapRemove(*row);
  tapAlertButton("Remove account");
  ASSERT_TRUE(SSOUITestSupport::waitFor([&] { return controller->visibleAlertView() != nullptr; }))
      << "the confirmation closed itself; the failure has its own alert";
  EXPECT_EQ(controller->visibleAlertView()->title(),
            "You could not be signed out. Please try again.");
  // The mode stays so that the user can try again, but the shield must go, and the account is
  // still listed.
  EXPECT_TRUE(selector->isRemoving());
  EXPECT_EQ(selector->removeShieldView(), nullptr);
  EXPECT_EQ(selector->orderedIdentities().size(), 1u);
}

TEST_F(SSOInterfaceControllerTest, WithoutAccountsTheChooserHasNoManageButton) {
  makeService();
  // The chooser is made directly, without a flow, to check what its flags do. The first and third
  // flag are the other way round in the next test, which gets a close button and a sign-out
  // section where this one has neither.
  const auto empty = SSOAccountSelectorViewController::create(service, false, true, true,
                                                              std::nullopt, nullptr, controller);
  // Asking for the view loads the screen, so its bars and table can be checked without presenting
  // it.
  empty->view();
  EXPECT_EQ(empty->navigationItem.get()->rightBarButtonItems.get().size(), 1u)
      << "no manage button without accounts";
  EXPECT_EQ(empty->tableView()->numberOfSections(), 1) << "sign-in required: no sign-out row";
  EXPECT_EQ(empty->navigationItem.get()->leftBarButtonItem(), nullptr);
}

TEST_F(SSOInterfaceControllerTest, TheChooserShowsItsHeaderAndSignOutRow) {
  support.storeIdentity("1", "ada@example.com");
  makeService();
  const auto titled = SSOAccountSelectorViewController::create(service, true, true, false,
                                                               "Pick one", nullptr, controller);
  titled->view();
  EXPECT_EQ(titled->tableView()->numberOfSections(), 2);
  EXPECT_EQ(titled->tableView()->numberOfRowsInSection(0), 2) << "the account and the add row";
  ASSERT_NE(titled->accountsHeaderView(), nullptr);
  EXPECT_EQ(titled->accountsHeaderView()->label()->text(), "Pick one");
  // One item more than in the test without accounts: the manage button has joined the other one.
  EXPECT_EQ(titled->navigationItem.get()->rightBarButtonItems.get().size(), 2u);
  EXPECT_EQ(titled->navigationItem.get()->leftBarButtonItem()->customView.get(),
            titled->closeButton());
}

TEST_F(SSOInterfaceControllerTest, LeavingDuringARemovalStopsItBeforeTheCancelIsReported) {
  support.storeIdentity("1", "ada@example.com", "Ada");
  support.storeIdentity("2", "bob@example.com", "Bob");
  makeService();
  const auto ada = service->identities().at("1");
  auto slowRevoke = SSOTestEnvironment::Reply::text(200, "");
  slowRevoke.delayMs = 2000;  // the removal is still running when the user leaves
  // The slow reply has to be routed before the removal is confirmed, since the confirmation sends
  // the request.
  support.environment.server.route("POST", "/o/oauth2/revoke", slowRevoke);
  controller->startSwitchAccount(ada, recordSwitch());
  const auto selector = chooser();
  selector->toggleRemove();
  support.ui.run(1);
  // Taps remove for an account and confirms it in the alert. The label is looked for inside the
  // alert, because the rows behind it show the same text.
  const auto confirm = [&](const std::string& userID) {
    const auto row = SSOAccountSelectorIdentityContentViewObject::objectWithIdentity(
        service->identities().at(userID), service->profileSource(), selector);
    selector->accountSelectorIdentityContentViewDidTapRemove(*row);
    support.ui.run(1);
    const auto alert = controller->visibleAlertView();
    ASSERT_NE(alert, nullptr);
    const auto action =
        platform::ViewFinder::find(alert, platform::ViewFinder::showingText("Remove account"));
    ASSERT_NE(action, nullptr);
    driver.tap(*action);
    support.ui.run(1);
  };
  confirm("2");
  // While the removal runs, the shield is up and the manage button is off, so the user cannot
  // leave remove mode halfway.
  ASSERT_NE(selector->removeShieldView(), nullptr);
  EXPECT_FALSE(selector->manageButton()->enabled.get());
  confirm("1");  // a second removal while one is pending starts nothing

  controller->cancelAndDismissAnimated(false);
  // The report is there as soon as the call returns, and the shield is gone with it. The removal
  // of Bob had not finished and Ada is still signed in, so this is a cancel and not a sign-out.
  ASSERT_EQ(switched.calls, 1);
  EXPECT_TRUE(SSOError::isCanceledError(*switched.error)) << "the signed-in account is still there";
  EXPECT_EQ(selector->removeShieldView(), nullptr);
  support.ui.run(1);
  EXPECT_EQ(service->identities().size(), 2u) << "the stopped removal removed nothing";
}

TEST_F(SSOInterfaceControllerTest, OnATabletTheStackIsAFormSheet) {
  support.storeIdentity("1", "ada@example.com", "Ada");
  // The screen has to be replaced before the controller is made and the flow started, so that both
  // find a tablet.
  platform::Screen::setMain(std::make_shared<platform::Screen>(platform::PlatformProfile::pad()));
  makeService();
  // The window belongs to the phone's screen: the owner names the presenting screen.
  struct Presenter final : SSOInterfaceControllerDelegate {
    std::shared_ptr<platform::ViewController> root;
    // The optional tells an owner that does not answer from one that does; here it holds the
    // screen to present from.
    std::optional<std::shared_ptr<platform::ViewController>>
    presentingViewControllerForInterfaceController(SSOInterfaceController&) override {
      return root;
    }
  };
  const auto presenter = std::make_shared<Presenter>();
  presenter->root = root;
  controller->setDelegate(presenter);
  controller->startSignIn(recordSignIn());
  ASSERT_NE(controller->navigationController(), nullptr);
  EXPECT_EQ(controller->navigationController()->modalPresentationStyle(),
            platform::ModalPresentationStyle::FormSheet);
  EXPECT_FALSE(controller->navigationController()->wantsFullScreenLayout());
}

// Shows the screens itself, hides the close buttons and makes Bob unselectable.
class OwnScreensDelegate final : public SSOInterfaceControllerDelegate {
 public:
  // Returning true says that the owner shows the screen itself; the controller then presents
  // nothing, and the test finds the screen in this list.
  bool interfaceControllerPushViewController(
      SSOInterfaceController&, const std::shared_ptr<platform::ViewController>& screen) override {
    pushed.push_back(screen);
    return true;
  }
  bool interfaceControllerDismissPushedViewControllersSelectingAccounts(
      SSOInterfaceController&, const std::vector<Identity>& selected, bool animated) override {
    // Writes the number of selected accounts and whether the dismissal is animated: one account
    // with animation gives "dismiss 1 animated". The log keeps the order of the calls.
    log.push_back("dismiss " + std::to_string(selected.size()) + (animated ? " animated" : ""));
    return true;
  }
  bool interfaceControllerDidDismissPushedViewControllers(SSOInterfaceController&) override {
    log.push_back("did dismiss");
    return true;
  }
  std::optional<bool> interfaceControllerShouldDisplayCancelButton(
      SSOInterfaceController&) override {
    return false;
  }
  // Answers through the callback before returning, with 2 and an annotation for Bob and 1 without
  // one for others. The test then finds Bob unselectable and Ada selectable.
  bool interfaceControllerShouldFilterIdentity(SSOInterfaceController&, const Identity& identity,
                                               const std::shared_ptr<SSOProfile>&,
                                               const FilterCallback& callback) override {
    const bool bob = identity->userID() == "2";
    callback(identity, bob ? 2 : 1, std::nullopt,
             bob ? std::optional<std::string>("Not here") : std::nullopt);
    return true;
  }
  std::vector<std::shared_ptr<platform::ViewController>> pushed;
  std::vector<std::string> log;
};

TEST_F(SSOInterfaceControllerTest, AnOwnerMayShowTheScreensAndFilterAccounts) {
  support.storeIdentity("1", "ada@example.com", "Ada");
  support.storeIdentity("2", "bob@example.com", "Bob");
  makeService();
  const auto owner = std::make_shared<OwnScreensDelegate>();
  controller->setDelegate(owner);
  controller->startSignIn(recordSignIn());
  ASSERT_EQ(owner->pushed.size(), 1u);
  EXPECT_EQ(root->presentedViewController(), nullptr) << "nothing presented by the controller";
  const auto selector =
      std::dynamic_pointer_cast<SSOAccountSelectorViewController>(owner->pushed[0]);
  ASSERT_NE(selector, nullptr);
  // The owner here just stores the screen, so the test has to load its view itself.
  selector->view();
  EXPECT_EQ(selector->closeButton(), nullptr);
  const auto bob = service->identities().at("2");
  // The verdict on an account may arrive after the screen has loaded, so the test waits for it
  // before choosing Bob.
  ASSERT_TRUE(SSOUITestSupport::waitFor([&] { return !bob->canSelect(); }));
  EXPECT_EQ(bob->filterAnnotation(), "Not here");
  EXPECT_TRUE(service->identities().at("1")->canSelect());

  const auto row = [&](const std::string& userID) {
    return SSOAccountSelectorIdentityContentViewObject::objectWithIdentity(
        service->identities().at(userID), service->profileSource(), selector);
  };
  // The call returns true for Bob too, so the return value does not tell whether he was taken; the
  // signed-in identity, still null, does.
  EXPECT_TRUE(selector->accountDidSelect(row("2"), platform::IndexPath::forRow(1, 0)));
  EXPECT_EQ(selector->signedInIdentity(), nullptr) << "an unselectable account is not taken";
  selector->accountDidSelect(row("1"), platform::IndexPath::forRow(0, 0));
  ASSERT_TRUE(SSOUITestSupport::waitFor([&] { return signIn.calls == 1; }));
  EXPECT_EQ(signIn.identity->userID(), "1");
  // Both owner calls come once and in this order, first the request to dismiss and then the note
  // that it is done.
  EXPECT_EQ(owner->log, (std::vector<std::string>{"dismiss 1 animated", "did dismiss"}));
}

TEST_F(SSOInterfaceControllerTest, OneAlertAtATime) {
  makeService();
  const auto first = VELAlertView::errorDialog();
  const auto second = VELAlertView::errorDialog();
  controller->showAlertView(first);
  // Showing the same alert again must not add a second one to the stack.
  controller->showAlertView(first);
  support.ui.run(1);
  EXPECT_EQ(VELModalWindowController::sharedController().modalViewStack().size(), 1u);
  controller->showAlertView(second);
  support.ui.run(1);
  EXPECT_EQ(controller->visibleAlertView(), second);
  EXPECT_EQ(VELModalWindowController::sharedController().modalViewStack().size(), 1u)
      << "the second replaces the first";

  // The title follows the code passed as second argument, the subtitle the domain and code of the
  // error. The next call keeps the first and changes the second, so only the subtitle differs.
  controller->showAlertViewForError(Error(platform::UrlError::kDomain, -1009),
                                    kSSOAuthErrorUnableToAddAcount);
  EXPECT_EQ(controller->visibleAlertView()->title(), "The account could not be added.");
  EXPECT_EQ(controller->visibleAlertView()->subtitle(),
            "No connection. Check your network and try again.");
  controller->showAlertViewForError(Error(kVXTHTTPFetcherStatusDomain, 500),
                                    kSSOAuthErrorUnableToAddAcount);
  EXPECT_EQ(controller->visibleAlertView()->subtitle(), "The server could not be reached.");
}

using SSOInterfaceControllerDeathTest = SSOInterfaceControllerTest;

// GoogleTest runs suites whose names end in DeathTest before the others, and TEST_F needs a class
// of that name, hence the alias for the fixture above.
TEST_F(SSOInterfaceControllerDeathTest, SwitchingNeedsAnIdentity) {
  // Forked rather than started again: a new start would make the fixture's temporary files
  // anew, and die before it could remove them.
  GTEST_FLAG_SET(death_test_style, "fast");
  makeService();
  // The statement runs in a child process, so the parent's controller never starts a flow. The
  // text is matched as a regular expression against what the child writes to its error output.
  EXPECT_DEATH(controller->startSwitchAccount(nullptr, recordSwitch()),
               "startSwitchAccount:completed: should always be called with a valid identity.");
}

}  // namespace
