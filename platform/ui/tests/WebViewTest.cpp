/*
 * Drives web views against a fake engine that plays the page: a test starts a load, tells the
 * engine to finish, fail, redirect or follow a link, and reads the outcome from the delegate's log
 * or the engine's state. Most tests share a fixture holding one engine, one view and one delegate,
 * and the cookie tests add a storage to it. The placement tests build their own windows and
 * compare what the engine is told about position, visible part and covering views. The factory
 * test covers views that are given no engine.
 */
#include "platform/ui/WebView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/gfx/GraphicsContextStack.h"
#include "platform/net/UrlError.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebViewError.h"
#include "platform/ui/Window.h"
#include "tests/fixtures/FakeWebViewEngine.h"

namespace platform {
namespace {

using kbtest::FakeWebViewEngine;

// Dereferences the parse result directly, so callers must pass a well-formed URL.
UrlRequest requestFor(const std::string& url) {
  return UrlRequest(*Url::parse(url));
}

const char* nameOf(WebViewNavigationType type) {
  switch (type) {
    case WebViewNavigationType::LinkClicked:
      return "link";
    case WebViewNavigationType::BackForward:
      return "back-forward";
    case WebViewNavigationType::Reload:
      return "reload";
    case WebViewNavigationType::Other:
      return "other";
    // Every type without a case of its own is logged as "form", so the log cannot tell those types
    // apart.
    default:
      return "form";
  }
}

// Logs every call; refuses the URLs listed in `refused`.
class LoggingDelegate : public WebViewDelegate {
 public:
  std::optional<bool> webViewShouldStartLoad(WebView&, const UrlRequest& request,
                                             WebViewNavigationType type) override {
    const std::string url = request.url().absoluteString();
    // Logged before the refusal is looked up, so a refused navigation still leaves its "should"
    // line.
    log.push_back("should " + url + " " + nameOf(type));
    for (const auto& r : refused)
      if (r == url) return false;
    // No value means the delegate gives no answer of its own; the tests show that the load then
    // goes ahead.
    return std::nullopt;
  }
  void webViewDidStartLoad(WebView&) override { log.push_back("start"); }
  void webViewDidFinishLoad(WebView& webView) override {
    // The title is read while the callback runs, which proves that scripts can already be
    // evaluated when the finish is reported.
    log.push_back("finish " + webView.evaluateScript("document.title"));
    // Must stay the last step: the callback may release the web view, and the reference passed in
    // must not be used after that.
    if (onFinish) onFinish();
  }
  void webViewDidFailLoad(WebView&, const Error& error) override {
    log.push_back("fail " + error.domain() + " " + std::to_string(error.code()));
  }

  std::vector<std::string> log;
  std::vector<std::string> refused;
  std::function<void()> onFinish;
};

class WebViewTest : public ::testing::Test {
 protected:
  void SetUp() override { webView->setDelegate(delegate); }

  // Declared before the view because members are initialised in order and the view's initialiser
  // takes this engine.
  std::shared_ptr<FakeWebViewEngine> engine = std::make_shared<FakeWebViewEngine>();
  std::shared_ptr<WebView> webView = View::make<WebView>({0, 0, 320, 400}, engine);
  std::shared_ptr<LoggingDelegate> delegate = std::make_shared<LoggingDelegate>();
};

TEST_F(WebViewTest, LoadAsksThenStartsThenFinishes) {
  webView->loadRequest(requestFor("https://example.test/a"));
  // The view counts as loading before the engine has answered anything.
  EXPECT_TRUE(webView->isLoading());
  ASSERT_TRUE(webView->request().has_value());
  EXPECT_EQ(webView->request()->url().absoluteString(), "https://example.test/a");
  // The title's spaces must survive unchanged: "finish " plus two leading spaces gives the three
  // spaces in the expected line.
  engine->finishLoad("  Page A ");
  EXPECT_FALSE(webView->isLoading());
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"should https://example.test/a other", "start",
                                                     "finish   Page A "}));
}

