/*
 * Exercises an authorization object that puts bearer tokens on requests, against an HTTP server
 * run by the test environment. The fixture's identity holds a refresh token, which the login route
 * trades for an access token, and the IssueToken route then supplies the token that ends up in the
 * Authorization header. Tests set that route first, start requests through authorize, and wait
 * until the recorded answers are filled in. Counting the IssueToken requests shows when a token
 * was shared, kept or fetched again.
 */
#include "Shared/SSOAuth/SSOAuthorizationImpl.h"

#include <gtest/gtest.h>

#include <atomic>

#include "Shared/SSOAuth/SSOError.h"
#include "Shared/SSOAuth/tests/SSOTestEnvironment.h"
#include "platform/core/NotificationCenter.h"

namespace {

using platform::Error;
using platform::Url;
using platform::UrlRequest;

// The parse result is dereferenced unchecked, so pass only URLs that parse.
std::shared_ptr<UrlRequest> requestFor(const std::string& url) {
  return std::make_shared<UrlRequest>(*Url::parse(url));
}

// What one completion handler reported. The header is read inside the handler, so it shows what
// the request carried at that moment, and it is empty when no Authorization header was set.
struct Answer {
  bool called = false;
  std::optional<Error> error;
  std::string header;
};

class SSOAuthorizationImplTest : public ::testing::Test {
 protected:
  SSOAuthorizationImplTest() {
    environment.server.route("POST", "/o/oauth2/token",
                             SSOTestEnvironment::json(200, R"({"access_token":"login-access"})"));
    identity->auth()->setUserID("1");
    identity->auth()->setUserEmail("user@example.com");
    identity->auth()->setRefreshToken("refresh");
    identity->setSignedIn(true);
  }

  // Setting the route again replaces the earlier reply, which lets a test fail the first token
  // request and let the next one succeed.
  void issueTokens(const std::string& body, int status = 200) {
    environment.server.route("POST", "/oauth2/v2/IssueToken",
                             SSOTestEnvironment::json(status, body));
  }
  // The returned answer may be filled in already, when a token is held, or only later, so callers
  // check called or wait for it. The handler shares ownership of the answer and the request, which
  // keeps both alive until it has run.
  std::shared_ptr<Answer> authorize(const std::shared_ptr<UrlRequest>& request) {
    auto answer = std::make_shared<Answer>();
    authorization->authorizeRequestWithCompletionHandler(
        request, [answer, request](const std::optional<Error>& error) {
          answer->called = true;
          answer->error = error;
          answer->header = request->valueForHeader("Authorization").value_or("");
        });
    return answer;
  }
  size_t tokenRequests() const { return environment.requestsFor("/oauth2/v2/IssueToken").size(); }

  // Declared first so that the environment is built before the identity and the authorization and
  // destroyed after them.
  SSOTestEnvironment environment;
  std::shared_ptr<SSOIdentityPrivate> identity =
      SSOIdentityPrivate::create(SSOTestEnvironment::configuration());
  std::shared_ptr<SSOAuthorizationImpl> authorization =
      SSOAuthorizationImpl::create(identity, {"https://api/auth/photos"});
};

TEST_F(SSOAuthorizationImplTest, TenWaitingRequestsShareOneTokenRequest) {
  issueTokens(R"({"token":"app-token","expiresIn":100})");
  std::vector<std::shared_ptr<Answer>> answers;
  // All ten requests are started before the test waits for anything, so they queue behind the same
  // token request.
  for (int i = 0; i < 10; ++i) answers.push_back(authorize(requestFor("https://example.com/")));
  ASSERT_TRUE(SSOTestEnvironment::waitFor([&] {
    return std::all_of(answers.begin(), answers.end(), [](const auto& a) { return a->called; });
  }));
  for (const auto& answer : answers) {
    EXPECT_EQ(answer->error, std::nullopt);
    EXPECT_EQ(answer->header, "Bearer app-token");
  }
  EXPECT_EQ(tokenRequests(), 1u);
  EXPECT_EQ(authorization->accessToken(), "app-token");
  // A token is kept for 0.9 of its stated lifetime: 100 seconds gives 90.
  EXPECT_EQ(authorization->tokenExpirationDate(), environment.clock->now() + 90);

  // A held token answers at once; it is kept until it expires.
  environment.clock->advance(89);
  auto held = authorize(requestFor("https://example.com/"));
  // No wait comes before this check: with a token in hand the handler runs before authorize
  // returns.
  EXPECT_TRUE(held->called);
  EXPECT_EQ(held->header, "Bearer app-token");
  // This brings the clock to 89 + 1 = 90 seconds, exactly the expiration time, and the token
  // already counts as expired then.
  environment.clock->advance(1);
  EXPECT_FALSE(authorization->hasToken());
  auto renewed = authorize(requestFor("https://example.com/"));
  // An expired token is not handed out while a new one is fetched, so the handler has to wait for
  // the server.
  EXPECT_FALSE(renewed->called);
  ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return renewed->called; }));
  EXPECT_EQ(tokenRequests(), 2u);
}

