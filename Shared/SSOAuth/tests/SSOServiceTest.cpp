/*
 * Drives the sign-in service through its whole life with an account: reading the identity table
 * from the keychain, signing in by advice, embedded page or browser, handing out authorizers, and
 * forgetting. The fixture routes the advice and token requests and collects the identity-list
 * notices; the fake screens keep each embedded page so that a test can finish it by hand. A
 * browser sign-in leaves a saved state with a nonce, and a later callback URL must match that
 * state to complete it. Most answers arrive through the run loop, and the tests wait for them;
 * where none is awaited, the immediate answer is part of what is checked.
 */
#include "Shared/SSOAuth/SSOService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "Shared/SSOAuth/SSOError.h"
#include "Shared/SSOAuth/SSOKeychain.h"
#include "Shared/SSOAuth/tests/SSOTestEnvironment.h"
#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/Base64.h"
#include "platform/core/NotificationCenter.h"
#include "platform/system/PropertyList.h"
#include "platform/system/UrlLauncher.h"
#include "toolbox/VXTLogger.h"

namespace {

using platform::Error;
using platform::Json;
using Reply = SSOTestEnvironment::Reply;

// The embedded page, driven by the test.
class FakeSignInController final : public SSOSignInController {
 public:
  // Keeps the service's completion until the test calls finish(), so the page stays open for as
  // long as a test needs.
  FakeSignInController(std::shared_ptr<SSOVXTOAuth2SignIn> signIn, Completion completion)
      : signIn_(std::move(signIn)), completion_(std::move(completion)) {}
  std::shared_ptr<SSOVXTOAuth2SignIn> signIn() const override { return signIn_; }
  void beginSignIn() override { ++begins; }
  // Ends the page as a user would: with an authentication for success, or with null and an error
  // for a failure.
  void finish(const std::shared_ptr<VXTOAuth2Authentication>& authentication,
              const std::optional<Error>& error) {
    completion_(*this, authentication, error);
  }
  // Rises only when the service starts the page, which happens after the advice has arrived. Tests
  // wait for 1 before they finish the page.
  int begins = 0;

 private:
  std::shared_ptr<SSOVXTOAuth2SignIn> signIn_;
  Completion completion_;
};

class FakeScreens final : public SSOSignInScreens {
 public:
  std::shared_ptr<SSOSignInController> signInControllerWithConfiguration(
      const std::shared_ptr<SSOConfiguration>& configuration,
      SSOSignInController::Completion completion) override {
    // A real sign-in object with the standard authorization address, so a test can see whether the
    // advice put another address in its place.
    auto signIn = SSOVXTOAuth2SignIn::create(
        VXTOAuth2SignInInternal::standardVeltraAuthenticationForScope(
            VXTOAuth2SignIn::accountLoginScope(), configuration->libraryClientID(),
            configuration->libraryClientSecret()),
        VXTOAuth2SignInInternal::veltraAuthorizationURL(), nullptr, nullptr);
    // The fake keeps its own reference to each controller, in order of creation: at(0) is the
    // first attempt and back() the latest.
    controllers.push_back(std::make_shared<FakeSignInController>(signIn, std::move(completion)));
    return controllers.back();
  }
  // Records the dialog and dismisses it at once, so a flow that answers only after the dismissal
  // can go on without a user.
  void showErrorDialog(const std::string& title, const std::optional<std::string>& subtitle,
                       std::function<void()> dismissed) override {
    dialogs.emplace_back(title, subtitle);
    dismissed();
  }
  std::vector<std::shared_ptr<FakeSignInController>> controllers;
  std::vector<std::pair<std::string, std::optional<std::string>>> dialogs;
};

// The call count tells "not answered yet" (0) from "answered without an error" (1 with an empty
// error), and shows a callback that runs twice.
struct Outcome {
  int calls = 0;
  std::shared_ptr<SSOIdentity> identity;
  std::optional<Error> error;
};

// Keeps the shared logger's lines for the guard's lifetime.
class ScopedLogRecorder final : public VXTLogWriter {
 public:
  ScopedLogRecorder() = default;
  ~ScopedLogRecorder() override { VXTLogger::setSharedLogger(previous_); }
  ScopedLogRecorder(const ScopedLogRecorder&) = delete;
  ScopedLogRecorder& operator=(const ScopedLogRecorder&) = delete;
  // The recorder must exist before the shared logger is replaced, because its previous_ field
  // reads the shared logger during construction. After the swap it would pick up the recording
  // logger instead.
  static std::shared_ptr<ScopedLogRecorder> install() {
    auto recorder = std::make_shared<ScopedLogRecorder>();
    VXTLogger::setSharedLogger(VXTLogger::loggerWithWriter(recorder, nullptr, nullptr));
    return recorder;
  }
  // Drops the level and keeps the text, in the order in which the lines were logged.
  void logMessage(const std::string& message, VXTLoggerLevel) override { lines.push_back(message); }
  std::vector<std::string> lines;

 private:
  std::shared_ptr<VXTLogger> previous_ = VXTLogger::sharedLogger();
};

// Records the identity-list notices of one service.
struct ListChanges {
  // Both lists grow over the whole test and are not reset between steps, so a check sees all IDs
  // reported so far.
  std::vector<std::string> added;
  std::vector<std::string> removed;
};

class SSOServiceTest : public ::testing::Test {
 protected:
  SSOServiceTest() {
    auto& server = environment.server;
    server.route("POST", "/o/oauth2/token",
                 SSOTestEnvironment::json(200, R"({"access_token":"login"})"));
    // Returns the advice held at the time of the request, so giveAdvice() takes effect on the next
    // sign-in without a new route.
    server.route("POST", "/oauth2/v3/authadvice", [this](const auto&) { return advice; });
    // Registered before a test makes its service, so the notice of the first table load is
    // recorded as well.
    changesToken = platform::NotificationCenter::defaultCenter().addObserver(
        kSSOAuthIdentityListDidChangeNotification, [this](const platform::Notification& notice) {
          // A notice may carry either key, both or neither. A missing one gives a null pointer and
          // adds nothing, as with the bare notice that one test posts for another app.
          if (const auto* added =
                  notice.userInfoValue<std::vector<std::string>>(kSSOUserIDsAddedKey))
            changes.added.insert(changes.added.end(), added->begin(), added->end());
          if (const auto* removed =
                  notice.userInfoValue<std::vector<std::string>>(kSSOUserIDsRemovedKey))
            changes.removed.insert(changes.removed.end(), removed->begin(), removed->end());
        });
  }
  // The lifecycle object is shared by the whole process. Going back to the foreground here keeps a
  // test that stopped early in the background from affecting the next one.
  ~SSOServiceTest() override { platform::ApplicationLifecycle::shared().enterForeground(); }