TEST_F(WebViewTest, RefusedNavigationsNeverStartAndARefusedRedirectFailsAsInterrupted) {
  delegate->refused = {"https://example.test/no", "https://example.test/login-done"};
  webView->loadRequest(requestFor("https://example.test/no"));
  // A refusal before the start leaves no trace in the view: nothing loads, no request is kept, and
  // the log gets neither a start nor a failure.
  EXPECT_FALSE(webView->isLoading());
  EXPECT_FALSE(webView->request().has_value());

  webView->loadRequest(requestFor("https://example.test/login"));
  // The redirect asks the delegate again. Since the start was already reported, this refusal has
  // to end the load with a failure, here code 102, so that each reported start also gets an end.
  engine->redirect("https://example.test/login-done");
  EXPECT_FALSE(webView->isLoading());
  EXPECT_EQ(
      delegate->log,
      (std::vector<std::string>{
          "should https://example.test/no other", "should https://example.test/login other",
          "start", "should https://example.test/login-done other", "fail WebKitErrorDomain 102"}));
}

TEST_F(WebViewTest, FailuresReachTheDelegateWithTheirDomain) {
  webView->loadRequest(requestFor("https://example.test/a"));
  engine->failLoad(UrlError::make(UrlError::kCannotFindHost));
  webView->loadRequest(requestFor("https://example.test/b"));
  // Stopping by hand is reported as a failure too, with the same code -999 as a load replaced by a
  // newer one.
  webView->stopLoading();
  webView->loadRequest(requestFor("https://example.test/c"));
  // A newer navigation cancels the running one.
  engine->clickLink("https://example.test/d");
  // The first two loads log three lines each, with their failures at 2 and 5. The third logs 6 and
  // 7, then the link's question comes at 8 and the cancellation at 9. The running load is
  // therefore cancelled only after the new one has been asked about.
  const std::vector<std::string> fails = {delegate->log[2], delegate->log[5], delegate->log[9]};
  EXPECT_EQ(fails,
            (std::vector<std::string>{"fail UrlErrorDomain -1003", "fail UrlErrorDomain -999",
                                      "fail UrlErrorDomain -999"}));
  EXPECT_EQ(delegate->log[8], "should https://example.test/d link");
  EXPECT_EQ(delegate->log.back(), "start");
}

TEST_F(WebViewTest, BackAndForwardWalkTheHistory) {
  webView->loadRequest(requestFor("https://example.test/a"));
  engine->finishLoad("A");
  EXPECT_FALSE(webView->canGoBack());
  engine->clickLink("https://example.test/b");
  engine->finishLoad("B");
  EXPECT_TRUE(webView->canGoBack());
  EXPECT_FALSE(webView->canGoForward());

  delegate->log.clear();
  // Going back is a navigation like the others: the delegate is asked, and the engine has to
  // finish it before the page counts as loaded.
  webView->goBack();
  engine->finishLoad("A");
  EXPECT_FALSE(webView->canGoBack());
  EXPECT_TRUE(webView->canGoForward());
  EXPECT_EQ(webView->request()->url().absoluteString(), "https://example.test/a");
  // Reloading renews the current entry without adding one, which the two-entry history at the end
  // confirms.
  webView->reload();
  engine->finishLoad("A2");
  EXPECT_EQ(delegate->log, (std::vector<std::string>{
                               "should https://example.test/a back-forward", "start", "finish A",
                               "should https://example.test/a reload", "start", "finish A2"}));

  // A new page drops the forward entries.
  engine->clickLink("https://example.test/c");
  engine->finishLoad("C");
  EXPECT_FALSE(webView->canGoForward());
  // The history was a, b with a current, so following the link to c replaces b.
  EXPECT_EQ(engine->historyUrls(),
            (std::vector<std::string>{"https://example.test/a", "https://example.test/c"}));
}

TEST_F(WebViewTest, TheDelegateMayDropTheViewWhenALoadEnds) {
  webView->loadRequest(requestFor("https://example.test/a"));
  // Releases the fixture's reference in the middle of the finish callback, so the engine and the
  // view must cope with the view going away while they are still reporting.
  delegate->onFinish = [this] { webView.reset(); };
  engine->finishLoad("A");
  EXPECT_EQ(webView, nullptr);
  // The fixture still holds the engine, so it can be asked after the view is gone.
  EXPECT_FALSE(engine->isLoading());
}

