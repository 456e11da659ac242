/*
 * Tests the sign-in flow without a real web view: the test hands in the events a web view would
 * report, such as redirects, titles, cookies, load errors and closing. The fixture's handlers
 * collect the requests to show and the final outcome in one owner record. A local TLS server
 * answers the token, user-info, revoke and account-login paths, and the process-wide hosts are
 * pointed at it for the length of each test. A code taken from a page starts a token exchange that
 * ends on the run loop, so tests wait for the finish count before checking the result.
 */
#include "oauth2/VXTOAuth2SignIn.h"

#include <gtest/gtest.h>

#include "oauth2/VXTOAuth2SignInInternal.h"
#include "oauth2/tests/OAuth2TestSupport.h"
#include "platform/core/Base64.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/RoutingTable.h"
#include "platform/net/UrlError.h"
#include "tests/fixtures/FakeRoutingSource.h"
#include "tests/fixtures/ScopedTrustedCertificate.h"
#include "tests/fixtures/TestHttpServer.h"

namespace {

using kbtest::TestHttpServer;
using platform::Error;
using platform::RunLoop;
using platform::Url;
using platform::UrlRequest;
using Reply = kbtest::TestHttpServer::Reply;
using oauth2test::jsonReply;

// Turns ordinary Base64 into the URL form used in ID tokens: "+" becomes "-", "/" becomes "_", and
// the padding is cut, so "YQ==" becomes "YQ". Text without padding is returned whole, because a
// failed search gives the largest position.
std::string base64url(const std::string& text) {
  std::string encoded = platform::base64Encode(std::vector<uint8_t>(text.begin(), text.end()));
  for (char& c : encoded) c = c == '+' ? '-' : c == '/' ? '_' : c;
  return encoded.substr(0, encoded.find('='));
}

// What the owner of the web view sees: the requests to show and the final outcome.
struct Owner {
  // An entry without a request tells the owner to close the page.
  std::vector<std::optional<UrlRequest>> shown;
  // A count rather than a flag, so a sign-in that reports its end twice is noticed.
  int finishes = 0;
  std::optional<Error> error;
};

class VXTOAuth2SignInTest : public ::testing::Test {
 protected:
  // The hosts include the port, so they can only be put together once the server is up. The
  // defaults and hosts are shared by the whole process and must be set before a test builds any of
  // the account URLs.
  VXTOAuth2SignInTest() {
    platform::UserDefaults::setStandard(std::make_shared<platform::UserDefaults>(""));
    host = server.address() + ":" + std::to_string(server.port());
    VXTOAuth2SignInInternal::setAccountsHost(host);
    VXTOAuth2SignInInternal::setAuthorizationHost(host);
    VXTOAuth2SignInInternal::setUserInfoHost(host);
  }
  // Gives the hosts back their built-in values, so a later test in the same process does not try
  // to reach this test's server.
  ~VXTOAuth2SignInTest() override {
    VXTOAuth2SignInInternal::setAccountsHost(std::nullopt);
    VXTOAuth2SignInInternal::setAuthorizationHost(std::nullopt);
    VXTOAuth2SignInInternal::setUserInfoHost(std::nullopt);
    platform::UserDefaults::setStandard(nullptr);
  }

  // No redirect is passed for the internal sign-in, which gets its code from a cookie.
  std::shared_ptr<VXTOAuth2Authentication> authentication(std::optional<std::string> redirect) {
    return VXTOAuth2Authentication::authenticationWithServiceProvider(
        "Veltra", Url::parse(server.url("/o/oauth2/token")), std::move(redirect), "client",
        "secret");
  }
  // The handler writes through the fixture, not into a copy of the record. Assigning a new owner
  // in the middle of a test therefore clears the results, and sign-ins made earlier go on
  // reporting into the same member.
  VXTOAuth2SignIn::WebRequestHandler shows() {
    return [this](VXTOAuth2SignIn&, const std::optional<UrlRequest>& request) {
      owner.shown.push_back(request);
    };
  }
  VXTOAuth2SignIn::FinishedHandler finishes() {
    return [this](VXTOAuth2SignIn&, const std::shared_ptr<VXTOAuth2Authentication>&,
                  const std::optional<Error>& error) {
      ++owner.finishes;
      owner.error = error;
    };
  }
  std::shared_ptr<VXTOAuth2SignIn> signInWith(std::optional<std::string> redirect,
                                              const std::string& authorizationURL) {
    auto signIn = VXTOAuth2SignIn::create(authentication(std::move(redirect)),
                                          Url::parse(authorizationURL), shows(), finishes());
    // An interval of 0 turns off the watch for lost networks, so tests made through this helper do
    // not depend on the machine's routing.
    signIn->setNetworkLossTimeoutInterval(0);
    return signIn;
  }
  // Compares the path without its query; tests that care about the query look at the request's
  // target instead.
  size_t requestsFor(const std::string& path) const {
    size_t count = 0;
    for (const auto& request : server.requests()) count += request.path == path;
    return count;
  }
  static bool waitFor(const std::function<bool()>& done) {
    return RunLoop::main().runUntil(done, 10);
  }

