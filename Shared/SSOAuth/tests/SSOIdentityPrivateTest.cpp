/*
 * Drives a signed-in account object through its server calls and checks both the requests sent and
 * the way replies are turned into results or errors. Each call is asynchronous: a test sets a
 * route on the environment's server, starts the call with a handler that fills a local outcome,
 * waits for its done flag, and then inspects the recorded requests. Calls made for a known account
 * first trade its refresh token for the login access token, which the fixture's constructor
 * serves. The last tests need no server and cover the stored form, equality, hash and a per-user
 * flag.
 */
#include "Shared/SSOAuth/SSOIdentityPrivate.h"

#include <gtest/gtest.h>

#include "Shared/SSOAuth/SSOError.h"
#include "Shared/SSOAuth/SSOKeychain.h"
#include "Shared/SSOAuth/SSOService.h"
#include "Shared/SSOAuth/SSOUtilities.h"
#include "Shared/SSOAuth/tests/SSOTestEnvironment.h"

namespace {

using platform::Error;

// Turns a form body into a map, so tests can compare fields whatever their order. The result is
// dereferenced unchecked, so the body has to parse.
VXTOAuth2FormFields formOf(const std::string& body) {
  return *VXTOAuth2Authentication::dictionaryWithResponseString(body);
}

class SSOIdentityPrivateTest : public ::testing::Test {
 protected:
  SSOIdentityPrivateTest() {
    environment.server.route("POST", "/o/oauth2/token",
                             SSOTestEnvironment::json(200, R"({"access_token":"login-access"})"));
  }

  // Makes a new identity on each call, so changes to one do not reach another. The refresh token
  // contains a slash and a plus sign to show whether it is escaped when sent.
  std::shared_ptr<SSOIdentityPrivate> signedInIdentity() {
    auto identity = SSOIdentityPrivate::create(configuration);
    identity->auth()->setUserID("12345678901");
    identity->auth()->setUserEmail("user@example.com");
    identity->auth()->setRefreshToken("r/tok+1");
    return identity;
  }

