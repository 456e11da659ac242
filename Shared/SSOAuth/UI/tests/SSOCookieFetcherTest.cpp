/*
 * Tests how the cookie fetcher works through its queue, using a local test server for the token
 * and fake web view engines for the pages. Each test queues requests, waits until an engine is
 * loading, then plays the web site's part by redirecting, finishing or failing loads. Callbacks
 * write to a shared log, which the tests read to check the order and result of the requests.
 */
#include "Shared/SSOAuth/UI/SSOCookieFetcher.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Shared/SSOAuth/SSOError.h"
#include "Shared/SSOAuth/UI/tests/SSOUITestSupport.h"
#include "platform/net/UrlError.h"
#include "tests/fixtures/FakeWebViewEngine.h"
#include "toolbox/VXTHTTPFetcher.h"

namespace {

using platform::Error;
using platform::Url;

// Starts with one stored, signed-in account and a server route that answers with a fixed token.
// The fetcher is declared after the support object and the engines, so it is destroyed before
// them.
class SSOCookieFetcherTest : public ::testing::Test {
 protected:
  SSOCookieFetcherTest() {
    support.storeIdentity("1", "ada@example.com");
    support.environment.server.route(
        "GET", "/accounts/OAuthLogin",
        SSOTestEnvironment::Reply::text(200, "uber-token", "text/plain"));
    service = support.makeService();
    identity = service->identities().at("1");
    identity->setSignedIn(true);
    fetcher = SSOCookieFetcher::create(service);
  }

  // Adds two log entries per finished request: the outcome, then whether the fetcher has a current
  // web view at that moment. A log of 2 therefore means one request is done, and 4 means two.
  SSOCookieFetchRequest::Callback record(const std::string& name) {
    return [this, name](const std::optional<Error>& error) {
      log.push_back(name + (error ? " " + std::to_string(error->code()) : " ok"));
      log.push_back("current web view " +
                    std::string(fetcher->cookieFetchWebView() ? "yes" : "no"));
    };
  }
  // Returns the newest engine and needs at least one to exist; loading() checks for that first.
  kbtest::FakeWebViewEngine& engine() const { return *engines.engines().back(); }
  bool loading() const { return !engines.engines().empty() && engine().isLoading(); }

  SSOUITestSupport support;
  kbtest::ScopedFakeWebViewEngines engines;
  std::shared_ptr<SSOService> service;
  std::shared_ptr<SSOIdentityPrivate> identity;
  std::shared_ptr<SSOCookieFetcher> fetcher;
  std::vector<std::string> log;
};

TEST_F(SSOCookieFetcherTest, ServesRequestsInOrderUntilTheContinueURL) {
  const auto continueURL = *Url::parse("https://mail.example/inbox");
  fetcher->fetchCookiesForIdentity(identity, std::nullopt, continueURL, record("first"));
  fetcher->fetchCookiesForIdentity(identity, "mail", continueURL, record("second"));
  // The page load starts only after the token has been fetched, so the test has to wait for it.
  ASSERT_TRUE(SSOUITestSupport::waitFor([&] { return loading(); }));
  EXPECT_EQ(engine().currentRequest()->url().path(), "/accounts/TokenAuth");
  // The token from the stubbed route must turn up in the address of the first page.
  EXPECT_NE(engine().currentRequest()->url().absoluteString().find("auth=uber-token"),
            std::string::npos);

  engine().redirect("https://mail.example/inbox?hl=en");  // a longer URL counts
  engine().finishLoad();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "first ok");
  EXPECT_EQ(log[1], "current web view yes") << "the second is under way before the callback";

  // With a service, the URL must also carry "auth=".
  ASSERT_TRUE(SSOUITestSupport::waitFor([&] { return loading(); }));
  engine().redirect("https://mail.example/inbox");
  engine().finishLoad();
  // The page was reached without the parameter, so the second request must still be open and the
  // log unchanged.
  EXPECT_EQ(log.size(), 2u);
  engine().clickLink("https://mail.example/inbox?auth=x");
  engine().finishLoad();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[2], "second ok");
  EXPECT_EQ(log[3], "current web view no") << "dropped when the queue runs dry";
}

TEST_F(SSOCookieFetcherTest, EndsWithTheErrorsOfTheWay) {
  const auto continueURL = *Url::parse("https://mail.example/inbox");
  fetcher->fetchCookiesForIdentity(identity, std::nullopt, continueURL, record("slow"));
  fetcher->fetchCookiesForIdentity(identity, std::nullopt, continueURL, record("failing"));
  ASSERT_TRUE(SSOUITestSupport::waitFor([&] { return loading(); }));
  engine().finishLoad();
  engine().clickLink("https://accounts.example/next");
  // The second page finishes 19 seconds after the first, and another 19 pass without a result
  // although 38 have gone by since the first. The extra 1.5 makes 20.5 since the last finished
  // page, which places the limit above 19 and at no more than 20.5.
  support.ui.run(19);
  engine().finishLoad();
  support.ui.run(19);
  EXPECT_TRUE(log.empty()) << "the time-out counts from the last finished page";
  support.ui.run(1.5);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "slow " + std::to_string(platform::UrlError::kTimedOut));

  // The time-out ended only the first request, so the queue must move on and load a page for the
  // second.
  ASSERT_TRUE(SSOUITestSupport::waitFor([&] { return loading(); }));
  engine().failLoad(Error(platform::UrlError::kDomain, platform::UrlError::kCancelled));
  EXPECT_EQ(log.size(), 2u) << "a cancelled load is not a failure";
  engine().clickLink("https://accounts.example/again");
  engine().failLoad(Error(platform::UrlError::kDomain, -1009));
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[2], "failing -1009");

  // Signing out before queuing makes the request end with the not-signed-in error. Its two entries
  // take the log from 4 to 6.
  identity->setSignedIn(false);
  fetcher->fetchCookiesForIdentity(identity, std::nullopt, continueURL, record("signed out"));
  ASSERT_TRUE(SSOUITestSupport::waitFor([&] { return log.size() == 6; }));
  EXPECT_EQ(log[4], "signed out " + std::to_string(kSSOErrorIdentityNotSignedIn));
}

TEST_F(SSOCookieFetcherTest, TheLoginCookiesReachTheFetchersStorage) {
  const auto storage = VXTHTTPFetcher::staticCookieStorage();
  // This storage is static and outlives the test, so its contents are kept here to be put back at
  // the end.
  const auto before = storage->cookies();
  fetcher->fetchCookiesForIdentity(identity, std::nullopt, *Url::parse("https://mail.example/"),
                                   record("login"));
  ASSERT_TRUE(SSOUITestSupport::waitFor([&] { return loading(); }));
  // The cookie is given to the page before it finishes, so that it is there when the fetcher
  // completes the request.
  engine().setPageCookies({platform::HttpCookie("SID", "login-cookie", ".example.com")});
  engine().redirect("https://mail.example/");
  engine().finishLoad();
  ASSERT_EQ(log.front(), "login ok");
  // The result is copied out before the earlier cookies are restored, and the search below runs on
  // that copy.
  const auto cookies = storage->cookies();
  storage->setCookies(before);
  EXPECT_NE(std::find_if(cookies.begin(), cookies.end(),
                         [](const auto& cookie) { return cookie.value() == "login-cookie"; }),
            cookies.end());
}

}  // namespace