  // Writes to the keychain without going through a service, so no service learns of it by itself.
  // Tests use it to prepare accounts and also to play another app. User ID 1 gets the refresh
  // token "refresh-1", which the revocation test looks for.
  std::shared_ptr<SSOIdentityPrivate> stored(const std::string& userID, const std::string& email) {
    auto identity = SSOIdentityPrivate::create(configuration);
    identity->auth()->setUserID(userID);
    identity->auth()->setUserEmail(email);
    identity->auth()->setRefreshToken("refresh-" + userID);
    EXPECT_TRUE(SSOKeychain::writeIdentity(*identity, nullptr));
    return identity;
  }
  // Services made in one test share the configuration, the keychain and the fake screens, so a
  // second one acts as another start of the same app.
  std::shared_ptr<SSOService> makeService() {
    auto made = SSOService::create(configuration);
    made->setScreens(screens);
    return made;
  }
  // The callback holds a reference, so the outcome must stay alive until the answer has come.
  SSOService::IdentityCallback record(Outcome& outcome) {
    return [&outcome](const std::shared_ptr<SSOIdentity>& identity,
                      const std::optional<Error>& error) {
      ++outcome.calls;
      outcome.identity = identity;
      outcome.error = error;
    };
  }
  void giveAdvice(const std::string& json) { advice = SSOTestEnvironment::json(200, json); }
  // A token reply whose ID token names the account.
  static Reply tokenFor(const std::string& userID, const std::string& email) {
    const std::string json = R"({"sub":")" + userID + R"(","email":")" + email + R"("})";
    std::string claims = platform::base64Encode(std::vector<uint8_t>(json.begin(), json.end()));
    for (char& c : claims) c = c == '+' ? '-' : c == '/' ? '_' : c;
    claims = claims.substr(0, claims.find('='));
    // The ID token has the usual three parts between dots. Only the middle one holds data; "h" and
    // "s" merely fill the places of header and signature.
    return SSOTestEnvironment::json(200, R"({"access_token":"a","refresh_token":"new-refresh",)"
                                         R"("id_token":"h.)" +
                                             claims + R"(.s"})");
  }

  SSOTestEnvironment environment;
  std::shared_ptr<SSOConfiguration> configuration = SSOTestEnvironment::configuration();
  std::shared_ptr<FakeScreens> screens = std::make_shared<FakeScreens>();
  Reply advice = SSOTestEnvironment::json(200, "{}");
  ListChanges changes;
  // Declared after the lists that its observer writes to, and so destroyed before them.
  platform::NotificationToken changesToken;
};

TEST_F(SSOServiceTest, TheTableFollowsTheSharedKeychain) {
  stored("1", "a@example.com");
  const auto second = stored("2", "b@example.com");
  const auto service = makeService();
  auto table = service->identities();
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(changes.added, (std::vector<std::string>{"1", "2"}));
  const auto kept = table.at("1");

  // Removed directly from the keychain, so the service still holds both identities until something
  // marks its table as stale. The foreground notice below does that.
  ASSERT_TRUE(SSOKeychain::removeIdentity(*second, nullptr));
  EXPECT_EQ(service->identities().size(), 2u) << "read again only once stale";
  platform::NotificationCenter::defaultCenter().post(
      platform::kApplicationWillEnterForegroundNotification);
  table = service->identities();
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table.at("1"), kept) << "the object stays the same";
  EXPECT_EQ(changes.removed, (std::vector<std::string>{"2"}));

  // Another app's change makes it stale too; the service's own does not.
  stored("3", "c@example.com");
  // Posted without a sender or IDs. The service must read the keychain again to find the account
  // with ID 3.
  platform::NotificationCenter::defaultCenter().post(kSSOAuthIdentityListDidChangeNotification);
  EXPECT_EQ(service->identities().count("3"), 1u);

  // In the background every read goes to the keychain; a locked one leaves the table alone
  // and every id counts as valid.
  platform::ApplicationLifecycle::shared().enterBackground();
  environment.keychain->failCopy[SSOKeychain::kIdentityService] =
      platform::kKeychainInteractionNotAllowed;
  // Starts with code 0, so the check below shows that the failed read filled it in.
  Error error(kSSOErrorDomain, 0);
  // The two are the accounts 1 and 3 from the last good read.
  EXPECT_EQ(service->identitiesWithError(&error).size(), 2u);
  EXPECT_EQ(error.code(), platform::kKeychainInteractionNotAllowed);
  EXPECT_TRUE(service->isValidUserID("unknown"));
  EXPECT_FALSE(service->isValidUserID(std::nullopt));
  platform::ApplicationLifecycle::shared().enterForeground();
  // The copy failure is still set, so the answer changes because of the return to the foreground
  // and not because the keychain opened again.
  EXPECT_FALSE(service->isValidUserID("unknown"));
}