  // The environment has to stay ahead of the configuration, since members are built in this order.
  SSOTestEnvironment environment;
  std::shared_ptr<SSOConfiguration> configuration = SSOTestEnvironment::configuration();
};

struct AdviceOutcome {
  bool done = false;
  std::shared_ptr<SSOAuthAdvice> advice;
  std::optional<Error> error;
};

struct TokenOutcome {
  bool done = false;
  std::optional<std::string> token;
  std::optional<double> expiration;
  std::optional<Error> error;
};

TEST_F(SSOIdentityPrivateTest, AsksForAdviceAboutANewAccountAndKeepsTheServersState) {
  environment.server.route(
      "POST", "/oauth2/v3/authadvice",
      SSOTestEnvironment::json(
          200, R"({"advice_code":"EMBEDDED","uri":"https://accounts.example/x","verifier":"v1",)"
               R"("client_state":"state-2"})"));
  // The stored state goes out as client_state, and the state in the reply, state-2, then replaces
  // it in the keychain.
  ASSERT_TRUE(SSOKeychain::setAuthAdviceState("state-1", nullptr));
  configuration->setForceExternalBrowserForInitialLogin(true);
  // A launcher that handles this scheme is what makes the request say ambrel_installed=true; in
  // the next test no scheme is set and the field is false.
  environment.urlLauncher->setHandledSchemes({"veltraambrel"});
  auto identity = SSOIdentityPrivate::create(configuration);

  AdviceOutcome outcome;
  identity->requestAuthAdviceReauthenticating(
      std::nullopt,
      [&](const std::shared_ptr<SSOAuthAdvice>& advice, const std::optional<Error>& error) {
        outcome = {true, advice, error};
      });
  ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return outcome.done; }));
  ASSERT_EQ(outcome.error, std::nullopt);
  EXPECT_EQ(outcome.advice->adviceCode(), SSOAuthAdvice::kEmbedded);
  EXPECT_EQ(outcome.advice->URI()->absoluteString(), "https://accounts.example/x");
  EXPECT_EQ(outcome.advice->verifier(), "v1");
  EXPECT_EQ(SSOKeychain::authAdviceState(), "state-2");

  const auto requests = environment.requestsFor("/oauth2/v3/authadvice");
  ASSERT_EQ(requests.size(), 1u);
  const auto& request = requests[0];
  EXPECT_EQ(request.method, "POST");
  // The query travels as a POST with a form body, and this header tells the server to treat it as
  // a GET.
  EXPECT_EQ(request.header("X-HTTP-Method-Override"), "GET");
  EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(request.header("Authorization"), std::nullopt) << "nobody to authorize yet";
  // The spaces around the name check that it stands as a separate word inside the agent string. A
  // missing header becomes empty text and fails the check.
  EXPECT_NE(request.header("User-Agent").value_or("").find(" veltrasso/1.0 "), std::string::npos);
  auto fields = formOf(request.body);
  fields.erase("hl");  // the test machine's language
  // The whole map is compared, so an extra field fails the test as much as a missing one. The
  // scheme of the redirect URI is built from the client id: 123-abc.apps.example gives
  // com.veltra.sso.123-abc.
  EXPECT_EQ(fields, (VXTOAuth2FormFields{
                        {"client_id", "123-abc.apps.example"},
                        {"mediator_client_id", "305918274466.apps.veltra.com"},
                        {"lib_ver", "1.0"},
                        {"device_id", SSOService::deviceIdentifier()},
                        {"device_name", "test-host"},
                        {"package_name", "com.veltra.Kestrelbox"},
                        {"redirect_uri", "com.veltra.sso.123-abc:/authCallback"},
                        {"client_state", "state-1"},
                        {"ambrel_installed", "true"},
                        {"external_browser", "true"},
                    }));
}

TEST_F(SSOIdentityPrivateTest, AsksForAdviceAboutAKnownAccountWithItsAuthorization) {
  environment.server.route("POST", "/oauth2/v3/authadvice",
                           SSOTestEnvironment::json(200, R"({"advice_code":"KEYCHAIN"})"));
  configuration->setForceExternalBrowserForSelection(true);
  configuration->setForceUsingAmbrel(true);
  AdviceOutcome outcome;
  // The temporary pointer to the identity is released when this statement ends, so the call has to
  // complete without the caller keeping the identity alive.
  signedInIdentity()->requestAuthAdviceReauthenticating(
      "other@example.com",
      [&](const std::shared_ptr<SSOAuthAdvice>& advice, const std::optional<Error>& error) {
        outcome = {true, advice, error};
      });
  ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return outcome.done; }));
  ASSERT_EQ(outcome.error, std::nullopt);
  EXPECT_EQ(outcome.advice->adviceCode(), SSOAuthAdvice::kKeychain);
  const auto request = environment.requestsFor("/oauth2/v3/authadvice").at(0);
  EXPECT_EQ(request.header("Authorization"), "Bearer login-access");
  const auto fields = formOf(request.body);
  EXPECT_EQ(fields.at("email"), "other@example.com");
  EXPECT_EQ(fields.at("set_login_cookie"), "true");
  EXPECT_EQ(fields.at("use_ambrel"), "true");
  EXPECT_EQ(fields.at("ambrel_installed"), "false");
  // The setting for account selection does not add external_browser here, unlike the one for the
  // initial login in the test above. With no state stored, client_state is left out rather than
  // sent empty.
  EXPECT_EQ(fields.count("external_browser"), 0u);
  EXPECT_EQ(fields.count("client_state"), 0u);
}