  platform::ScopedManualClock clock;
  kbtest::TestHttpServer server{kbtest::TestHttpServer::Transport::kTls};
  kbtest::ScopedTrustedCertificate trust{server.certificate()};
  std::string host;
  Owner owner;
};

// The page's own query "hl=de" stays in front, the fragment "#top" is dropped and the fields
// follow in sorted order. The extra "client_id" replaces the authentication's own, and the email
// scope is added after "photos" because the user's email is to be fetched.
TEST_F(VXTOAuth2SignInTest, AsksForThePageWithTheClientScopesAndExtraFields) {
  auto signIn =
      signInWith("https://app.example/cb", "https://accounts.veltra.com/o/oauth2/auth?hl=de#top");
  signIn->authentication()->setScope("photos");
  signIn->setAdditionalAuthorizationParameters({{"client_id", "other"}, {"extra", "a b"}});
  EXPECT_TRUE(signIn->shouldFetchVeltraUserEmail()) << "a page on the maker's domain";
  ASSERT_TRUE(signIn->startSigningIn());
  ASSERT_EQ(owner.shown.size(), 1u);
  EXPECT_EQ(owner.shown[0]->url().absoluteString(),
            "https://accounts.veltra.com/o/oauth2/auth?hl=de&client_id=other&extra=a%20b&"
            "redirect_uri=https%3A%2F%2Fapp.example%2Fcb&response_type=code&"
            "scope=photos%20https%3A%2F%2Fapi.veltra.com%2Fauth%2Fuserinfo.email");
  EXPECT_EQ(VXTOAuth2SignIn::mutableURLRequestWithURL(*Url::parse("https://u:p@h:8/p?q#f"), "")
                .url()
                .absoluteString(),
            "https://u:p@h:8/p?q#f")
      << "no fields, no change";

  // The internal sign-in asks for the login scope and sends neither response type nor redirect.
  auto internal = VXTOAuth2SignInInternal::create(
      VXTOAuth2SignInInternal::standardVeltraAuthenticationForScope("s", "client", "secret"),
      Url::parse("https://" + host + "/o/oauth2/programmatic_auth"), shows(), finishes());
  internal->setNetworkLossTimeoutInterval(0);
  // Appends the login scope to the authentication's own "s" when the sign-in starts, so it has to
  // be set before that.
  internal->setShouldUseLoginScope(true);
  internal->setAuthorizationEmail("a@b.c");
  ASSERT_TRUE(internal->startSigningIn());
  // Both sign-ins report to the same owner, so the last entry is the internal one's.
  EXPECT_EQ(owner.shown.back()->url().query(),
            "client_id=client&email=a%40b.c&scope=s%20https%3A%2F%2Fwww.veltra.com%2Faccounts%2F"
            "OAuthLogin");
}

// A redirect matches by host and path alone: a different scheme and port are accepted, while
// another path or host is not. The matching case stands last because it uses up the sign-in's
// single callback.
TEST_F(VXTOAuth2SignInTest, TakesTheCodeFromTheRedirectOnce) {
  server.route("POST", "/o/oauth2/token",
               jsonReply(200, R"({"access_token":"a","refresh_token":"r"})"));
  auto signIn = signInWith("https://app.example/callback", server.url("/o/oauth2/auth"));
  ASSERT_TRUE(signIn->startSigningIn());
  struct Case {
    const char* url;
    bool isRedirect;
  } cases[] = {
      {"https://app.example/elsewhere?code=x", false},
      {"https://other.example/callback?code=x", false},
      {"http://app.example:8080/callback?code=the-code&state=1", true},
  };
  for (const auto& test : cases)
    EXPECT_EQ(signIn->requestRedirectedToRequest(UrlRequest(*Url::parse(test.url))),
              test.isRedirect)
        << test.url;
  EXPECT_TRUE(signIn->hasHandledCallback());
  EXPECT_EQ(owner.shown.back(), std::nullopt) << "the page is closed";
  EXPECT_TRUE(signIn->requestRedirectedToRequest(
      UrlRequest(*Url::parse("https://app.example/callback?code=second"))))
      << "a second redirect is swallowed";
  ASSERT_TRUE(waitFor([&] { return owner.finishes == 1; }));
  EXPECT_EQ(owner.error, std::nullopt);
  // The second redirect was claimed but not used: one exchange took place, and it carried the
  // first code.
  EXPECT_EQ(requestsFor("/o/oauth2/token"), 1u);
  EXPECT_NE(server.requests()[0].body.find("code=the-code"), std::string::npos);
  EXPECT_EQ(signIn->authentication()->refreshToken(), "r");
}

// With the native redirect the code is read from the page title, so the redirect itself is not
// claimed. A title counts only if it carries a code or an error; "state=1" alone leaves the page
// open.
TEST_F(VXTOAuth2SignInTest, ReadsTheCodeOrTheRefusalFromTheTitle) {
  server.route("POST", "/o/oauth2/token", jsonReply(200, R"({"access_token":"a"})"));
  auto signIn =
      signInWith(VXTOAuth2SignIn::nativeClientRedirectURI(), server.url("/o/oauth2/auth"));
  EXPECT_FALSE(
      signIn->requestRedirectedToRequest(UrlRequest(*Url::parse("urn:ietf:wg:oauth:2.0:oob"))));
  EXPECT_FALSE(signIn->titleChanged("Loading"));
  EXPECT_FALSE(signIn->titleChanged("Please wait state=1"));
  EXPECT_TRUE(signIn->titleChanged("Success code=4%2Fabc"));
  EXPECT_TRUE(signIn->titleChanged("Success code=again")) << "taken once";
  ASSERT_TRUE(waitFor([&] { return owner.finishes == 1; }));
  EXPECT_EQ(owner.error, std::nullopt);
  // The code is decoded from the title and encoded again for the body. Had it been passed on as
  // written, the body would hold "%252F".
  EXPECT_NE(server.requests().at(0).body.find("code=4%2Fabc"), std::string::npos);

  Owner refused;
  // Clears the finish count and the shown requests, so the checks below see only the refused
  // sign-in.
  owner = refused;
  auto denied =
      signInWith(VXTOAuth2SignIn::nativeClientRedirectURI(), server.url("/o/oauth2/auth"));
  EXPECT_TRUE(denied->titleChanged("Denied error=access_denied"));
  // A refusal needs no exchange, so the sign-in ends within the title call and nothing has to be
  // waited for.
  ASSERT_EQ(owner.finishes, 1);
  EXPECT_EQ(owner.error->code(), kVXTOAuth2ErrorAuthorizationFailed);
  EXPECT_EQ(owner.error->userInfoString("error"), "access_denied");

  auto internal = VXTOAuth2SignInInternal::create(authentication(std::nullopt), std::nullopt,
                                                  shows(), finishes());
  EXPECT_FALSE(internal->titleChanged("Success code=x")) << "the internal sign-in uses cookies";
}

// The cookie must be both secure and HTTP-only. The first one lacks the second mark, so page
// scripts could have read or set it, and it is passed over.
TEST_F(VXTOAuth2SignInTest, TakesOnlyASecureHttpOnlyCodeCookie) {
  server.route("POST", "/o/oauth2/token", jsonReply(200, R"({"access_token":"a"})"));
  const auto pageURL = *Url::parse("https://" + host + "/o/oauth2/programmatic_auth");
  auto signIn =
      VXTOAuth2SignInInternal::create(authentication(std::nullopt), pageURL, shows(), finishes());
  VXTCookieStorage cookies;
  platform::HttpCookie readable("oauth_code", "scripted", "127.0.0.1");
  readable.setSecure(true);
  cookies.setCookies({readable});
  EXPECT_FALSE(signIn->cookiesChanged(cookies));

  // The domain is the test server's address, so that the cookie applies to the authorization page.
  platform::HttpCookie code("oauth_code", "cookie-code", "127.0.0.1");
  code.setSecure(true);
  code.setHttpOnly(true);
  cookies.setCookies({code});
  EXPECT_TRUE(signIn->cookiesChanged(cookies));
  EXPECT_TRUE(cookies.cookiesForURL(pageURL).empty()) << "the cookie is used up";
  ASSERT_TRUE(waitFor([&] { return owner.finishes == 1; }));
  EXPECT_NE(server.requests().at(0).body.find("code=cookie-code"), std::string::npos);
}

// An ID token is used only if it has exactly three parts and its middle part can be read. Two
// parts, four parts or an empty middle part send the sign-in to the user-info endpoint, whose
// different user ID, "99", shows which source was used.
TEST_F(VXTOAuth2SignInTest, ReadsTheUserFromAWellFormedIDTokenElseFromTheUserInfo) {
  const std::string claims = base64url(R"({"sub":"42","email":"a@b.c","email_verified":"true"})");
  server.route("GET", "/oauth2/v3/userinfo",
               jsonReply(200, R"({"sub":"99","email":"info@b.c","email_verified":false})"));
  struct Case {
    std::string idToken;
    std::string userID;
    // The flag is normalized to "1" or "0", whether the claim arrives as the text "true" or as a
    // JSON boolean.
    std::string verified;
  } cases[] = {
      {"h." + claims + ".s", "42", "1"},
      {"h." + claims, "99", "0"},
      {"h." + claims + ".s.x", "99", "0"},
      {"h..s", "99", "0"},
  };
  for (const auto& test : cases) {
    server.route("POST", "/o/oauth2/token",
                 jsonReply(200, R"({"access_token":"a","id_token":")" + test.idToken + R"("})"));
    owner = Owner();
    auto signIn = VXTOAuth2SignInInternal::create(authentication(std::nullopt), std::nullopt,
                                                  nullptr, finishes());
    // Has to be switched on by hand here, as this sign-in has no page URL.
    signIn->setShouldFetchVeltraUserEmail(true);
    // Setting the code and reporting it directly skips the page, so the test starts at the token
    // exchange.
    signIn->authentication()->setCode("code");
    signIn->authCodeObtained();
    ASSERT_TRUE(waitFor([&] { return owner.finishes == 1; })) << test.idToken;
    EXPECT_EQ(owner.error, std::nullopt);
    EXPECT_EQ(signIn->authentication()->userID(), test.userID) << test.idToken;
    EXPECT_EQ(signIn->authentication()->userEmailIsVerified(), test.verified) << test.idToken;
  }
  // One request for each of the three malformed tokens; the well-formed one must not cause any.
  EXPECT_EQ(requestsFor("/oauth2/v3/userinfo"), 3u);
}

// A sign-in reports its end at most once, so closing the window a second time has no effect.
TEST_F(VXTOAuth2SignInTest, EndsOnceWhenThePageGoesAway) {
  auto closed = signInWith("https://app.example/cb", server.url("/o/oauth2/auth"));
  closed->windowWasClosed();
  closed->windowWasClosed();
  EXPECT_EQ(owner.finishes, 1);
  EXPECT_EQ(owner.error->code(), kVXTOAuth2ErrorWindowClosed);

  owner = Owner();
  auto failed = signInWith("https://app.example/cb", server.url("/o/oauth2/auth"));
  // Only a failure of the authorization page itself ends the sign-in. The address is compared
  // without its query, so "?x=1" still counts as that page, while a script from another host does
  // not.
  EXPECT_FALSE(failed->loadFailedWithError(
      platform::UrlError::make(platform::UrlError::kCannotFindHost, "https://cdn.example/x.js")));
  EXPECT_EQ(owner.finishes, 0) << "another page's failure is the owner's business";
  EXPECT_TRUE(failed->loadFailedWithError(
      platform::UrlError::make(platform::UrlError::kTimedOut, server.url("/o/oauth2/auth?x=1"))));
  EXPECT_EQ(owner.finishes, 1);
  // The load error reaches the owner with its own code instead of being replaced by a sign-in
  // error.
  EXPECT_EQ(owner.error->code(), platform::UrlError::kTimedOut);
  EXPECT_EQ(owner.shown.back(), std::nullopt);

  owner = Owner();
  auto cancelled = signInWith("https://app.example/cb", server.url("/o/oauth2/auth"));
  cancelled->cancelSigningIn();
  // Closing the window is what usually follows a cancel, and it must not bring back a report that
  // the cancel suppressed.
  cancelled->windowWasClosed();
  EXPECT_EQ(owner.finishes, 0) << "a cancel tells nobody";
}

// The weak pointer watches the data without keeping it alive. After the move the sign-in holds the
// only strong reference, so the data lives exactly as long as the sign-in.
TEST_F(VXTOAuth2SignInTest, KeepsTheOwnersDataUntilItGoes) {
  auto data = std::make_shared<std::string>("flow 7");
  const std::weak_ptr<std::string> kept = data;
  std::string seen;
  auto signIn = VXTOAuth2SignIn::create(
      authentication("https://app.example/cb"), Url::parse(server.url("/o/oauth2/auth")), shows(),
      [&seen](VXTOAuth2SignIn& finished, const auto&, const auto&) {
        // The cast must name the stored type exactly, a shared pointer to a string; any other type
        // makes it throw.
        seen = *std::any_cast<std::shared_ptr<std::string>>(finished.userData());
      });
  signIn->setNetworkLossTimeoutInterval(0);
  signIn->setUserData(std::move(data));
  signIn->windowWasClosed();
  EXPECT_EQ(seen, "flow 7");
  EXPECT_FALSE(kept.expired());
  // Drops the test's reference. The data can only expire if nothing else still holds the finished
  // sign-in.
  signIn.reset();
  EXPECT_TRUE(kept.expired());
}

// Uses a scripted routing table in place of the machine's own: the full table makes the page's
// host reachable through a default route, and an empty one cuts it off. The time-out is left at
// its default, which is why the fixture's helper is not used.
TEST_F(VXTOAuth2SignInTest, AnnouncesAPageHostLostForLongerThanTheTimeOut) {
  int lost = 0;
  int found = 0;
  auto& center = platform::NotificationCenter::defaultCenter();
  const auto lostToken = center.addObserver(kVXTOAuthNetworkLostNotification,
                                            [&](const platform::Notification&) { ++lost; });
  const auto foundToken = center.addObserver(kVXTOAuthNetworkFoundNotification,
                                             [&](const platform::Notification&) { ++found; });
  const auto routing = std::make_shared<kbtest::FakeRoutingSource>();
  platform::RoutingTable online;
  // The index 2 ties the link, its address and the default route together; they have to agree for
  // the route to be usable.
  online.links = {{2, true, true, false, false}};
  online.addresses = {{2, *platform::Ipv4Address::parse("192.0.2.10")}};
  online.routes = {
      {*platform::Ipv4Address::parse("0.0.0.0"), 0, platform::Ipv4Address::parse("192.0.2.1"), 2}};
  routing->setTable(online);

  auto signIn =
      VXTOAuth2SignIn::create(authentication("https://app.example/cb"),
                              Url::parse("https://accounts.example/auth"), shows(), finishes());
  signIn->setRoutingSource(routing);
  ASSERT_TRUE(signIn->startSigningIn());
  routing->setTable(platform::RoutingTable());
  // The default time-out lies between these two steps: 29 seconds after the loss nothing is
  // announced, after 31 it is.
  RunLoop::main().runFor(29);
  EXPECT_EQ(lost, 0);
  RunLoop::main().runFor(2);
  EXPECT_EQ(lost, 1);
  routing->setTable(online);
  RunLoop::main().runFor(1);
  EXPECT_EQ(found, 1);

  // A short loss is not announced; nor is anything without a time-out.
  routing->setTable(platform::RoutingTable());
  RunLoop::main().runFor(5);
  routing->setTable(online);
  // Runs well past the time-out, so a timer still pending from the 5-second loss would fire here
  // and raise the count.
  RunLoop::main().runFor(60);
  EXPECT_EQ(lost, 1);
  signIn->closeTheWindow();
  // Closing the window also ends the watch, so a finished sign-in no longer follows the routing.
  EXPECT_FALSE(routing->isWatching());

  auto quiet = signInWith("https://app.example/cb", "https://accounts.example/auth");
  quiet->setRoutingSource(routing);
  ASSERT_TRUE(quiet->startSigningIn());
  EXPECT_FALSE(routing->isWatching());
}

// With another provider the tokens are forgotten but no request is sent. For the maker's own, the
// refresh token is the one revoked, not the access token, and both are already gone when the call
// returns, before the server has replied.
TEST_F(VXTOAuth2SignInTest, RevokesOnlyTheMakersTokensButAlwaysForgetsThem) {
  server.route("POST", "/o/oauth2/revoke", Reply::text(200, ""));
  for (const char* provider : {"Other", "Veltra"}) {
    auto auth = VXTOAuth2SignInInternal::standardVeltraAuthenticationForScope("s", "c", "x");
    auth->setServiceProvider(provider);
    auth->setRefreshToken("r/1");
    auth->setAccessToken("a");
    VXTOAuth2SignInInternal::revokeTokenForVeltraAuthentication(auth);
    EXPECT_EQ(auth->refreshToken(), std::nullopt) << provider;
    EXPECT_EQ(auth->accessToken(), std::nullopt) << provider;
  }
  ASSERT_TRUE(waitFor([&] { return requestsFor("/o/oauth2/revoke") == 1; }));
  // Keeps the loop going a little longer, so that an unwanted second request would still reach the
  // log before it is counted.
  RunLoop::main().runUntil([] { return false; }, 0.2);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].body, "token=r%2F1");
}

