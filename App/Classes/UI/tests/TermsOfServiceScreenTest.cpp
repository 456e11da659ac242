/*
 * Covers how the terms page is chosen from a bundle, and how the terms screen loads it and handles
 * the user's decision and links. The page tests write small bundles to a temporary directory and
 * set the locale by environment. The screen tests launch the app without agreement, so it stops at
 * the terms, and drive a fake web engine: a test reports the page as loaded and then taps buttons
 * or clicks links. Results are read from alerts, the app's state, logged events and the URLs
 * handed to the launcher.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/TermsOfServiceView.h"
#include "App/Classes/UI/TermsOfServiceViewController.h"
#include "SDK/Framework/Classes/PLXLocaleAdditions.h"
#include "SetupScreensTestSupport.h"
#include "platform/core/Clock.h"
#include "tests/fixtures/FakeWebViewEngine.h"
#include "tests/fixtures/ScopedLocaleEnvironment.h"

namespace setupscreenstest {
namespace {

namespace fs = std::filesystem;

// A bundle directory with string tables for the languages and pages where asked.
class TermsBundle {
 public:
  TermsBundle(std::initializer_list<const char*> languages,
              std::initializer_list<const char*> pages) {
    // The process id keeps parallel test runs apart, the random number separates bundles within
    // one run.
    root_ = fs::temp_directory_path() /
            ("kb-terms-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()));
    // The tables are empty: only their presence matters, as it gives the bundle a localisation in
    // that language.
    for (const char* language : languages)
      write(fs::path("strings") / language / "Localizable.json", "{}");
    for (const char* page : pages) write(page, "<p>terms</p>");
  }
  // The directory goes with this object, so a bundle made from it must not be used for longer.
  ~TermsBundle() { fs::remove_all(root_); }
  platform::Bundle bundle() const { return platform::Bundle(root_); }
  fs::path path(const char* relative) const { return root_ / relative; }

 private:
  void write(const fs::path& relative, const std::string& text) {
    // Each file brings its own directories, so pages may be given in any subdirectory.
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << text;
  }
  fs::path root_;
};

TEST(TermsOfServicePage, TheFirstLocalisationDecidesTheLanguageForEveryCandidate) {
  kbtest::ScopedLocaleEnvironment locale("de:en", nullptr, nullptr);
  // The German page only in the English directory: a German user still gets it.
  const TermsBundle german({"de", "en"},
                           {"de.lproj/termsOfService.html", "en.lproj/termsOfService_DE.html"});
  // The page in de.lproj has the plain name, which isn't looked for once German has been settled
  // on. The search therefore goes on to en.lproj and finds the German name there.
  EXPECT_EQ(TermsOfServiceView::termsOfServicePath(german.bundle()),
            german.path("en.lproj/termsOfService_DE.html"));

  // No localisation with a page: the one of en_US.
  const TermsBundle fallback({"de", "en"}, {"en_US.lproj/termsOfService_DE.html"});
  // Neither de.lproj nor en.lproj exists here, so only the last resort is left, still with the
  // German name.
  EXPECT_EQ(TermsOfServiceView::termsOfServicePath(fallback.bundle()),
            fallback.path("en_US.lproj/termsOfService_DE.html"));
}

TEST(TermsOfServicePage, OtherLanguagesGetThePlainPage) {
  kbtest::ScopedLocaleEnvironment locale("fr:en", nullptr, nullptr);
  const TermsBundle bundle({"fr", "en"},
                           {"en.lproj/termsOfService.html", "en.lproj/termsOfService_DE.html"});
  // Both names lie in the same directory, so this shows that French selects the plain one.
  // fr.lproj has no page, which is why English supplies it.
  EXPECT_EQ(TermsOfServiceView::termsOfServicePath(bundle.bundle()),
            bundle.path("en.lproj/termsOfService.html"));
  // The app's own page.
  EXPECT_TRUE(TermsOfServiceView::termsOfServicePath(platform::Bundle::main()).has_value());
}

class TermsTest : public ScreenTest {
 protected:
  void SetUp() override {
    // Has to be cleared before the launch: with agreement given, the app would pass over this
    // screen.
    defaults->setBool(AppDelegate::kAgreedToTermsOfServiceKey, false);
    setOnHotspot(false);
    app->applicationDidFinishLaunching({});
    run(1);
    // The terms screen creates its web view while launching. `engine` takes the last engine of
    // this list and needs it not to be empty.
    ASSERT_FALSE(engines.engines().empty());
    const auto navigation =
        std::dynamic_pointer_cast<VELUINavigationController>(ui.window->rootViewController());
    ASSERT_NE(navigation, nullptr);
    terms = std::dynamic_pointer_cast<TermsOfServiceViewController>(navigation->topController());
    ASSERT_NE(terms, nullptr);
  }
  kbtest::FakeWebViewEngine& engine() const { return *engines.engines().back(); }
  void loadPage(float height = 2000) {
    // The size is set before the load is reported as finished, because the screen then gives the
    // web view the height of its content.
    engine().setContentSize({296, height});
    engine().finishLoad("Terms");
    run(1);
  }

  kbtest::ScopedFakeWebViewEngines engines;
  std::shared_ptr<TermsOfServiceViewController> terms;
};

TEST_F(TermsTest, TheButtonsComeWithThePage) {
  const auto& view = *terms->termsView();
  EXPECT_NE(engine().currentRequest(), std::nullopt);
  EXPECT_TRUE(view.acceptButton()->isHidden());
  EXPECT_TRUE(view.declineButton()->isHidden());
  // Until the page has loaded, the web view is kept at a height of 1.
  EXPECT_EQ(view.webView()->frame().height(), 1);

  loadPage();
  EXPECT_FALSE(view.acceptButton()->isHidden());
  EXPECT_EQ(view.webView()->frame().height(), 2000);
  // On a phone both buttons are one width, at least 180.
  EXPECT_GE(view.acceptButton()->frame().width(), 180);
  EXPECT_EQ(view.acceptButton()->frame().width(), view.declineButton()->frame().width());
  EXPECT_LE(view.declineButton()->frame().maxY(), view.bounds().height());
}

TEST_F(TermsTest, DecliningExplainsAndKeepsTheScreenAcceptingMovesOn) {
  loadPage();
  // Read before the tap, as the tap itself moves the clock a little.
  const double declinedAt = platform::Clock::current().now();
  tap(TermsOfServiceView::kDeclineIdentifier);
  ASSERT_NE(shownAlert(), nullptr);
  EXPECT_EQ(shownAlert()->title(), AppLocalizedString("TOS_DECLINE_ERROR"));
  dismissAlerts();
  // Declining leaves the app where it was and stores no agreement, so the user can still accept.
  EXPECT_EQ(app->appState(), AppDelegate::kAppStateTermsOfService);
  EXPECT_FALSE(TermsOfServiceViewController::hasAgreedToTermsOfService());

  // Sets the second decision's duration clearly apart. Measured from the decline it is a little
  // over 5000 ms; measured from the launch it would be about two seconds longer and miss the
  // tolerance of 100 ms.
  ui.clock->advance(5);
  const double acceptedAt = platform::Clock::current().now();
  tap(TermsOfServiceView::kAcceptIdentifier);
  EXPECT_TRUE(TermsOfServiceViewController::hasAgreedToTermsOfService());
  EXPECT_EQ(app->appState(), AppDelegate::kAppStateStartup);
  const auto events = loggedEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(static_cast<int>(events[0].type()), TermsOfServiceViewController::kDecisionEvent);
  // The event's value is the decision: 0 for declining, 1 for accepting.
  EXPECT_EQ(events[0].value(), 0);
  EXPECT_FALSE(events[0].has_count());
  // A new decision is timed from the decline (a tap takes a few hundredths of a second).
  EXPECT_EQ(events[1].value(), 1);
  EXPECT_NEAR(static_cast<double>(events[1].durationms()), (acceptedAt - declinedAt) * 1000, 100);
}

TEST_F(TermsTest, TappedLinksOpenOutsideThePage) {
  loadPage();
  // Asked from the same function that the app can use, so the expected URLs hold in whatever
  // locale the test runs.
  const std::string locale = plx_applicationLocaleIdentifier();
  // The page's two private schemes are turned into full URLs for the locale; an ordinary link is
  // passed on unchanged.
  engine().clickLink("privacypolicy:");
  engine().clickLink("termsofservice:");
  engine().clickLink("https://example.com/more");
  EXPECT_EQ(
      launcher->openedUrls(),
      (std::vector<std::string>{
          std::string(TermsOfServiceView::kPolicySite) + "/intl/" + locale + "/policies/privacy/",
          std::string(TermsOfServiceView::kPolicySite) + "/intl/" + locale + "/policies/terms/",
          "https://example.com/more"}));
  // None of the three clicks may start a load in the web view, or the terms would be replaced by
  // the link's page.
  EXPECT_FALSE(engine().isLoading());
}

TEST_F(TermsTest, ALinkThatNoProgramOpensSaysWhy) {
  loadPage();
  // With no scheme handled, each attempt to open a link fails.
  launcher->setHandledSchemes({});
  engine().clickLink("termsofservice:");
  ASSERT_NE(shownAlert(), nullptr);
  EXPECT_EQ(shownAlert()->title(), AppLocalizedString("LINK_OPEN_ERROR"));
  // The message names https, not the scheme in the page: the link is translated first and only
  // then offered to the launcher.
  EXPECT_EQ(shownAlert()->subtitle(), "No program opens https links.");
  dismissAlerts();
  // The failed link costs the user nothing: after the alert the terms are still open for a
  // decision.
  EXPECT_EQ(app->appState(), AppDelegate::kAppStateTermsOfService);
}

}  // namespace
}  // namespace setupscreenstest