TEST(SSOAuthAdviceTest, ReadsOnlyTextValuesAndDescribesNoSecrets) {
  // A code that is not known reads as no advice, and a number where text is expected reads as a
  // missing value, so neither makes the construction fail.
  const SSOAuthAdvice unknown(platform::Json{{"advice_code", "LATER"}, {"uri", 5}});
  EXPECT_EQ(unknown.adviceCode(), SSOAuthAdvice::kNone);
  EXPECT_EQ(unknown.URI(), std::nullopt);
  EXPECT_EQ(SSOAuthAdvice(platform::Json::object()).adviceCode(), SSOAuthAdvice::kNone);

  const SSOAuthAdvice advice(platform::Json{{"advice_code", "EXTERNAL"},
                                            {"verifier", "secret-verifier"},
                                            {"client_state", "secret-state"},
                                            {"error", "invalid_token"}});
  const std::string text = advice.description();
  // Both the verifier and the client state contain this word, so a single search covers the two.
  EXPECT_EQ(text.find("secret"), std::string::npos) << text;
  // The description prints the code as its number, which is 3 for EXTERNAL.
  EXPECT_NE(text.find("  adviceCode       : 3\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  verifier         : (redacted)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  error            : invalid_token\n"), std::string::npos) << text;
  // A missing value is printed as (null), and this line is the last before the closing brace.
  EXPECT_NE(text.find("  errorURI         : (null)\n}"), std::string::npos) << text;
}

TEST_F(SSOIdentityPrivateTest, IssuesTokensForTheAppAndForTheLibrary) {
  environment.server.route("POST", "/oauth2/v2/IssueToken",
                           SSOTestEnvironment::json(200, R"({"token":"tk","expiresIn":3600})"));
  const auto identity = signedInIdentity();
  // The app's call runs first, so below requests[0] belongs to the app and requests[1] to the
  // library.
  for (const bool library : {false, true}) {
    TokenOutcome outcome;
    // The callback writes to an outcome local to this pass of the loop, so the wait must finish
    // before the pass ends.
    auto callback = [&](const std::optional<std::string>& token, const std::optional<double>& date,
                        const std::optional<Error>& error) {
      outcome = {true, token, date, error};
    };
    if (library)
      identity->requestLibraryAccessTokenForScopes({"https://api/auth/a", "b"}, callback);
    else
      identity->requestAccessTokenForScopes({"https://api/auth/a", "b"}, callback);
    ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return outcome.done; }));
    ASSERT_EQ(outcome.error, std::nullopt);
    EXPECT_EQ(outcome.token, "tk");
    EXPECT_EQ(outcome.expiration, environment.clock->now() + 3240) << "0.9 of the lifetime";
  }
  const auto requests = environment.requestsFor("/oauth2/v2/IssueToken");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer login-access");
  auto app = formOf(requests[0].body);
  app.erase("hl");
  // The two scopes are joined with a space into one field, and the client and app ids are those of
  // the host app.
  EXPECT_EQ(app, (VXTOAuth2FormFields{{"scope", "https://api/auth/a b"},
                                      {"client_id", "123-abc.apps.example"},
                                      {"device_id", SSOService::deviceIdentifier()},
                                      {"lib_ver", "1.0"},
                                      {"response_type", "token"},
                                      {"app_id", "com.veltra.Kestrelbox"}}));
  const auto library = formOf(requests[1].body);
  // For its own token the library sends its own client id and a client secret, and it leaves out
  // the app id.
  EXPECT_EQ(library.at("client_id"), "305918274466.apps.veltra.com");
  EXPECT_EQ(library.at("client_secret"), "Rm5Ks8VwQx2Jn7Lb4Pz9Ht1-");
  EXPECT_EQ(library.count("app_id"), 0u);
}