TEST_F(SSOAuthorizationImplTest, NeverLetsTheTokenTravelInTheClear) {
  issueTokens(R"({"token":"app-token"})");
  struct Case {
    const char* url;
    bool refused;
  } cases[] = {
      {"http://example.com/", true},
      {"HTTP://example.com/", true},
      {"HTTPS://example.com/", false},
      {"file:///tmp/data", false},
  };
  for (const auto& test : cases) {
    auto answer = authorize(requestFor(test.url));
    ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return answer->called; })) << test.url;
    if (test.refused) {
      ASSERT_TRUE(answer->error) << test.url;
      EXPECT_EQ(answer->error->domain(), kSSOErrorDomain);
      EXPECT_EQ(answer->error->code(), kSSOErrorInsecureRequest);
      EXPECT_EQ(answer->header, "") << test.url;
    } else {
      EXPECT_EQ(answer->error, std::nullopt) << test.url;
      EXPECT_EQ(answer->header, "Bearer app-token") << test.url;
    }
  }
  // This setting lifts the refusal for plain http. The token from the earlier cases is still held,
  // although its reply named no lifetime, so the answer comes at once.
  authorization->setShouldAuthorizeAllRequests(true);
  auto allowed = authorize(requestFor("http://example.com/"));
  EXPECT_TRUE(allowed->called);
  EXPECT_EQ(allowed->header, "Bearer app-token");
}

TEST_F(SSOAuthorizationImplTest, AFailedTokenRequestAnswersEveryWaiterAndTheNextRequestTriesAgain) {
  issueTokens(R"({"error":"invalid_grant"})", 400);
  std::vector<std::string> failures;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      kVXTOAuth2AccessTokenRefreshFailedNotification,
      [&](const platform::Notification& notification) {
        // The default notification centre is shared by the whole process, so only failures sent by
        // this authorization are collected.
        if (notification.senderAs<SSOAuthorizationImpl>() == authorization.get())
          failures.push_back(*notification.userInfoValue<std::string>("error"));
      });
  auto first = authorize(requestFor("https://example.com/1"));
  auto second = authorize(requestFor("https://example.com/2"));
  ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return first->called && second->called; }));
  for (const auto& answer : {first, second}) {
    ASSERT_TRUE(answer->error);
    EXPECT_EQ(answer->error->code(), 400);
    EXPECT_EQ(answer->header, "");
  }
  // Two requests were waiting, but the failure is announced once, for the one token request they
  // shared.
  EXPECT_EQ(failures, (std::vector<std::string>{"invalid_grant"}));
  EXPECT_EQ(tokenRequests(), 1u);

  // A failure is not remembered: the third request asks the server again and gets the new reply.
  issueTokens(R"({"token":"later"})");
  auto third = authorize(requestFor("https://example.com/3"));
  ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return third->called; }));
  EXPECT_EQ(third->header, "Bearer later");
  EXPECT_EQ(tokenRequests(), 2u);
}

TEST_F(SSOAuthorizationImplTest, StoppedRequestsAreDroppedSilently) {
  issueTokens(R"({"token":"t"})");
  auto waiting = requestFor("https://example.com/waiting");
  auto dropped = requestFor("https://example.com/dropped");
  auto waitingAnswer = authorize(waiting);
  auto droppedAnswer = authorize(dropped);
  // Stopping a request that was never started must leave the others in the queue untouched.
  authorization->stopAuthorizationForRequest(requestFor("https://example.com/unknown"));
  EXPECT_TRUE(authorization->isAuthorizingRequest(waiting));
  EXPECT_TRUE(authorization->isAuthorizingRequest(dropped));
  authorization->stopAuthorizationForRequest(dropped);
  EXPECT_FALSE(authorization->isAuthorizingRequest(dropped));
  ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return waitingAnswer->called; }));
  // Both requests waited for the same token, so once the other one has been answered, a handler
  // that has not run shows that the dropped request was skipped, without even an error.
  EXPECT_FALSE(droppedAnswer->called);
}

TEST_F(SSOAuthorizationImplTest, SignsFetchesAndRefetchesTheTokenAfterA401) {
  // Numbers the tokens t1, t2 and so on. It is atomic because the route handler may run on a
  // thread of the server.
  std::atomic<int> issued = 0;
  environment.server.route("POST", "/oauth2/v2/IssueToken", [&](const auto&) {
    return SSOTestEnvironment::json(200, R"({"token":"t)" + std::to_string(++issued) + R"("})");
  });
  environment.server.route("GET", "/photos", [](const kbtest::TestHttpServer::Request& request) {
    // Only the second token is accepted, so the first fetch gets a 401 and can succeed only if the
    // token is dropped, fetched again and the request repeated.
    return request.header("Authorization") == "Bearer t2"
               ? SSOTestEnvironment::Reply::text(200, "photos")
               : SSOTestEnvironment::Reply::text(401, "stale");
  });
  auto fetcher = VXTHTTPFetcher::fetcherWithURLString(environment.server.url("/photos"));
  fetcher->setAuthorizer(authorization);
  bool done = false;
  std::optional<Error> failure;
  std::string body;
  fetcher->beginFetchWithCompletionHandler(
      [&](const std::optional<VXTHTTPFetcher::Data>& data, const std::optional<Error>& error) {
        if (data) body.assign(data->begin(), data->end());
        failure = error;
        done = true;
      });
  ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return done; }));
  EXPECT_EQ(failure, std::nullopt);
  EXPECT_EQ(body, "photos");
  EXPECT_EQ(issued, 2);
  // Here and below, the fallback is the opposite of the expected value, so an empty result fails
  // the check too.
  EXPECT_TRUE(authorization->canAuthorize().value_or(false));
  identity->setSignedIn(false);
  EXPECT_FALSE(authorization->canAuthorize().value_or(true));
  EXPECT_EQ(authorization->userEmail(), "user@example.com");
}

}  // namespace
