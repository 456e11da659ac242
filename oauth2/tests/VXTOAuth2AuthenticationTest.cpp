/*
 * Tests how an authentication reads and writes form fields, gets tokens by refresh or code
 * exchange, and signs requests with them. The fixture supplies a local TLS server that plays the
 * token endpoint and a manual clock that keeps expiry arithmetic exact. A typical test routes a
 * token reply, sets a refresh token or a code, asks for an authorization and runs the main run
 * loop until the answer has arrived. Callbacks record the answers, observers count the
 * notifications, and the server's request log shows how many exchanges took place and what they
 * carried.
 */
#include "oauth2/VXTOAuth2Authentication.h"

#include <gtest/gtest.h>

#include <atomic>

#include "oauth2/tests/OAuth2TestSupport.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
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

// The text must be a well-formed URL, since the parse result is dereferenced directly. Each call
// makes a new request object, and signing sets the header on that object, so a test that looks at
// the header has to keep the pointer.
std::shared_ptr<UrlRequest> requestFor(const std::string& url) {
  return std::make_shared<UrlRequest>(*Url::parse(url));
}

// One authorization's answer.
struct Answer {
  // Tells "not answered yet" from "answered without an error"; the error is none in both cases.
  bool called = false;
  std::optional<Error> error;
  // The Authorization header at the moment of the answer, empty when the request was left
  // unsigned.
  std::string header;
};

// Counts the notifications of one name.
class NotificationCounter {
 public:
  // The observer captures this object's address, so a counter must stay where it was built. The
  // token is declared after the count and the last user info, so both exist before the observer is
  // registered and outlive the token on destruction.
  explicit NotificationCounter(const char* name)
      : token_(platform::NotificationCenter::defaultCenter().addObserver(
            name, [this](const platform::Notification& notification) {
              ++count;
              last = notification.userInfo();
            })) {}
  int count = 0;
  platform::Notification::UserInfo last;

 private:
  platform::NotificationToken token_;
};

// The members are built in declaration order: the certificate to trust is read from the server, so
// the server must come before it. The authentication is made in the constructor body because its
// token URL needs the running server's address.
class VXTOAuth2AuthenticationTest : public ::testing::Test {
 protected:
  VXTOAuth2AuthenticationTest() {
    auth = VXTOAuth2Authentication::authenticationWithServiceProvider(
        "Veltra", Url::parse(server.url("/o/oauth2/token")), std::nullopt, "client", "secret");
  }

  // Starts an authorization and returns at once; the answer may be filled in later, while the run
  // loop runs. The callback shares ownership of the answer and the request, so a late call still
  // finds both alive even if the test has let them go.
  std::shared_ptr<Answer> authorize(const std::shared_ptr<UrlRequest>& request) {
    auto answer = std::make_shared<Answer>();
    auth->authorizeRequestWithCompletionHandler(
        request, [answer, request](const std::optional<Error>& error) {
          answer->called = true;
          answer->error = error;
          answer->header = request->valueForHeader("Authorization").value_or("");
        });
    return answer;
  }
  // Returns false if the condition still does not hold when the limit of 10 runs out, so a missing
  // answer fails the test instead of hanging it.
  static bool waitFor(const std::function<bool()>& done) {
    return RunLoop::main().runUntil(done, 10);
  }
  // Counts by path alone, adding one for each match. Tests use it to prove that several
  // authorizations shared one exchange, or that none was needed.
  size_t tokenRequests() const {
    size_t count = 0;
    for (const auto& request : server.requests()) count += request.path == "/o/oauth2/token";
    return count;
  }

  platform::ScopedManualClock clock;
  kbtest::TestHttpServer server{kbtest::TestHttpServer::Transport::kTls};
  kbtest::ScopedTrustedCertificate trust{server.certificate()};
  std::shared_ptr<VXTOAuth2Authentication> auth;
};