// Each line is trimmed and split at its first "=", so "LSID=l=2" gives "l=2". Lines with no key,
// no value or no "=" are left out. The authentication has only a refresh token, so a token
// exchange comes before the login request.
TEST_F(VXTOAuth2SignInTest, FetchesAccountLoginValuesWithEscapedQueries) {
  server.route("GET", "/accounts/OAuthLogin",
               Reply::text(200, "SID=s1\n  LSID=l=2\nAuth=tok\n=skipped\nempty=\nnoequals\n"));
  server.route("POST", "/o/oauth2/token", jsonReply(200, R"({"access_token":"a"})"));
  auto auth = VXTOAuth2SignInInternal::standardVeltraAuthenticationForScope("s", "c", "x");
  auth->setRefreshToken("r");
  std::optional<VXTOAuth2SignInInternal::LoginValues> values;
  VXTOAuth2SignInInternal::fetchClientLoginValuesWithAuth(
      auth, "svc&x=1", "app#1", [&](const auto& result, const std::optional<Error>& error) {
        EXPECT_EQ(error, std::nullopt);
        // A failed fetch stores a marker value, so the wait ends and the comparison below reports
        // the failure.
        values = result.value_or(VXTOAuth2SignInInternal::LoginValues{{"failed", ""}});
      });
  ASSERT_TRUE(waitFor([&] { return values.has_value(); }));
  EXPECT_EQ(*values, (VXTOAuth2SignInInternal::LoginValues{
                         {"SID", "s1"}, {"LSID", "l=2"}, {"Auth", "tok"}}));
  const auto login = server.requests().back();
  EXPECT_EQ(login.target, "/accounts/OAuthLogin?source=app%231&service=svc%26x%3D1");
  EXPECT_EQ(login.header("Authorization"), "Bearer a");

  // A reply of nothing but white space counts as empty and becomes an error rather than a blank
  // token.
  server.route("GET", "/accounts/IssueAuthToken", Reply::text(200, " \n"));
  std::optional<Error> empty;
  VXTOAuth2SignInInternal::fetchAuthTokenWithValues(
      {{"SID", "s&1"}, {"LSID", "l"}}, std::nullopt, false,
      [&](const std::optional<std::string>&, const std::optional<Error>& error) { empty = error; });
  ASSERT_TRUE(waitFor([&] { return empty.has_value(); }));
  EXPECT_EQ(empty->code(), kVXTOAuth2ErrorTokenUnavailable);
  // A missing service falls back to the default, and the "&" inside the SID is escaped so that it
  // cannot start a new field.
  EXPECT_EQ(server.requests().back().target,
            "/accounts/IssueAuthToken?service=zirk&SID=s%261&LSID=l");

  // The address to go on to is escaped as a whole, so its own "?" and "=" stay part of the
  // "continue" value.
  EXPECT_EQ(VXTOAuth2SignInInternal::tokenAuthURLWithAuthToken("t&k", "", "src",
                                                               "https://x.example/a?b=c")
                ->absoluteString(),
            "https://" + host +
                "/accounts/TokenAuth?sarp=1&source=src&auth=t%26k&continue=https%3A%2F%2Fx.example"
                "%2Fa%3Fb%3Dc");
}

}  // namespace