TEST_F(SSOServiceTest, SignsInAKnownIdentityAsTheAdviceSays) {
  stored("1", "a@example.com");
  const auto service = makeService();
  const auto identity = service->identities().at("1");
  // An https address opens only when some program handles that scheme; without this line the
  // EXTERNAL case would fail with an error.
  environment.urlLauncher->setHandledSchemes({"https"});
  // An empty code means that no error is expected. With opensBrowser set, the other expectations
  // are not checked, because the callback stays silent until the browser comes back. The cases
  // share one identity and their order matters: KEYCHAIN comes last because it clears the advice,
  // after which the server is no longer asked.
  struct Case {
    const char* advice;
    bool signedIn;
    std::optional<long> code;
    bool opensBrowser;
  } cases[] = {
      {R"({"advice_code":"EMBEDDED"})", false, kSSOErrorUnexpectedResponse, false},
      {R"({"advice_code":"LATER"})", false, kSSOErrorUnexpectedResponse, false},
      {R"({"error":"invalid_token"})", false, kSSOErrorInvalidToken, false},
      {R"({"advice_code":"EXTERNAL","uri":"https://accounts.example/choose"})", false, std::nullopt,
       true},
      {R"({"advice_code":"KEYCHAIN"})", true, std::nullopt, false},
  };
  for (const auto& test : cases) {
    giveAdvice(test.advice);
    Outcome outcome;
    service->signInIdentity(identity, record(outcome));
    if (test.opensBrowser) {
      ASSERT_TRUE(SSOTestEnvironment::waitFor(
          [&] { return environment.urlLauncher->openedUrls().size() == 1; }));
      // The browser request carries the nonce that the callback must bring back.
      EXPECT_EQ(environment.urlLauncher->openedUrls()[0],
                "https://accounts.example/choose?state=" + service->externalAuthState()->nonce());
      // An account already in the table is remembered by its user ID; a new one is remembered by a
      // verifier instead.
      EXPECT_EQ(service->externalAuthState()->userID(), "1");
      EXPECT_TRUE(ExternalAuthState::isInProgress());
      EXPECT_EQ(outcome.calls, 0) << "the answer comes with the callback URL";
      continue;
    }
    ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return outcome.calls == 1; })) << test.advice;
    EXPECT_EQ(identity->isSignedIn(), test.signedIn) << test.advice;
    // Reduces the error to its code, so that success, with no error at all, compares equal to an
    // empty expectation.
    EXPECT_EQ(outcome.error ? std::optional(outcome.error->code()) : std::nullopt, test.code)
        << test.advice;
  }
  EXPECT_TRUE(identity->isAuthAdviceCleared());

  // Once cleared, no advice is asked.
  const size_t asked = environment.requestsFor("/oauth2/v3/authadvice").size();
  // No wait follows this call: a cleared identity is answered before signInIdentity() returns, and
  // the advice count must stay as it was.
  Outcome outcome;
  service->signInIdentity(identity, record(outcome));
  EXPECT_EQ(outcome.calls, 1) << "at once";
  EXPECT_EQ(outcome.identity, identity);
  EXPECT_EQ(environment.requestsFor("/oauth2/v3/authadvice").size(), asked);
}

TEST_F(SSOServiceTest, SignsANewAccountInThroughTheEmbeddedPage) {
  const auto service = makeService();
  giveAdvice(R"({"advice_code":"EMBEDDED","uri":"https://accounts.example/embedded"})");
  Outcome outcome;
  std::vector<std::shared_ptr<SSOSignInController>> presented;
  const auto present = [&](const std::shared_ptr<SSOSignInController>& controller) {
    presented.push_back(controller);
  };
  service->signInWithController(present, record(outcome));
  // Both calls record into the same outcome. The single answer checked further down therefore also
  // shows that the ignored call never gets one.
  service->signInWithController(present, record(outcome));
  ASSERT_EQ(presented.size(), 1u) << "a second sign-in while one runs does nothing";
  EXPECT_TRUE(service->isSigningInWithController());
  // The controller is created and presented before the advice arrives; the wait below is for the
  // page to begin.
  const auto controller = screens->controllers.at(0);
  ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return controller->begins == 1; }));
  // The flag covers only the stretch up to the start of the page, not the time the user spends on
  // it.
  EXPECT_FALSE(service->isSigningInWithController());
  EXPECT_TRUE(controller->signIn()->shouldUseLoginScope());
  // The address from the advice has replaced the standard one that the fake screens gave the
  // sign-in object.
  EXPECT_EQ(controller->signIn()->authorizationURL()->absoluteString(),
            "https://accounts.example/embedded");

  // The scope "s" differs from the login scope on purpose: the check on scope() below then shows
  // that the service sets it on the finished account.
  auto authentication =
      VXTOAuth2SignInInternal::standardVeltraAuthenticationForScope("s", "c", "x");
  authentication->setUserID("77");
  authentication->setUserEmail("new@example.com");
  authentication->setRefreshToken("r");
  // The account is stored and the callback made inside this call, so the next line checks the
  // count without waiting.
  controller->finish(authentication, std::nullopt);
  ASSERT_EQ(outcome.calls, 1);
  ASSERT_EQ(outcome.error, std::nullopt);
  // The advice flag, the display index and the authentication are read through the private type,
  // while the callback hands out the public one.
  const auto identity = std::dynamic_pointer_cast<SSOIdentityPrivate>(outcome.identity);
  EXPECT_TRUE(identity->isSignedIn());
  EXPECT_TRUE(identity->isAuthAdviceCleared());
  EXPECT_EQ(identity->displayIndex(), 1) << "the first identity of an empty table";
  EXPECT_EQ(identity->auth()->scope(), VXTOAuth2SignIn::accountLoginScope());
  EXPECT_EQ(changes.added, (std::vector<std::string>{"77"}));
  EXPECT_TRUE(environment.keychain->find(SSOKeychain::kIdentityService, "77"));
}