// A space becomes %20 and a literal plus becomes %2B, so the two cannot be confused when read
// back. A missing value stays missing rather than turning into empty text.
TEST(VXTOAuth2FormTest, EncodesSortedIgnoringCaseAndEscapesEverythingButUnreserved) {
  EXPECT_EQ(VXTOAuth2Authentication::encodedQueryParametersForDictionary(
                {{"b", "x y/z"}, {"A", "1!*'();:@&=+$,?%#[]"}, {"c", "-._~"}}),
            "A=1%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%3F%25%23%5B%5D&b=x%20y%2Fz&c=-._~");
  EXPECT_EQ(VXTOAuth2Authentication::encodedQueryParametersForDictionary({}), "");
  EXPECT_EQ(VXTOAuth2Authentication::encodedOAuthValueForString(std::nullopt), std::nullopt);
  EXPECT_EQ(VXTOAuth2Authentication::scopeWithStrings({"a", "b", "c"}), "a b c");
  EXPECT_EQ(VXTOAuth2Authentication::scopeWithStrings({}), "");
}

// A repeated key keeps its last value, a piece without "=" gets an empty value, and a plus sign
// stays a plus: "a%20b+c" reads as "a b+c".
TEST(VXTOAuth2FormTest, ParsesRepliesPieceByPiece) {
  const auto fields = VXTOAuth2Authentication::dictionaryWithResponseString(
      "key=value&bare&spaced=a%20b+c&key=last");
  ASSERT_TRUE(fields);
  EXPECT_EQ(*fields, (VXTOAuth2FormFields{{"key", "last"}, {"bare", ""}, {"spaced", "a b+c"}}));
  // A malformed escape is kept as written rather than losing the value.
  EXPECT_EQ(VXTOAuth2Authentication::dictionaryWithResponseString("a=%zz")->at("a"), "%zz");
  EXPECT_EQ(VXTOAuth2Authentication::dictionaryWithResponseString(std::nullopt), std::nullopt);
}

// The limit is strict. With a lifetime of 3600 and 3541 seconds gone, 59 are left and a refresh is
// due; with exactly 60 left it is not. An unknown expiry counts as due when there is a refresh
// token, and without one no refresh is asked for even after expiry.
TEST_F(VXTOAuth2AuthenticationTest, RefreshesOnlyWhenLessThanAMinuteIsLeft) {
  struct Case {
    const char* name;
    bool refreshToken;
    std::optional<long long> expiresIn;
    double elapsed;
    bool refreshes;
  } cases[] = {
      {"59 s left", true, 3600, 3600 - 59, true},
      {"exactly 60 s left", true, 3600, 3600 - 60, false},
      {"61 s left", true, 3600, 3600 - 61, false},
      {"no expiry with a refresh token", true, std::nullopt, 0, true},
      {"expired without anything to exchange", false, 3600, 7200, false},
  };
  // The clock only moves forward through the cases. That does no harm, because each case resets
  // the authentication and sets its lifetime anew, counted from the current time.
  for (const auto& test : cases) {
    auth->reset();
    auth->setAccessToken("access");
    if (test.refreshToken) auth->setRefreshToken("refresh");
    auth->setExpiresIn(test.expiresIn);
    clock->advance(test.elapsed);
    EXPECT_EQ(auth->shouldRefreshAccessToken(), test.refreshes) << test.name;
  }
  // Nothing to exchange: the expired token is still sent.
  auto answer = authorize(requestFor("https://example.com/"));
  // The authentication still has the state of the last case: an access token 3600 seconds past its
  // expiry and no refresh token.
  EXPECT_TRUE(waitFor([&] { return answer->called; }));
  EXPECT_EQ(answer->header, "Bearer access");
  EXPECT_EQ(tokenRequests(), 0u);
}