TEST_F(WebViewTest, TheEngineLearnsSettingsAndWhereTheViewIs) {
  // Both settings are changed before the view has a window, and the engine must know them all the
  // same.
  webView->setScalesPageToFit(true);
  webView->setScrollEnabled(false);
  auto window = Window::make(std::make_shared<Screen>(PlatformProfile::phone()));
  auto container = View::make({10, 64, 300, 400});
  window->addSubview(container);
  container->addSubview(webView);
  EXPECT_TRUE(engine->scalesPageToFit());
  EXPECT_FALSE(engine->scrollEnabled());
  ASSERT_FALSE(engine->placements().empty());
  // The container's origin (10, 64) is added to the view's (0, 0). The width stays 320 although
  // the container is only 300 wide, as this frame is not cut to its superviews.
  EXPECT_EQ(engine->placements().back().frameInWindow, (Rect{10, 64, 320, 400}));
  EXPECT_FALSE(engine->placements().back().visible);  // the window is not shown yet

  window->makeKeyAndVisible();
  webView->setFrame({0, 0, 300, 200});
  // Forces the layout now, so the new frame reaches the engine without a turn of the run loop.
  window->layoutIfNeeded();
  // Nothing clips or covers the view and the window starts at the screen's origin, so all the
  // rectangles are equal and the see-through part is empty.
  EXPECT_EQ(
      engine->placements().back(),
      (WebViewPlacement{
          {10, 64, 300, 200}, {10, 64, 300, 200}, true, {10, 64, 300, 200}, false, {}, 0}));

  // Scrolling inside the page travels from the engine to the view, the reverse of the settings
  // above.
  engine->scrollTo({0, 120});
  EXPECT_EQ(webView->contentOffset(), (Point{0, 120}));
  engine->setContentSize({300, 900});
  // The answer is the size of the content, so the height is 900 even though 0 was offered.
  EXPECT_EQ(webView->sizeThatFits({300, 0}), (Size{300, 900}));
}

// A page laid over the view must give way to what the app draws over it: later siblings of the
// view or of its superviews that paint where it is, and windows above its own.
TEST_F(WebViewTest, WhatIsDrawnOverTheViewObstructsIt) {
  // Each case starts from the same tree and changes it through its callback, which receives the
  // container so that it can also reach the container's superview.
  struct Case {
    const char* what;
    std::function<void(const std::shared_ptr<View>& container)> add;
    bool obstructs;
  };
  // The background colour is what makes these views paint; a view without one is clear and covers
  // nothing by itself.
  const auto filled = [](const Rect& frame) {
    auto view = View::make(frame);
    view->setBackgroundColor(Color::white(0.5f));
    return view;
  };
  const std::vector<Case> cases{
      {"nothing", [](const auto&) {}, false},
      {"a filled sibling over it",
       [&](const auto& c) {
         // The web view fills the top 200 of the container, so y 100 is over it, while y 250 in
         // the next case lies below it.
         c->addSubview(filled({0, 100, 50, 50}));
       },
       true},
      {"a filled sibling beside it",
       [&](const auto& c) {
         c->addSubview(filled({0, 250, 50, 50}));
       },
       false},
      {"a filled sibling under it",
       [&](const auto& c) {
         // Index 0 puts the view beneath the web view, so it overlaps but is drawn first.
         c->insertSubview(filled({0, 100, 50, 50}), 0);
       },
       false},
      {"a hidden sibling",
       [&](const auto& c) {
         auto view = filled({0, 100, 50, 50});
         view->setHidden(true);
         c->addSubview(view);
       },
       false},
      {"a clear sibling",
       [](const auto& c) {
         // Overlaps the whole height of the web view but paints nothing, so overlap alone must not
         // count.
         c->addSubview(View::make(Rect{0, 0, 300, 400}));
       },
       false},
      {"a clear sibling holding a filled view over it",
       [&](const auto& c) {
         auto holder = View::make(Rect{0, 0, 300, 40});
         holder->addSubview(filled({0, 60, 20, 20}));  // outside the holder, which does not clip
         c->addSubview(holder);
       },
       true},
      {"a filled view after the container",
       [&](const auto& c) {
         // Added beside the container rather than inside it, so the check has to look at later
         // siblings of each superview too.
         c->superview()->addSubview(filled({100, 100, 20, 20}));
       },
       true},
  };
  for (const auto& [what, add, obstructs] : cases) {
    SCOPED_TRACE(what);
    auto window = Window::make(std::make_shared<Screen>(PlatformProfile::phone()));
    auto container = View::make({0, 0, 320, 400});
    window->addSubview(container);
    auto engine = std::make_shared<FakeWebViewEngine>();
    auto view = View::make<WebView>(Rect{0, 0, 320, 200}, engine);
    container->addSubview(view);
    window->makeKeyAndVisible();
    // The tree changes after the window is shown and the loop is not run, so the placement read
    // next must already include the change.
    add(container);
    EXPECT_EQ(engine->currentPlacement().obstructed, obstructs);
  }
}