TEST_F(SSOServiceTest, NewAccountFailuresEndTheFlowWithoutAnAccount) {
  const auto service = makeService();
  // Runs one attempt and returns its answer. With an act, it waits until the page has begun and
  // lets the act finish it; a null act is for advice that never starts the page. It takes the last
  // controller because the fake screens keep those of earlier attempts too.
  const auto run = [&](const std::function<void(FakeSignInController&)>& act) {
    Outcome outcome;
    service->reauthenticateUser(
        "someone@example.com", [](const auto&) {}, record(outcome));
    if (act) {
      const auto controller = screens->controllers.back();
      EXPECT_TRUE(SSOTestEnvironment::waitFor([&] { return controller->begins == 1; }));
      act(*controller);
    }
    EXPECT_TRUE(SSOTestEnvironment::waitFor([&] { return outcome.calls == 1; }));
    return outcome;
  };

  giveAdvice(R"({"advice_code":"EMBEDDED"})");
  auto closed = run([](FakeSignInController& controller) {
    // The embedded page reports a closed window in its own error domain; the caller must see it as
    // a cancellation by the user.
    controller.finish(nullptr, Error(kVXTOAuth2ErrorDomain, kVXTOAuth2ErrorWindowClosed));
  });
  EXPECT_TRUE(SSOError::isCanceledError(*closed.error));

  // The page succeeds, but for another address than the one asked for. The account is refused, and
  // the message names the address used first and the expected one second.
  auto other = run([](FakeSignInController& controller) {
    auto authentication = VXTOAuth2Authentication::create();
    authentication->setUserID("5");
    authentication->setUserEmail("other@example.com");
    authentication->setRefreshToken("r");
    controller.finish(authentication, std::nullopt);
  });
  ASSERT_TRUE(other.error);
  EXPECT_EQ(other.error->code(), kSSOErrorMismatchedEmail);
  EXPECT_EQ(other.error->localizedDescription(),
            "You signed in as other@example.com, but someone@example.com was expected. Please "
            "sign in with that account.");

  giveAdvice(R"({"error":"server_error"})");
  // The user has already seen the reason in a dialog, so the caller gets only a cancellation and
  // need not show the error again.
  auto refused = run(nullptr);
  EXPECT_TRUE(SSOError::isCanceledError(*refused.error));
  EXPECT_EQ(screens->dialogs.back(),
            (std::pair<std::string, std::optional<std::string>>(
                "The sign-in server had a problem. Please try again later.", std::nullopt)));

  giveAdvice(R"({"advice_code":"EXTERNAL","uri":"https://accounts.example/x"})");
  auto withoutVerifier = run(nullptr);
  EXPECT_EQ(withoutVerifier.error->code(), kSSOErrorUnexpectedResponse)
      << "a browser road needs its verifier";
  // Checked once for all attempts above, including the one where the page itself succeeded with
  // the wrong account.
  EXPECT_EQ(service->identities().size(), 0u);
}

TEST_F(SSOServiceTest, ABrowserSignInReturnsThroughTheCallbackURL) {
  environment.defaults->setString("VXTOAuth2MainDomain", "0.0.1");  // the test server's host
  environment.urlLauncher->setHandledSchemes({"https"});
  // Takes the place of the constructor's plain token reply, because the exchange must also return
  // an ID token that names the new account.
  environment.server.route("POST", "/o/oauth2/token", tokenFor("88", "b@example.com"));
  giveAdvice(R"({"advice_code":"EXTERNAL","uri":"https://accounts.example/x","verifier":"v-1"})");
  const auto service = makeService();
  Outcome outcome;
  service->reauthenticateUser(
      "b@example.com", [](const auto&) {}, record(outcome));
  // The state exists only after the advice has arrived and the service has turned to the browser.
  ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return service->externalAuthState() != nullptr; }));
  EXPECT_EQ(service->externalAuthState()->verifier(), "v-1");
  // The verifier is a secret: it is kept in the keychain, not in the user defaults.
  const auto saved =
      environment.keychain->find(ExternalAuthState::kStateService, "com.veltra.Kestrelbox");
  ASSERT_TRUE(saved);
  const auto nonce = service->externalAuthState()->nonce();
  // 16 bytes are 128 bits; at 6 bits a character this takes 22 characters without padding.
  EXPECT_EQ(nonce.size(), 22u) << "16 random bytes";
  // Compares the whole object, so an extra or missing field fails too. There is no user ID in it,
  // since the account is not known yet.
  EXPECT_EQ(Json::parse(std::string(saved->data.begin(), saved->data.end())),
            (Json{{"verifier", "v-1"},
                  {"expectedEmail", "b@example.com"},
                  {"nonce", nonce},
                  {"created", environment.clock->now()}}));
  EXPECT_EQ(environment.defaults->objectForKey("SSOCurrentExternalAuthState"), std::nullopt);

  // Another app's scheme is not handled, and it leaves the waiting state alone: the right callback
  // on the next line still succeeds.
  EXPECT_FALSE(
      service->applicationOpenURL("otherapp:/authCallback?login=code", std::nullopt, std::nullopt));
  EXPECT_TRUE(service->applicationOpenURL(
      "com.veltra.sso.123-abc:/authCallback?login=code&code=c%2F1&state=" + nonce, std::nullopt,
      std::nullopt));
  // The state is already gone while the code exchange is still running, so the same callback
  // cannot start a second one.
  EXPECT_FALSE(ExternalAuthState::isInProgress()) << "deleted before going on";
  EXPECT_EQ(service->externalAuthState(), nullptr);
  ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return outcome.calls == 1; }));
  ASSERT_EQ(outcome.error, std::nullopt);
  EXPECT_EQ(outcome.identity->userID(), "88");
  EXPECT_TRUE(outcome.identity->isSignedIn());
  // The exchange is the first token request. The new account may send others afterwards to refresh
  // its access token.
  const auto exchange = environment.requestsFor("/o/oauth2/token").at(0);
  auto fields = *VXTOAuth2Authentication::dictionaryWithResponseString(exchange.body);
  // The callback had "c%2F1": the code is decoded from the URL and sent by its real value. The
  // redirect address below keeps the login=code part but not the code or the state.
  EXPECT_EQ(fields.at("code"), "c/1");
  EXPECT_EQ(fields.at("verifier"), "v-1");
  EXPECT_EQ(fields.at("redirect_uri"), "com.veltra.sso.123-abc:/authCallback?login=code");
  EXPECT_FALSE(service->applicationOpenURL(
      "com.veltra.sso.123-abc:/authCallback?login=code&code=again", std::nullopt, std::nullopt))
      << "only once";
}