// Each reply is merged into the same authentication, so the three steps build on one another and
// their order matters. The notification count goes 1, 1, 2, because it rises only when the refresh
// token differs from the one already held.
TEST_F(VXTOAuth2AuthenticationTest, MergedRepliesSetTheExpiryAndAnnounceNewRefreshTokens) {
  NotificationCounter changed(kVXTOAuth2RefreshTokenChangedNotification);
  auth->setKeysForResponseString("access_token=a&expires_in=3600&refresh_token=r1");
  EXPECT_EQ(auth->expiresIn(), 3600);
  EXPECT_EQ(auth->expirationDate(), clock->now() + 3600);
  EXPECT_EQ(changed.count, 1) << "the first refresh token is new";

  auth->setKeysForResponseString("access_token=b&refresh_token=r1");
  EXPECT_EQ(auth->expirationDate(), std::nullopt) << "a new token without lifetime has no expiry";
  EXPECT_EQ(changed.count, 1) << "the same refresh token is no change";

  // The JSON reply goes through the same rules as the form reply, and a lifetime of 0 is treated
  // like a missing one: no expiry date is set.
  const std::string json = R"({"access_token":"c","expires_in":0,"refresh_token":"r2"})";
  auth->setKeysForResponseJSONData(std::vector<uint8_t>(json.begin(), json.end()));
  EXPECT_EQ(auth->accessToken(), "c");
  EXPECT_EQ(auth->expirationDate(), std::nullopt);
  EXPECT_EQ(changed.count, 2);
}

// The persistence text holds only what is needed to resume later, so the access token, code,
// assertion and expiry stay out of it. All four secrets begin with "secret", which lets one search
// of the description cover them together.
TEST_F(VXTOAuth2AuthenticationTest, PersistsTheRefreshTokenButNeverDescribesTokens) {
  auth->setKeysForResponseString(
      "access_token=secret-access&refresh_token=secret-refresh&code=secret-code&expires_in=60");
  auth->setAssertion("secret-assertion");
  auth->setUserEmail("a@b.c");
  auth->setUserID("42");
  EXPECT_EQ(auth->persistenceResponseString(),
            "email=a%40b.c&refresh_token=secret-refresh&serviceProvider=Veltra&userID=42");

  // The description names the token fields but masks their values. The expiry is shown in clear:
  // the lifetime of 60 puts it at one minute past the clock's start.
  const std::string text = auth->description();
  EXPECT_EQ(text.find("secret"), std::string::npos) << text;
  EXPECT_NE(text.find("accessToken=\"(redacted)\", refreshToken=\"(redacted)\", "
                      "code=\"(redacted)\", assertion=\"(redacted)\", "
                      "expirationDate=\"2027-01-01 00:01:00 +0000\""),
            std::string::npos)
      << text;

  // A reset drops the email and the refresh token but keeps the service provider and the user ID,
  // so the persistence text is not empty afterwards.
  auth->reset();
  EXPECT_EQ(auth->persistenceResponseString(), "serviceProvider=Veltra&userID=42");
}

// The reply gives the lifetime as a string, "3600", which must work like the number. The request
// is held back until the token arrives and is signed with it; the user's email is set too but must
// not appear in the exchange.
TEST_F(VXTOAuth2AuthenticationTest, RefreshesThroughTheTokenEndpointAndSignsWithTheNewToken) {
  server.route("POST", "/o/oauth2/token",
               jsonReply(200, R"({"access_token":"fresh","expires_in":"3600"})"));
  NotificationCounter refreshed(kVXTOAuth2AccessTokenRefreshedNotification);
  NotificationCounter started(kVXTOAuth2FetchStartedNotification);
  auth->setRefreshToken("refresh/token");
  auth->setRefreshScope("scope-a scope-b");
  auth->setUserEmail("user@example.com");

  auto answer = authorize(requestFor("https://example.com/data"));
  ASSERT_TRUE(waitFor([&] { return answer->called; }));
  EXPECT_EQ(answer->error, std::nullopt);
  EXPECT_EQ(answer->header, "Bearer fresh");
  EXPECT_EQ(auth->expirationDate(), clock->now() + 3600);
  EXPECT_EQ(refreshed.count, 1);
  ASSERT_EQ(started.count, 1);
  // The user info of the start notification names the grant being tried, so an observer can tell a
  // refresh from a code exchange.
  EXPECT_EQ(*std::any_cast<std::string>(&started.last.at(kVXTOAuth2FetchTypeKey)), "refresh");

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_TRUE(requests[0].header("User-Agent").value_or("").starts_with("vxt-oauth2"));
  EXPECT_EQ(requests[0].body,
            "client_id=client&client_secret=secret&grant_type=refresh_token&"
            "refresh_token=refresh%2Ftoken&scope=scope-a%20scope-b");
}