TEST_F(SSOIdentityPrivateTest, ReportsUnusableTokenReplies) {
  struct Case {
    const char* name;
    SSOTestEnvironment::Reply reply;
    std::string domain;
    long code;
    std::string debugStart;
  } cases[] = {
      {"no token", SSOTestEnvironment::json(200, R"({"expiresIn":10})"), kSSOErrorDomain,
       kSSOErrorUnexpectedResponse, "No token in response: "},
      {"not JSON", SSOTestEnvironment::Reply::text(200, "<html>"), kSSOErrorDomain,
       kSSOErrorUnexpectedResponse, ""},
      {"not an object", SSOTestEnvironment::json(200, "[1]"), kSSOErrorDomain,
       kSSOErrorUnexpectedResponse, "Response is not a JSON dictionary"},
      {"refused", SSOTestEnvironment::json(403, R"({"error":"denied"})"),
       kVXTHTTPFetcherStatusDomain, 403, ""},
  };
  const auto identity = signedInIdentity();
  for (const auto& test : cases) {
    // Each pass replaces the route, so the same identity meets a different reply every time.
    environment.server.route("POST", "/oauth2/v2/IssueToken", test.reply);
    TokenOutcome outcome;
    identity->requestAccessTokenForScopes(
        {"s"}, [&](const std::optional<std::string>& token, const std::optional<double>& date,
                   const std::optional<Error>& error) {
          outcome = {true, token, date, error};
        });
    ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return outcome.done; })) << test.name;
    ASSERT_TRUE(outcome.error) << test.name;
    EXPECT_EQ(outcome.token, std::nullopt);
    EXPECT_EQ(outcome.error->domain(), test.domain) << test.name;
    EXPECT_EQ(outcome.error->code(), test.code) << test.name;
    EXPECT_TRUE(outcome.error->userInfoString(kSSODebugDescriptionKey)
                    .value_or("")
                    .starts_with(test.debugStart))
        << test.name;
    // The library's own errors carry one sentence fit to show to a user, whatever the cause, and
    // the cause goes into the debug description. A status error instead keeps the server's JSON in
    // its user info under the key json.
    if (test.domain == kSSOErrorDomain)
      EXPECT_EQ(outcome.error->localizedDescription(),
                "The sign-in server sent an unexpected answer.");
    else
      EXPECT_EQ((*outcome.error->userInfoValue<platform::Json>("json"))["error"], "denied");
  }
}

TEST_F(SSOIdentityPrivateTest, AsksForAnAuthorizationCode) {
  const auto identity = signedInIdentity();
  struct Outcome {
    bool done = false;
    std::optional<std::string> code;
    std::optional<platform::Json> consent;
    std::optional<Error> error;
  };
  // Sends the same question with a different reply each time. A copy of the outcome is returned,
  // which is sound only because the wait has let the handler finish first.
  const auto ask = [&](const SSOTestEnvironment::Reply& reply) {
    environment.server.route("POST", "/oauth2/v2/IssueToken", reply);
    Outcome outcome;
    identity->requestAuthorizationCodeForScopesString(
        "s1 s2", nullptr, "other-client", "other.app", {{"extra", "1"}},
        [&](const std::optional<std::string>& code, const std::optional<platform::Json>& consent,
            const std::optional<Error>& error) {
          outcome = {true, code, consent, error};
        });
    EXPECT_TRUE(SSOTestEnvironment::waitFor([&] { return outcome.done; }));
    return outcome;
  };
  auto withCode = ask(SSOTestEnvironment::json(200, R"({"code":"c-1"})"));
  EXPECT_EQ(withCode.code, "c-1");
  EXPECT_EQ(withCode.error, std::nullopt);
  // Needing the user's consent is a result of its own: the code stays empty and the consent object
  // is handed over as JSON.
  auto withConsent = ask(SSOTestEnvironment::json(200, R"({"consent":{"scopes":["s1"]}})"));
  EXPECT_EQ(withConsent.code, std::nullopt);
  EXPECT_EQ((*withConsent.consent)["scopes"][0], "s1");
  // A reply with neither a code nor a consent object is an error.
  auto withNeither = ask(SSOTestEnvironment::json(200, R"({"other":1})"));
  ASSERT_TRUE(withNeither.error);
  EXPECT_EQ(withNeither.error->code(), kSSOErrorUnexpectedResponse);
  EXPECT_TRUE(withNeither.error->userInfoString(kSSODebugDescriptionKey)
                  ->starts_with("No code found in response: "));

  auto fields = formOf(environment.requestsFor("/oauth2/v2/IssueToken").at(0).body);
  fields.erase("hl");
  // The caller's client and app ids are sent in place of the configuration's, and the extra
  // parameter is merged in as a field. No device id or library version is sent, unlike in a
  // request for an access token.
  EXPECT_EQ(fields, (VXTOAuth2FormFields{{"scope", "s1 s2"},
                                         {"client_id", "other-client"},
                                         {"app_id", "other.app"},
                                         {"response_type", "code"},
                                         {"extra", "1"}}));
}