TEST_F(SSOServiceTest, RefusesCallbackURLsThatDoNotFitTheState) {
  stored("1", "a@example.com");
  const auto service = makeService();
  // Saves the state anew for each case, because every launch uses it up. The URL carries the
  // correct nonce, so a refusal comes from the form of the callback or the kind of state and not
  // from a wrong nonce. The launch returns true even then: the URL was meant for this app.
  const auto launch = [&](const std::string& query,
                          const std::shared_ptr<ExternalAuthState>& state) {
    state->saveState();
    Outcome outcome;
    EXPECT_TRUE(service->applicationDidFinishLaunchingWithOptions(
        "com.veltra.sso.123-abc:/authCallback?" + query + "&state=" + state->nonce(),
        record(outcome)));
    EXPECT_FALSE(ExternalAuthState::isInProgress());
    EXPECT_TRUE(SSOTestEnvironment::waitFor([&] { return outcome.calls == 1; }));
    return outcome;
  };
  // These states have no callback of their own; the answer goes to the one passed with the launch,
  // as after a restart of the app.
  const auto byUser = [](const std::string& userID) {
    return ExternalAuthState::withUserID(userID, nullptr);
  };
  const auto byVerifier = ExternalAuthState::withVerifier("v", std::nullopt, nullptr);

  // Each form needs its own kind of state: login=keychain a user ID that is in the table, and
  // login=code a verifier. User ID 404 has the right kind of state but no stored account.
  EXPECT_EQ(launch("login=keychain", byUser("1")).identity->userID(), "1");
  EXPECT_EQ(launch("login=keychain", byUser("404")).error->code(), kSSOErrorUnexpectedCallback);
  EXPECT_EQ(launch("login=keychain", byVerifier).error->code(), kSSOErrorUnexpectedCallback);
  EXPECT_EQ(launch("login=code&code=x", byUser("1")).error->code(), kSSOErrorUnexpectedCallback);
  // An unknown form is refused, logged without its query, and never stops the program.
  const auto unknown = launch("login=other&code=secret", byUser("1"));
  EXPECT_EQ(unknown.error->code(), kSSOErrorUnexpectedCallback);

  // The launch before this one deleted its state, so even a well-formed callback URL is not taken
  // and the launch returns false.
  Outcome ignored;
  EXPECT_FALSE(service->applicationDidFinishLaunchingWithOptions(
      "com.veltra.sso.123-abc:/authCallback?login=keychain", record(ignored)))
      << "nothing in progress";
}

TEST_F(SSOServiceTest, OnlyARecentSignInOfThisAppMayComeBack) {
  stored("1", "a@example.com");
  const auto service = makeService();
  // Returns the error code the callback got, none for success; the state is gone either way.
  const auto launch = [&](const std::shared_ptr<ExternalAuthState>& state,
                          const std::string& query) -> std::optional<long> {
    // The same state is saved again before each launch. It still expires below, so its age counts
    // from its creation and not from the last save.
    state->saveState();
    Outcome outcome;
    EXPECT_TRUE(service->applicationDidFinishLaunchingWithOptions(
        "com.veltra.sso.123-abc:/authCallback?" + query, record(outcome)));
    EXPECT_FALSE(ExternalAuthState::isInProgress()) << query;
    EXPECT_TRUE(SSOTestEnvironment::waitFor([&] { return outcome.calls == 1; })) << query;
    return outcome.error ? std::optional(outcome.error->code()) : std::nullopt;
  };
  const auto byUser = ExternalAuthState::withUserID("1", nullptr);
  // Two states for the same user get different nonces, so a callback for one attempt cannot
  // complete another.
  EXPECT_NE(byUser->nonce(), ExternalAuthState::withUserID("1", nullptr)->nonce());
  const std::string nonce = "&state=" + byUser->nonce();

  // One second before the limit the state is accepted. Advancing by 2 more puts its age at
  // kLifetime + 1, and the same URL is refused.
  environment.clock->advance(ExternalAuthState::kLifetime - 1);
  EXPECT_EQ(launch(byUser, "login=keychain" + nonce), std::nullopt) << "still in time";
  environment.clock->advance(2);
  EXPECT_EQ(launch(byUser, "login=keychain" + nonce), kSSOErrorUnexpectedCallback) << "expired";
  environment.clock->advance(30 * 24 * 3600.0);
  EXPECT_EQ(launch(byUser, "login=keychain" + nonce), kSSOErrorUnexpectedCallback)
      << "abandoned a month ago";

  // A state kept before states had a nonce matches nothing.
  platform::KeychainItem legacy;
  // Uses the service and account names under which a current state is kept, so the launch finds
  // this item. Adding it works because the launches above have deleted their own.
  legacy.service = ExternalAuthState::kStateService;
  legacy.account = "com.veltra.Kestrelbox";
  const std::string json = R"({"userID":"1"})";
  legacy.data.assign(json.begin(), json.end());
  ASSERT_EQ(platform::Keychain::shared()->add(legacy), platform::kKeychainSuccess);
  Outcome outcome;
  // An empty state in the URL must not count as equal to the nonce missing from the item. The old
  // entry ends with an error although its user ID is in the table.
  EXPECT_TRUE(service->applicationDidFinishLaunchingWithOptions(
      "com.veltra.sso.123-abc:/authCallback?login=keychain&state=", record(outcome)));
  ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return outcome.calls == 1; }));
  EXPECT_EQ(outcome.error->code(), kSSOErrorUnexpectedCallback);
}