// Additional parameters are laid over the standard ones, so "client_id" is sent as "override".
// Parameters tied to a grant type are added only for the grant in use: "verifier" goes out with
// the code, while "unused", meant for a refresh, does not.
TEST_F(VXTOAuth2AuthenticationTest, ExchangesACodeOnceWithItsRedirectAndExtraFields) {
  server.route("POST", "/o/oauth2/token", jsonReply(200, R"({"access_token":"t"})"));
  auth->setCode("the-code");
  auth->setRedirectURI("app:/cb");
  auth->setAdditionalTokenRequestParameters({{"extra", "1"}, {"client_id", "override"}});
  auth->setAdditionalGrantTypeRequestParameters(
      {{"authorization_code", {{"verifier", "v"}}}, {"refresh_token", {{"unused", "x"}}}});
  auto answer = authorize(requestFor("https://example.com/"));
  ASSERT_TRUE(waitFor([&] { return answer->called; }));
  EXPECT_EQ(answer->header, "Bearer t");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].body,
            "client_id=override&client_secret=secret&code=the-code&extra=1&"
            "grant_type=authorization_code&redirect_uri=app%3A%2Fcb&verifier=v");
}

// The first request starts the refresh and the next two join its queue. All three are signed from
// the single reply and answered in the order they were asked.
TEST_F(VXTOAuth2AuthenticationTest, RequestsArrivingDuringARefreshWaitForIt) {
  server.route("POST", "/o/oauth2/token", jsonReply(200, R"({"access_token":"shared"})"));
  auth->setRefreshToken("refresh");
  std::vector<int> order;
  std::vector<std::shared_ptr<UrlRequest>> requests;
  for (int i = 0; i < 3; ++i) {
    auto request = requestFor("https://example.com/" + std::to_string(i));
    requests.push_back(request);
    auth->authorizeRequestWithCompletionHandler(request,
                                                [&order, i](const std::optional<Error>& error) {
                                                  EXPECT_EQ(error, std::nullopt);
                                                  order.push_back(i);
                                                });
    // No answer can have come yet, since the run loop has not run since the request was made.
    EXPECT_TRUE(auth->isAuthorizingRequest(request));
  }
  ASSERT_TRUE(waitFor([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(tokenRequests(), 1u);
  for (const auto& request : requests)
    EXPECT_EQ(request->valueForHeader("Authorization"), "Bearer shared");
  EXPECT_FALSE(auth->isAuthorizingRequest(requests[0]));
}

// One failed exchange answers both waiters with the same HTTP status error, yet sends only one
// failure notification. The refresh token survives the failure, which is what lets the third
// request below try again.
TEST_F(VXTOAuth2AuthenticationTest, AFailedRefreshAnswersEveryWaiterAndKeepsTheTokens) {
  server.route("POST", "/o/oauth2/token",
               jsonReply(400, R"({"error":"invalid_grant","error_description":"revoked"})"));
  NotificationCounter failed(kVXTOAuth2AccessTokenRefreshFailedNotification);
  auth->setRefreshToken("refresh");
  auto first = authorize(requestFor("https://example.com/1"));
  auto second = authorize(requestFor("https://example.com/2"));
  ASSERT_TRUE(waitFor([&] { return first->called && second->called; }));
  for (const auto& answer : {first, second}) {
    ASSERT_TRUE(answer->error);
    EXPECT_EQ(answer->error->domain(), kVXTHTTPFetcherStatusDomain);
    EXPECT_EQ(answer->error->code(), 400);
    // The server's JSON body travels in the error's user info, so a caller can read more than the
    // status 400.
    const auto* json = answer->error->userInfoValue<platform::Json>(kVXTOAuth2ErrorJSONKey);
    ASSERT_TRUE(json);
    EXPECT_EQ((*json)["error_description"], "revoked");
    EXPECT_EQ(answer->header, "");
  }
  EXPECT_EQ(tokenRequests(), 1u);
  ASSERT_EQ(failed.count, 1);
  EXPECT_EQ(*std::any_cast<std::string>(&failed.last.at("error")), "invalid_grant");
  EXPECT_TRUE(failed.last.count(kVXTOAuth2ErrorObjectKey));
  EXPECT_EQ(auth->refreshToken(), "refresh");

  // A reply without an access token fails the waiters with "no token".
  server.route("POST", "/o/oauth2/token", jsonReply(200, R"({"token_type":"Bearer"})"));
  auto third = authorize(requestFor("https://example.com/3"));
  ASSERT_TRUE(waitFor([&] { return third->called; }));
  ASSERT_TRUE(third->error);
  EXPECT_EQ(third->error->domain(), kVXTOAuth2ErrorDomain);
  EXPECT_EQ(third->error->code(), kVXTOAuth2ErrorAuthorizationFailed);
  EXPECT_EQ(failed.count, 2);
  // The "error" entry comes from the server's reply, so it is missing when a reply arrives with
  // status 200 but no token.
  EXPECT_EQ(failed.last.count("error"), 0u);
}

// The scheme is compared ignoring case, so "HTTPS" passes. A refused request gets an error and no
// header, which keeps the token from going out over plain HTTP.
TEST_F(VXTOAuth2AuthenticationTest, SignsOnlySecureOrFileRequestsUnlessToldOtherwise) {
  auth->setAccessToken("token");
  struct Case {
    const char* url;
    std::optional<long> code;
  } cases[] = {
      {"http://example.com/", kVXTOAuth2ErrorUnauthorizableRequest},
      {"HTTPS://example.com/", std::nullopt},
      {"file:///tmp/x", std::nullopt},
  };
  for (const auto& test : cases) {
    auto answer = authorize(requestFor(test.url));
    // There is no refresh token, so nothing has to be fetched and the callback runs before the
    // call returns. That is why this test does not run the loop.
    ASSERT_TRUE(answer->called) << "answered at once on the asking thread";
    EXPECT_EQ(answer->error ? std::optional(answer->error->code()) : std::nullopt, test.code)
        << test.url;
    EXPECT_EQ(answer->header.empty(), test.code.has_value()) << test.url;
  }
  auth->setShouldAuthorizeAllRequests(true);
  EXPECT_TRUE(auth->authorizeRequest(requestFor("http://example.com/")));
}

// Stopping one request takes only that one out of the queue; the shared refresh goes on for the
// others. Stopping everything also drops the fetcher.
TEST_F(VXTOAuth2AuthenticationTest, StoppedAuthorizationsAreNeverAnswered) {
  server.route("POST", "/o/oauth2/token", jsonReply(200, R"({"access_token":"t"})"));
  auth->setRefreshToken("refresh");
  auto kept = requestFor("https://example.com/kept");
  auto dropped = requestFor("https://example.com/dropped");
  auto keptAnswer = authorize(kept);
  auto droppedAnswer = authorize(dropped);
  auth->stopAuthorizationForRequest(requestFor("https://example.com/other"));
  EXPECT_TRUE(auth->isAuthorizingRequest(kept)) << "an unknown request changes nothing";
  auth->stopAuthorizationForRequest(dropped);
  ASSERT_TRUE(waitFor([&] { return keptAnswer->called; }));
  EXPECT_FALSE(droppedAnswer->called);

  // Puts the authentication back to needing a token, so the next request has to wait and a fetcher
  // exists to be stopped.
  auth->primeForRefresh();
  auto stopped = authorize(kept);
  ASSERT_TRUE(auth->refreshFetcher());
  auth->stopAuthorization();
  EXPECT_FALSE(auth->refreshFetcher());
  // The condition never holds, so the loop runs for the full time and a late answer would have its
  // chance to show up.
  RunLoop::main().runUntil([] { return false; }, 0.3);
  EXPECT_FALSE(stopped->called);
}

// The answer must come back on the queue that asked, not on the main thread whose run loop the
// test is running.
TEST_F(VXTOAuth2AuthenticationTest, AnswersOnTheAskingThread) {
  server.route("POST", "/o/oauth2/token", jsonReply(200, R"({"access_token":"t"})"));
  auth->setRefreshToken("refresh");
  const auto queue = platform::DispatchQueue::createSerial("asker");
  std::atomic<bool> called = false;
  std::atomic<bool> onQueue = false;
  queue->async([&] {
    auth->authorizeRequestWithCompletionHandler(requestFor("https://example.com/"),
                                                [&](const std::optional<Error>& error) {
                                                  EXPECT_EQ(error, std::nullopt);
                                                  // Stored before the other flag, so once the main
                                                  // thread sees the call as made, this value is
                                                  // already in place.
                                                  onQueue = queue->isCurrent();
                                                  called = true;
                                                });
  });
  ASSERT_TRUE(waitFor([&] { return called.load(); }));
  EXPECT_TRUE(onQueue);
}

// The endpoint numbers its tokens, t1 then t2, and the API accepts only t2. The first try with t1
// gets a 401, a second token is fetched and the request is sent again. In the second round t2 is
// refused as well.
TEST_F(VXTOAuth2AuthenticationTest, AFetchAnsweredWith401IsSentOnceMoreWithAFreshToken) {
  std::atomic<int> issued = 0;
  server.route("POST", "/o/oauth2/token", [&](const kbtest::TestHttpServer::Request&) {
    return jsonReply(200, R"({"access_token":"t)" + std::to_string(++issued) + R"("})");
  });
  std::atomic<bool> acceptSecond = true;
  server.route("GET", "/api", [&](const kbtest::TestHttpServer::Request& request) {
    const bool ok = acceptSecond && request.header("Authorization") == "Bearer t2";
    return ok ? Reply::text(200, "data") : Reply::text(401, "no");
  });
  auth->setRefreshToken("refresh");
  for (const bool accepts : {true, false}) {
    acceptSecond = accepts;
    issued = 0;
    // Without this the second round would start with the token left from the first, and the count
    // of two exchanges per round would not hold.
    auth->primeForRefresh();
    auto fetcher = VXTHTTPFetcher::fetcherWithURLString(server.url("/api"));
    fetcher->setAuthorizer(auth);
    bool done = false;
    std::optional<Error> failure;
    fetcher->beginFetchWithCompletionHandler(
        [&](const std::optional<VXTHTTPFetcher::Data>&, const std::optional<Error>& error) {
          failure = error;
          done = true;
        });
    ASSERT_TRUE(waitFor([&] { return done; }));
    // Two tokens in both rounds: the second 401 must not start a third exchange.
    EXPECT_EQ(issued, 2);
    if (accepts) {
      EXPECT_EQ(failure, std::nullopt);
    } else {
      ASSERT_TRUE(failure);
      EXPECT_EQ(failure->code(), 401) << "a second 401 ends the fetch";
    }
  }
}

}  // namespace