// A page taller than the scroll view that clips it shows live in the part the scroll view
// leaves; what is drawn along that part's edges and takes touches (a bar) cuts it off, and what
// lies over the clipped-off part or beside the view takes nothing. What takes no touches (a
// fade at its foot, a picture) leaves the page live under it: the host draws it over the page.
TEST_F(WebViewTest, ThePageIsLiveInsideItsClipLessWhatIsDrawnAlongItsEdges) {
  // The rectangles are compared in screen coordinates; since the window starts at the screen's
  // origin, the cover's window coordinates can be compared with them directly.
  struct Case {
    const char* what;
    Rect over;  // in the window, drawn after the scroll view
    bool touches;
    Rect live;
    bool obstructed;
    Rect seeThrough;
  };
  // The scroll view spans y 64 to 264. A bar at 244 leaves 64 to 244, a height of 180, and one
  // ending at 84 leaves 84 to 264, also 180. A view in the middle touches no edge, so no single
  // rectangle can leave it out: the live part stays whole and the page counts as obstructed. A
  // fade from 234 to 294 that takes no touches is cut at 264, which gives a see-through height of
  // 30.
  const std::vector<Case> cases{
      {"nothing", {}, true, {0, 64, 320, 200}, false, {}},
      {"a bar across its foot", {0, 244, 320, 20}, true, {0, 64, 320, 180}, false, {}},
      {"a bar across its top", {0, 44, 320, 40}, true, {0, 84, 320, 180}, false, {}},
      {"a strip down its right side", {300, 64, 20, 200}, true, {0, 64, 300, 200}, false, {}},
      {"a button below the scroll view", {100, 300, 120, 44}, true, {0, 64, 320, 200}, false, {}},
      {"a view in its middle", {100, 100, 50, 50}, true, {0, 64, 320, 200}, true, {}},
      {"a view over all of it", {0, 0, 320, 568}, true, {0, 64, 320, 200}, true, {}},
      {"a fade across its foot that takes no touches",
       {0, 244, 320, 20},
       false,
       {0, 64, 320, 200},
       false,
       {0, 244, 320, 20}},
      {"a fade reaching below it that takes no touches",
       {0, 234, 320, 60},
       false,
       {0, 64, 320, 200},
       false,
       {0, 234, 320, 30}},
      {"a picture in its middle that takes no touches",
       {100, 100, 50, 50},
       false,
       {0, 64, 320, 200},
       false,
       {100, 100, 50, 50}},
      {"a picture below the scroll view that takes no touches",
       {100, 300, 120, 44},
       false,
       {0, 64, 320, 200},
       false,
       {}},
  };
  for (const auto& [what, over, touches, live, obstructed, seeThrough] : cases) {
    SCOPED_TRACE(what);
    auto window = Window::make(std::make_shared<Screen>(PlatformProfile::phone()));
    auto scrollView = View::make<ScrollView>(Rect{0, 64, 320, 200});
    window->addSubview(scrollView);
    auto engine = std::make_shared<FakeWebViewEngine>();
    // The page is 500 tall inside a scroll view of 200, so most of it is clipped and the live part
    // must come from the clip, not from the page's frame.
    scrollView->addSubview(View::make<WebView>(Rect{0, 0, 320, 500}, engine));
    scrollView->setContentSize({320, 500});
    // An empty rectangle stands for the case without a cover.
    if (!over.isEmpty()) {
      auto cover = View::make(over);
      // Half-transparent on purpose: a view that lets the page shine through still counts as drawn
      // over it.
      cover->setBackgroundColor(Color::white(1, 0.5f));
      // This flag alone decides between cutting the live part or obstructing it, and reporting a
      // see-through part.
      cover->setUserInteractionEnabled(touches);
      window->addSubview(cover);
    }
    window->makeKeyAndVisible();
    EXPECT_EQ(engine->currentPlacement().liveOnScreen, live);
    EXPECT_EQ(engine->currentPlacement().obstructed, obstructed);
    EXPECT_EQ(engine->currentPlacement().seeThroughOnScreen, seeThrough);
    // Scrolled, the page moves under a live part that stays.
    scrollView->setContentOffset({0, 150});
    // The page moves up by the offset, 64 - 150 = -86, while the clip and the cover stay where
    // they are, so the other two rectangles must not change.
    EXPECT_EQ(engine->currentPlacement().frameOnScreen, (Rect{0, -86, 320, 500}));
    EXPECT_EQ(engine->currentPlacement().liveOnScreen, live);
    EXPECT_EQ(engine->currentPlacement().seeThroughOnScreen, seeThrough);
  }
}