TEST_F(SSOServiceTest, AForgedCallbackLeavesTheSignInWaitingForItsOwn) {
  stored("1", "a@example.com");
  environment.defaults->setString("VXTOAuth2MainDomain", "0.0.1");  // the test server's host
  environment.server.route("POST", "/o/oauth2/token", tokenFor("88", "b@example.com"));
  const std::string callbackURL = "com.veltra.sso.123-abc:/authCallback?";
  // Has the length of a real nonce, so it can be told apart only by its content.
  const std::string wrongState = "&state=" + std::string(22, 'A');
  const auto log = ScopedLogRecorder::install();
  // Skips the 7 characters of "&state=" and keeps the bare value. The list gathers every nonce of
  // the test for the search through the log at the end.
  std::vector<std::string> nonces{wrongState.substr(7)};
  // Each case sends a forged callback and then the real one. The two launch flags choose, for each
  // of them, between a URL that starts the app and one that reaches the running app; byVerifier
  // chooses between a code sign-in and a known user.
  struct Case {
    const char* what;
    bool byVerifier;
    std::string forged;
    bool forgedAtLaunch;
    bool realAtLaunch;
  } cases[] = {
      {"wrong state", false, "login=keychain" + wrongState, false, false},
      {"no state", false, "login=keychain", false, false},
      {"a code, empty state", true, "login=code&code=forged&state=", false, false},
      {"wrong state at launch", false, "login=keychain" + wrongState, true, false},
      {"no state at launch, then another launch", false, "login=keychain", true, true},
      {"a code at launch", true, "login=code&code=forged" + wrongState, true, false},
  };
  for (const auto& test : cases) {
    const auto service = makeService();
    Outcome outcome;
    // The same outcome is recorded by the state's callback and by the one given to a launch. A
    // count of 1 at the end therefore shows that only one of the two was answered.
    const auto state = test.byVerifier
                           ? ExternalAuthState::withVerifier("v", std::nullopt, record(outcome))
                           : ExternalAuthState::withUserID("1", record(outcome));
    ASSERT_EQ(state->saveState(), std::nullopt);
    // Without a launch URL the app started the sign-in itself and holds it.
    if (!test.forgedAtLaunch) service->setExternalAuthState(state);

    // The forged URL counts as handled because it has this app's scheme, but it neither answers
    // the caller nor removes the saved state.
    EXPECT_TRUE(test.forgedAtLaunch ? service->applicationDidFinishLaunchingWithOptions(
                                          callbackURL + test.forged, record(outcome))
                                    : service->applicationOpenURL(callbackURL + test.forged,
                                                                  std::nullopt, std::nullopt))
        << test.what;
    EXPECT_EQ(outcome.calls, 0) << test.what;
    EXPECT_TRUE(ExternalAuthState::isInProgress()) << test.what;
    nonces.push_back(state->nonce());

    const std::string real = callbackURL +
                             (test.byVerifier ? "login=code&code=real" : "login=keychain") +
                             "&state=" + state->nonce();
    // A later launch is another start of the app; else the callback comes to the running one.
    const auto completer = test.realAtLaunch ? makeService() : service;
    // When the real callback comes with another launch, a new service completes the sign-in. It
    // was never given the state and can only have it from the keychain.
    EXPECT_TRUE(test.realAtLaunch
                    ? completer->applicationDidFinishLaunchingWithOptions(real, record(outcome))
                    : completer->applicationOpenURL(real, std::nullopt, std::nullopt))
        << test.what;
    ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return outcome.calls == 1; })) << test.what;
    EXPECT_EQ(outcome.error, std::nullopt) << test.what;
    // A code sign-in ends with the account named by the token reply, a keychain sign-in with the
    // one already stored.
    EXPECT_EQ(outcome.identity ? outcome.identity->userID() : std::nullopt,
              test.byVerifier ? "88" : "1")
        << test.what;
    EXPECT_FALSE(ExternalAuthState::isInProgress()) << test.what;
    EXPECT_EQ(completer->externalAuthState(), nullptr) << test.what;
  }
  // Only the real codes were exchanged (the other token requests refresh the new identities).
  std::vector<std::string> exchanged;
  // Refresh requests have no "code" field and are left out of the list. Two cases sign in by
  // verifier, so exactly two exchanges remain, both with the real code.
  for (const auto& request : environment.requestsFor("/o/oauth2/token")) {
    const auto fields = *VXTOAuth2Authentication::dictionaryWithResponseString(request.body);
    if (const auto code = fields.find("code"); code != fields.end())
      exchanged.push_back(code->second);
  }
  EXPECT_EQ(exchanged, (std::vector<std::string>{"real", "real"}));
  // Each refusal is logged, and no line gives a nonce away.
  EXPECT_EQ(
      std::count_if(log->lines.begin(), log->lines.end(),
                    [](const std::string& line) { return line.find("Refused") != line.npos; }),
      std::ssize(cases));
  // Looks in each line for seven values: the nonces of the six states and the made-up one of 22
  // letters.
  for (const auto& line : log->lines)
    for (const auto& nonce : nonces) EXPECT_EQ(line.find(nonce), line.npos) << line;

  // An expired sign-in ends, whatever callback comes.
  for (const bool atLaunch : {false, true}) {
    const auto service = makeService();
    Outcome outcome;
    const auto state = ExternalAuthState::withUserID("1", record(outcome));
    ASSERT_EQ(state->saveState(), std::nullopt);
    if (!atLaunch) service->setExternalAuthState(state);
    // With the state past its lifetime, the same wrong nonce that was ignored above now ends the
    // sign-in with an error, because no valid callback can follow any more.
    environment.clock->advance(ExternalAuthState::kLifetime + 1);
    const std::string forged = callbackURL + "login=keychain" + wrongState;
    EXPECT_TRUE(atLaunch
                    ? service->applicationDidFinishLaunchingWithOptions(forged, record(outcome))
                    : service->applicationOpenURL(forged, std::nullopt, std::nullopt));
    ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return outcome.calls == 1; })) << atLaunch;
    EXPECT_EQ(outcome.error->code(), kSSOErrorUnexpectedCallback) << atLaunch;
    EXPECT_FALSE(ExternalAuthState::isInProgress()) << atLaunch;
    EXPECT_EQ(service->externalAuthState(), nullptr) << atLaunch;
  }
}