TEST_F(SSOIdentityPrivateTest, RevokesWithTheTokenInAFormBodyAndThenDropsTheAuthentication) {
  struct Case {
    int status;
    bool revoked;
  } cases[] = {{200, true}, {400, true}, {403, false}};
  for (const auto& test : cases) {
    environment.server.route("POST", "/o/oauth2/revoke",
                             SSOTestEnvironment::Reply::text(test.status, ""));
    // A fresh identity is needed for each status, because a successful revocation removes its
    // authentication.
    const auto identity = signedInIdentity();
    bool done = false;
    std::optional<Error> failure;
    const auto fetcher = identity->revokeToken([&](const std::optional<Error>& error) {
      failure = error;
      done = true;
    });
    ASSERT_TRUE(fetcher);
    ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return done; }));
    EXPECT_EQ(failure.has_value(), !test.revoked) << test.status;
    EXPECT_EQ(identity->auth() == nullptr, test.revoked) << test.status;
    EXPECT_EQ(identity->userID(), "12345678901") << "the user id survives the authentication";
  }
  for (const auto& request : environment.requestsFor("/o/oauth2/revoke")) {
    EXPECT_EQ(request.method, "POST");
    // The target has no query, so the token appears in the body alone. There r/tok+1 is escaped as
    // r%2Ftok%2B1; a bare plus sign in a form would be read as a space.
    EXPECT_EQ(request.target, "/o/oauth2/revoke");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.body, "token=r%2Ftok%2B1");
  }
}

TEST_F(SSOIdentityPrivateTest, GetsServiceTokensAndTokenLoginURLsFromTheAccountServer) {
  // One path serves both kinds of question. With issueuberauth=1 the reply is the bare token, and
  // otherwise it is lines of name=value pairs.
  environment.server.route("GET", "/accounts/OAuthLogin", [](const auto& request) {
    return request.target.find("issueuberauth=1") != std::string::npos
               ? SSOTestEnvironment::Reply::text(200, " uber-token\n")
               : SSOTestEnvironment::Reply::text(200, "SID=s\nAuth=service-token\n");
  });
  const auto identity = signedInIdentity();
  std::optional<std::string> token;
  identity->requestTokenForService("mail",
                                   [&](const auto& value, const std::optional<Error>& error) {
                                     EXPECT_EQ(error, std::nullopt);
                                     // The placeholder gives token a value even when none came, so
                                     // the wait ends and the comparison below fails with readable
                                     // text.
                                     token = value.value_or("(none)");
                                   });
  ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return token.has_value(); }));
  // The value is taken from the Auth line of the reply, and the SID line is ignored.
  EXPECT_EQ(token, "service-token");

  std::optional<std::string> url;
  // This takes two steps: a token is first fetched from OAuthLogin, then put into a TokenAuth URL
  // that is returned to the caller.
  identity->requestTokenAuthURL("https://x.example/a", std::nullopt, std::nullopt,
                                [&](const auto& value, const std::optional<Error>& error) {
                                  EXPECT_EQ(error, std::nullopt);
                                  url = value ? value->absoluteString() : "(none)";
                                });
  ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return url.has_value(); }));
  const std::string host =
      environment.server.address() + ":" + std::to_string(environment.server.port());
  // The space and the line break around uber-token in the reply are trimmed, and the address to
  // continue to is percent-encoded so that it stays a single parameter.
  EXPECT_EQ(url, "https://" + host +
                     "/accounts/TokenAuth?auth=uber-token&continue=https%3A%2F%2Fx.example%2Fa&"
                     "sarp=1&source=com.veltra.Kestrelbox")
      << "the service is named only when the caller named one";
  const auto requests = environment.requestsFor("/accounts/OAuthLogin");
  ASSERT_EQ(requests.size(), 2u);
  // The request for the token names the service zirk when the caller gave none, although the URL
  // built from it names no service.
  EXPECT_EQ(requests[0].target, "/accounts/OAuthLogin?source=com.veltra.Kestrelbox&service=mail");
  EXPECT_EQ(requests[1].target,
            "/accounts/OAuthLogin?source=com.veltra.Kestrelbox&service=zirk&issueuberauth=1");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer login-access");
}