// What lies over the page but takes no touches comes as a picture of that part of the screen,
// drawn as the app draws it on a clear background; a change of it changes the placement.
TEST(WebViewSeeThroughTest, WhatTakesNoTouchesOverThePageComesAsItsPicture) {
  const auto screen = std::make_shared<Screen>(PlatformProfile::phone());
  auto engine = std::make_shared<FakeWebViewEngine>();
  auto window = Window::make(screen);
  auto view = View::make<WebView>(Rect{0, 64, 320, 200}, engine);
  window->addSubview(view);
  // No touch setting is changed here, so the case relies on an image view taking no touches by
  // default.
  auto fade = View::make<ImageView>(Rect{0, 244, 320, 20});
  // The stripe is the only thing that paints, at y 244 + 10 = 254 and 160 wide. The reported part
  // must shrink to it instead of using the fade's full 320 × 20.
  auto stripe = View::make(Rect{0, 10, 160, 10});
  stripe->setBackgroundColor(Color::rgba(1, 0, 0));
  fade->addSubview(stripe);
  window->addSubview(fade);
  window->makeKeyAndVisible();

  const WebViewPlacement placement = engine->currentPlacement();
  ASSERT_EQ(placement.seeThroughOnScreen, (Rect{0, 254, 160, 10}));
  const auto picture = engine->seeThroughPicture();
  ASSERT_TRUE(picture);
  // The picture is measured in pixels, so the 160 × 10 points are multiplied by the screen's
  // scale.
  EXPECT_EQ(picture->pixelWidth(), static_cast<int>(160 * screen->scale()));
  EXPECT_EQ(picture->pixelHeight(), static_cast<int>(10 * screen->scale()));
  // Samples the centre, away from edges where blending could alter the colour.
  const auto red = picture->pixelAt(picture->pixelWidth() / 2, picture->pixelHeight() / 2);
  EXPECT_EQ(red.red, 255);
  EXPECT_EQ(red.green, 0);
  EXPECT_EQ(red.alpha, 255);

  stripe->setBackgroundColor(Color::rgba(0, 0, 1));
  // The rectangle is the same for the new colour, so only the version can tell the engine that the
  // picture changed.
  EXPECT_NE(engine->currentPlacement().seeThroughVersion, placement.seeThroughVersion);
  const auto blue = engine->seeThroughPicture();
  ASSERT_TRUE(blue);
  EXPECT_EQ(blue->pixelAt(blue->pixelWidth() / 2, blue->pixelHeight() / 2).blue, 255);
}