TEST_F(SSOServiceTest, ABrowserSignInTheKeychainCannotKeepFailsBeforeTheBrowser) {
  stored("1", "a@example.com");
  const auto service = makeService();
  const auto identity = service->identities().at("1");
  environment.urlLauncher->setHandledSchemes({"https"});
  // No Secret Service answers for the state.
  environment.keychain->failUpdate[ExternalAuthState::kStateService] =
      platform::kKeychainNotAvailable;
  // Adding and updating both fail, so the state cannot be saved whether or not an item for it
  // already exists.
  environment.keychain->failAdd[ExternalAuthState::kStateService] = platform::kKeychainNotAvailable;
  // The two ways into the browser: a known identity, kept by its user ID, and an account signed in
  // by address, kept by its verifier. Both must save their state first.
  const std::function<void(const SSOService::IdentityCallback&)> roads[] = {
      [&](const SSOService::IdentityCallback& callback) {
        giveAdvice(R"({"advice_code":"EXTERNAL","uri":"https://accounts.example/choose"})");
        service->signInIdentity(identity, callback);
      },
      [&](const SSOService::IdentityCallback& callback) {
        giveAdvice(
            R"({"advice_code":"EXTERNAL","uri":"https://accounts.example/x","verifier":"v"})");
        service->reauthenticateUser(
            "a@example.com", [](const auto&) {}, callback);
      },
  };
  for (const auto& road : roads) {
    Outcome outcome;
    road(record(outcome));
    ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return outcome.calls == 1; }));
    ASSERT_TRUE(outcome.error);
    // The keychain's own domain and code reach the caller unchanged, and are not turned into a
    // general sign-in error.
    EXPECT_EQ(outcome.error->domain(), kSSOKeychainErrorDomain);
    EXPECT_EQ(outcome.error->code(), platform::kKeychainNotAvailable);
    EXPECT_EQ(outcome.identity, nullptr);
    // Shows the order of steps: the state is saved before the address is opened. A browser opened
    // without it would come back with a callback that nothing matches.
    EXPECT_TRUE(environment.urlLauncher->openedUrls().empty()) << "no browser";
    EXPECT_EQ(service->externalAuthState(), nullptr);
  }
}

TEST_F(SSOServiceTest, ABrowserSignInWithNoBrowserFailsWithTheReason) {
  stored("1", "a@example.com");
  const auto service = makeService();
  // No scheme has a program, so the advice is valid and the failure comes only from opening its
  // address.
  environment.urlLauncher->setHandledSchemes({});
  giveAdvice(R"({"advice_code":"EXTERNAL","uri":"https://accounts.example/choose"})");
  Outcome outcome;
  service->signInIdentity(service->identities().at("1"), record(outcome));
  ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return outcome.calls == 1; }));
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(*outcome.error, platform::Error(platform::UrlLauncher::kErrorDomain,
                                            platform::UrlLauncher::kNoProgram));
  EXPECT_EQ(outcome.error->localizedDescription(), "No program opens https links.");
  EXPECT_EQ(outcome.identity, nullptr);
  // The state is set up before the browser is tried, so a failed attempt must take it back, in
  // memory and in the keychain. Otherwise the app would wait for a callback that cannot come.
  EXPECT_EQ(service->externalAuthState(), nullptr);
  EXPECT_FALSE(ExternalAuthState::isInProgress());
}

TEST_F(SSOServiceTest, ForgettingRevokesAndRemovesTheIdentity) {
  environment.server.route("POST", "/o/oauth2/revoke", Reply::text(400, "unknown token"));
  stored("1", "a@example.com");
  stored("2", "b@example.com");
  const auto service = makeService();
  auto table = service->identities();
  // An extra item kept for the account under a service name of its own. Forgetting must remove it
  // along with the identity, which the check on "com.veltra.sso.optional.1.fullName" confirms.
  SSOKeychain::setOptionalData({'x'}, "fullName", table.at("1").get(), nullptr);

  bool done = false;
  std::optional<Error> failure;
  service->forgetIdentity(table.at("1"), [&](const std::optional<Error>& error) {
    failure = error;
    done = true;
  });
  ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return done; }));
  EXPECT_EQ(failure, std::nullopt) << "a revocation answered with 400 still forgets";
  EXPECT_EQ(service->identities().count("1"), 0u);
  EXPECT_FALSE(environment.keychain->find(SSOKeychain::kIdentityService, "1"));
  EXPECT_FALSE(environment.keychain->find("com.veltra.sso.optional.1.fullName", "1"));
  EXPECT_EQ(changes.removed, (std::vector<std::string>{"1"}));
  // The refresh token is what gets revoked, here the "refresh-1" written by stored().
  EXPECT_EQ(environment.requestsFor("/o/oauth2/revoke").at(0).body, "token=refresh-1");

  // A keychain failure is reported after the lock is left: another thread can use the service.
  environment.keychain->failRemove[SSOKeychain::kIdentityService] =
      platform::kKeychainInteractionNotAllowed;
  done = false;
  bool otherThreadGotIn = false;
  service->forgetIdentity(service->identities().at("2"), [&](const std::optional<Error>& error) {
    failure = error;
    // Reads the table from a second thread while the callback is still running. If the service
    // held its lock during the callback, that thread could not finish within the 5 seconds. The
    // future from std::async waits for its thread when destroyed, so the thread cannot outlive the
    // locals it refers to.
    auto other = std::async(std::launch::async, [&] { return service->identities().size(); });
    otherThreadGotIn = other.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    done = true;
  });
  ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return done; }));
  EXPECT_TRUE(otherThreadGotIn);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->domain(), kSSOKeychainErrorDomain);
  // The removal from the keychain failed, so the identity stays in the table and the two still
  // agree.
  EXPECT_EQ(service->identities().count("2"), 1u) << "nothing else changes";
}