TEST_F(SSOIdentityPrivateTest, KnowsItsKeychainFormEqualityAndHash) {
  const auto identity = signedInIdentity();
  const auto item = identity->keychainItem();
  ASSERT_TRUE(item);
  EXPECT_EQ(item->account, "12345678901");
  // An identity rebuilt from its keychain item equals the one it came from. Equality takes in the
  // refresh token, so changing that alone, as below, makes them differ.
  const auto copy = SSOIdentityPrivate::create(configuration, *item);
  EXPECT_TRUE(copy->hasValidAuth());
  EXPECT_TRUE(copy->isEqual(*identity));
  copy->auth()->setRefreshToken("other");
  EXPECT_FALSE(copy->isEqual(*identity));
  // The hash comes from the leading digits of the user id: 12345678901 gives 12345678, and further
  // down 789 gives 78 while the single digit 7 gives 0.
  EXPECT_EQ(identity->hash(), 12345678u);
  EXPECT_EQ(identity->hashedUserID(), SSOUtilities::hashedString("12345678901"));

  const auto partial = SSOIdentityPrivate::create(configuration, [] {
    platform::KeychainItem incomplete;
    // The stored text lacks an e-mail address. An incomplete item is not used in part: the
    // identity reports no user id, although the data has one, and has no keychain form to write
    // back.
    const std::string data = "refreshToken=r&userID=5";
    incomplete.data.assign(data.begin(), data.end());
    return incomplete;
  }());
  EXPECT_FALSE(partial->hasValidAuth());
  EXPECT_EQ(partial->userID(), std::nullopt);
  EXPECT_EQ(partial->keychainItem(), std::nullopt);

  const auto shortID = SSOIdentityPrivate::create(configuration);
  shortID->auth()->setUserID("7");
  EXPECT_EQ(shortID->hash(), 0u);
  shortID->auth()->setUserID("789");
  EXPECT_EQ(shortID->hash(), 78u) << "a zero hash is computed again";
}

TEST_F(SSOIdentityPrivateTest, RemembersPerUserWhetherTheAdviceWasCleared) {
  const auto identity = signedInIdentity();
  EXPECT_FALSE(identity->isAuthAdviceCleared());
  identity->setAuthAdviceCleared(true);
  EXPECT_TRUE(identity->isAuthAdviceCleared());
  // The flags of all users share one object in the user defaults, keyed by user id, so a new entry
  // must not displace the others.
  EXPECT_EQ(*environment.defaults->objectForKey("SSOAuthAdviceCleared"),
            (platform::Json{{"12345678901", true}}));
  const auto anonymous = SSOIdentityPrivate::create(configuration);
  // Without a user id there is no key to store the flag under, so setting it has no effect and
  // reading it gives false.
  anonymous->setAuthAdviceCleared(true);
  EXPECT_FALSE(anonymous->isAuthAdviceCleared());
}

}  // namespace