TEST_F(WebViewTest, AWindowAboveObstructsTheViewAndItsStillShowsInItsPlace) {
  const auto screen = std::make_shared<Screen>(PlatformProfile::phone());
  auto window = Window::make(screen);
  window->addSubview(webView);
  window->makeKeyAndVisible();
  // Sets the starting point: without the second window nothing covers the page.
  EXPECT_FALSE(engine->currentPlacement().obstructed);

  auto dialog = Window::make(screen);
  // The level places the dialog above the first window on the same screen, which is what makes it
  // obstruct views in another window.
  dialog->setWindowLevel(Window::kLevelAlert);
  // Black at 0.4 only dims what is below, yet it is enough to obstruct the page.
  dialog->setBackgroundColor(Color::white(0, 0.4f));
  dialog->setHidden(false);
  EXPECT_TRUE(engine->currentPlacement().obstructed);

  // Only the identity of this small image matters, as it is compared by pointer. The image has to
  // be taken before the context is ended.
  GraphicsContextStack::beginImageContext({4, 4}, true, 1);
  const auto still = GraphicsContextStack::imageFromCurrentImageContext();
  GraphicsContextStack::endImageContext();
  engine->showStill(still);
  // The still becomes the content of the view's layer, so it is drawn with the app's own views,
  // under the dialog. Passing null takes it away again.
  EXPECT_EQ(webView->layer().contents(), still);
  engine->showStill(nullptr);
  EXPECT_EQ(webView->layer().contents(), nullptr);
  // Hiding the dialog is enough to lift the obstruction; the window does not have to be destroyed.
  dialog->setHidden(true);
  EXPECT_FALSE(engine->currentPlacement().obstructed);
}

TEST(WebViewFactoryTest, ViewsMadeWithoutAnEngineUseTheInstalledFactory) {
  {
    // The fakes are installed for this block only; the view created after it finds no engine to
    // use.
    kbtest::ScopedFakeWebViewEngines fakes;
    auto webView = View::make<WebView>();
    webView->loadHtmlString("<title>x</title>");
    // An assertion rather than an expectation, because the next line indexes the first engine.
    ASSERT_EQ(fakes.engines().size(), 1u);
    EXPECT_EQ(fakes.engines()[0]->loadedHtml(), "<title>x</title>");
    EXPECT_TRUE(webView->isLoading());
  }
  // Without a host nothing ever loads.
  auto webView = View::make<WebView>();
  webView->loadRequest(requestFor("https://example.test/a"));
  EXPECT_FALSE(webView->isLoading());
  // Without an engine a script yields an empty string instead of an error, and the load request
  // above is simply dropped.
  EXPECT_EQ(webView->evaluateScript("document.title"), "");
}

// A jar that keeps what it is given, namesakes replaced, expired cookies dropped.
class MemoryCookieStorage : public HttpCookieStorage {
 public:
  std::vector<HttpCookie> cookies() const override { return cookies_; }
  void setCookies(const std::vector<HttpCookie>& cookies) override {
    for (const auto& cookie : cookies) {
      // Name, domain and path together identify a cookie. The held one is erased first, so a
      // replacement moves to the end of the list.
      std::erase_if(cookies_, [&](const HttpCookie& held) {
        return held.name() == cookie.name() && held.domain() == cookie.domain() &&
               held.path() == cookie.path();
      });
      // Having any expiry date counts as expired here; the date is not compared with the clock.
      // Tests therefore set one only on cookies meant to disappear.
      if (!cookie.expiresDate()) cookies_.push_back(cookie);
    }
  }

 private:
  std::vector<HttpCookie> cookies_;
};