TEST_F(SSOServiceTest, ForgetsAnIdentityWhoseGrantWasRevoked) {
  environment.server.route("POST", "/o/oauth2/revoke", Reply::text(200, ""));
  stored("1", "a@example.com");
  const auto service = makeService();
  const auto identity = service->identities().at("1");
  identity->setSignedIn(true);
  const auto authorization = SSOAuthorizationImpl::create(identity, {"s"});
  auto& center = platform::NotificationCenter::defaultCenter();
  // The first error is a passing one and gives no reason to forget the account. The second is
  // OAuth's code for a grant that no longer holds, which a retry cannot mend. The notices come
  // from different senders, a scoped authorization and the identity's own authentication.
  center.post(kVXTOAuth2AccessTokenRefreshFailedNotification, authorization.get(),
              {{"error", std::string("temporarily_unavailable")}});
  center.post(kVXTOAuth2AccessTokenRefreshFailedNotification, identity->auth().get(),
              {{"error", std::string("invalid_grant")}});
  ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return !changes.removed.empty(); }));
  EXPECT_EQ(changes.removed, (std::vector<std::string>{"1"}));
  // The account is forgotten in the usual way, with a revocation request, even though its grant
  // has already been refused.
  EXPECT_EQ(environment.requestsFor("/o/oauth2/revoke").size(), 1u);
}

TEST_F(SSOServiceTest, RecordsSelectionsWithoutDroppingOtherAppsEntries) {
  stored("1", "a@example.com");
  stored("2", "b@example.com");
  const auto service = makeService();
  const auto table = service->identities();
  // The table is kept with the account and shared between apps, with each entry under the app's
  // callback scheme. This one stands for an app other than the one under test.
  Json shared = {{"com.veltra.sso.elsewhere", {{"name", "Other"}, {"identifier", "com.x"}}}};
  SSOKeychain::setOptionalData(*platform::PropertyList::writeBinary(shared), "appTable",
                               table.at("1").get(), nullptr);

  service->markIdentityAsSelected(*table.at("2"));
  // Separates the two selections by a minute, so that the most recent one is clear.
  environment.clock->advance(60);
  service->markIdentityAsSelected(*table.at("1"));
  EXPECT_EQ(service->recentlySelectedIdentity(), table.at("1"));
  EXPECT_EQ(service->lastUsedDateForIdentity(*table.at("1")), environment.clock->now());

  const auto data = SSOKeychain::optionalDataForKey("appTable", table.at("1").get());
  const auto written = platform::PropertyList::read(*data);
  EXPECT_EQ(written->size(), 2u) << "the other app's entry stays";
  // The app adds its own entry under its callback scheme when it marks the identity as selected,
  // and must write the foreign entry back with it.
  EXPECT_EQ((*written)["com.veltra.sso.123-abc"],
            (Json{{"name", "Kestrelbox"}, {"identifier", "com.veltra.Kestrelbox"}}));
  EXPECT_EQ(service->appTableForIdentity(*table.at("1"))->size(), 0u)
      << "neither app's scheme opens here";
  // The stored table still has two entries, but the service returns only those whose scheme some
  // program opens: none before this line, and one after it.
  environment.urlLauncher->setHandledSchemes({"com.veltra.sso.123-abc"});
  EXPECT_EQ(service->appTableForIdentity(*table.at("1"))->size(), 1u);

  service->markIdentityAsUnselected(*table.at("1"));
  const auto after = platform::PropertyList::read(
      *SSOKeychain::optionalDataForKey("appTable", table.at("1").get()));
  // Unselecting takes out only the app's own entry, so the table is again exactly what the other
  // app had left.
  EXPECT_EQ(*after, shared);

  const auto display = service->identitiesSortedForDisplay();
  ASSERT_EQ(display.size(), 2u);
  EXPECT_EQ(display[0]->displayIndex(), 0);
}

TEST_F(SSOServiceTest, HandsOutAuthorizersOnlyForSignedInIdentities) {
  stored("1", "a@example.com");
  const auto service = makeService();
  const auto identity = service->identities().at("1");
  Error error(kSSOErrorDomain, 0);
  EXPECT_EQ(service->authorizationForIdentity(identity, {"s"}, &error), nullptr);
  EXPECT_EQ(error.code(), kSSOErrorIdentityNotSignedIn);
  EXPECT_EQ(error.userInfoString(kSSODebugDescriptionKey),
            "SSOIdentity must be signed in before being used");
  bool called = false;
  // The refusal comes before the call returns, so there is no wait. The flag becomes true only for
  // the expected error code, not for just any answer.
  service->requestAccessTokenWithIdentity(
      identity, {"s"}, [&](const auto&, const auto&, const std::optional<Error>& failure) {
        called = failure && failure->code() == kSSOErrorIdentityNotSignedIn;
      });
  EXPECT_TRUE(called) << "at once";

  // The only change between refusal and success: the same identity and scopes now give an
  // authorizer tied to that identity.
  identity->setSignedIn(true);
  const auto authorization = service->authorizationForIdentity(identity, {"s"}, &error);
  ASSERT_TRUE(authorization);
  EXPECT_EQ(authorization->identity(), identity);
  EXPECT_EQ(authorization->scopes(), (std::vector<std::string>{"s"}));
}

}  // namespace