// Keeps the order of the input, so comparing the result also checks the order of the cookies.
std::vector<std::string> namesOf(const std::vector<HttpCookie>& cookies) {
  std::vector<std::string> names;
  for (const auto& cookie : cookies) names.push_back(cookie.name() + "=" + cookie.value());
  return names;
}

class WebViewCookieTest : public WebViewTest {
 protected:
  void SetUp() override {
    // The base setup attaches the delegate, which the cookie tests need for refusals and for the
    // finish callback.
    WebViewTest::SetUp();
    webView->setCookieStorage(storage);
  }

  std::shared_ptr<MemoryCookieStorage> storage = std::make_shared<MemoryCookieStorage>();
};

TEST_F(WebViewCookieTest, EachAllowedNavigationSendsTheStoredCookies) {
  storage->setCookies({HttpCookie("app", "1", "example.test")});
  delegate->refused = {"https://example.test/no"};
  webView->loadRequest(requestFor("https://example.test/no"));
  // The delegate is asked before the cookies are handed over, so a refusal keeps them from the
  // engine.
  EXPECT_TRUE(engine->cookies().empty()) << "a refused navigation sends nothing";

  webView->loadRequest(requestFor("https://example.test/a"));
  EXPECT_EQ(namesOf(engine->cookies()), (std::vector<std::string>{"app=1"}));
  engine->finishLoad();
  // A reload is a navigation of its own, but the storage still holds what was sent before, so the
  // count stays at 1.
  webView->reload();
  engine->finishLoad();
  EXPECT_EQ(engine->cookieReplacements(), 1) << "an unchanged storage is not sent again";

  // Also a navigation the page starts itself sends what the storage holds now.
  storage->setCookies({HttpCookie("app", "2", "example.test"), HttpCookie("more", "3", "a.test")});
  engine->clickLink("https://example.test/b");
  // The new "app" replaces the old one instead of standing beside it, and the link started by the
  // page picks up both changes.
  EXPECT_EQ(namesOf(engine->cookies()), (std::vector<std::string>{"app=2", "more=3"}));
}

TEST_F(WebViewCookieTest, ThePagesCookiesReachTheStorageBeforeTheLoadFinishes) {
  storage->setCookies({HttpCookie("app", "1", "example.test"), HttpCookie("old", "x", "a.test")});
  std::vector<std::string> storedAtFinish;
  // Takes the copy inside the finish callback, since reading the storage after the load would not
  // show which came first.
  delegate->onFinish = [&] { storedAtFinish = namesOf(storage->cookies()); };
  webView->loadRequest(requestFor("https://example.test/a"));
  HttpCookie removed("old", "", "a.test");
  // A page deletes a cookie by setting it again with a date in the past, here one second ago.
  removed.setExpiresDate(Clock::shared()->now() - 1);
  engine->setPageCookies({HttpCookie("page", "p", "example.test"), removed});
  engine->finishLoad();
  // The removal took "old" out and "page" was added behind "app", all before the delegate heard of
  // the finish.
  EXPECT_EQ(storedAtFinish, (std::vector<std::string>{"app=1", "page=p"}));

  // What the page set is what the engine holds already: the next page is not sent it again.
  webView->loadRequest(requestFor("https://example.test/b"));
  // The one replacement is from the first load. Sending the page's own cookies back would raise
  // the count to 2.
  EXPECT_EQ(engine->cookieReplacements(), 1);
  EXPECT_EQ(namesOf(engine->cookies()), (std::vector<std::string>{"app=1", "page=p"}));
}

TEST_F(WebViewTest, WithoutAStorageTheEngineKeepsItsOwnCookies) {
  webView->loadRequest(requestFor("https://example.test/a"));
  engine->setPageCookies({HttpCookie("page", "p", "example.test")});
  engine->finishLoad();
  webView->loadRequest(requestFor("https://example.test/b"));
  // With no storage set there is nothing to send, so the page's cookie is still in the engine at
  // the second load.
  EXPECT_EQ(engine->cookieReplacements(), 0);
  EXPECT_EQ(namesOf(engine->cookies()), (std::vector<std::string>{"page=p"}));
}

}  // namespace
}  // namespace platform
