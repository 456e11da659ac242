/*
 * Tests how the app's user signs in, signs out and authorizes requests, first with fake screens
 * alone and then over a real sign-in service whose servers run on loopback. The fake screens keep
 * the result callback, so a test decides when and how a sign-in flow ends. Both fixtures collect
 * the announced state changes, and the tests check that the state, the authorizer, the user id
 * saved in the defaults and the announcements change together.
 */
#include "App/Classes/App/AppUser.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Shared/SSOAuth/SSOError.h"
#include "Shared/SSOAuth/SSOKeychain.h"
#include "Shared/SSOAuth/tests/SSOTestEnvironment.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/security/MemoryKeychain.h"

namespace {

// Sign-in screens that report what the test says.
struct FakeScreens : AppUserScreens {
  // Ends nothing by itself: the callback waits in pending, and the flow counts as running until
  // the test calls it.
  std::shared_ptr<Flow> startSignIn(const std::shared_ptr<SSOService>&, Result result) override {
    pending = std::move(result);
    return std::make_shared<Flow>();
  }
  std::shared_ptr<Flow> startSwitchAccount(const std::shared_ptr<SSOService>&,
                                           const std::shared_ptr<SSOIdentity>&,
                                           Result result) override {
    pending = std::move(result);
    return std::make_shared<Flow>();
  }
  void showErrorDialog(const std::string& title) override { dialogs.push_back(title); }
  // Result callback of the flow started last. It is set only by starting a flow, so a test has to
  // call signIn() before it uses this.
  Result pending;
  std::vector<std::string> dialogs;
};

class AppUserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The saved id is written before the user exists, so that a test can see from its absence that
    // a sign-out removed it.
    defaults->setString(AppUser::kSavedUserIDKey, "12345");
    user =
        AppUser::create(screens, defaults, SSOService::create(AppUser::makeConfiguration(nullptr)));
    // Registered after create(), so states holds only what is announced once the user is built.
    observer = platform::NotificationCenter::defaultCenter().addObserver(
        kAppUserSignInStateChangeNotification, user.get(), [this](const auto& notification) {
          states.push_back(
              *notification.template userInfoValue<std::int32_t>(kAppUserSignInStateChangeKey));
        });
  }

  std::shared_ptr<FakeScreens> screens = std::make_shared<FakeScreens>();
  std::shared_ptr<platform::UserDefaults> defaults = std::make_shared<platform::UserDefaults>("");
  std::shared_ptr<AppUser> user;
  platform::NotificationToken observer;
  std::vector<std::int32_t> states;
};

TEST_F(AppUserTest, TheAppsClientAndScopes) {
  const auto configuration = AppUser::makeConfiguration(nullptr);
  EXPECT_EQ(configuration->clientID(),
            "730264815937-q4kz9wtr2mvb7xpe0hn5ydsl3cgj8fau.apps.veltra.com");
  EXPECT_EQ(configuration->clientSecret(), "Tq3vNw8LrXe2Hk6mZp9BcY4d");
  EXPECT_FALSE(configuration->requiresSignIn());
  EXPECT_EQ(
      AppUser::SSOScopes(),
      (std::vector<std::string>{
          "https://api.veltra.com/auth/photos", "https://api.veltra.com/auth/userinfo.email",
          "https://api.veltra.com/auth/wexa.me", "https://api.veltra.com/auth/userinfo.profile"}));
  // With nobody signed in the id falls back to "incognito", and the other two names build on it:
  // "incognito.store" and then "incognito.store.cache".
  EXPECT_EQ(user->fileSafeSSOIdentityUserID(), "incognito");
  EXPECT_EQ(user->storeIdentifier(), "incognito.store");
  EXPECT_EQ(user->cacheIdentifier(), "incognito.store.cache");
}

// The desktop hands the app only the URLs of the schemes its information lists: the sign-in
// callback's among them, or the browser sign-in never comes back.
TEST_F(AppUserTest, TheAppListsItsSignInCallbackSchemeAmongItsUrlSchemes) {
  const auto scheme = AppUser::makeConfiguration(nullptr)->schemeForAuthenticationCallback();
  // A fatal check, because the scheme is dereferenced below.
  ASSERT_TRUE(scheme);
  const auto schemes = platform::Bundle::main().urlSchemes();
  EXPECT_NE(std::find(schemes.begin(), schemes.end(), *scheme), schemes.end()) << *scheme;
  EXPECT_NE(std::find(schemes.begin(), schemes.end(), "kestrelbox"), schemes.end());
}

TEST_F(AppUserTest, FlowResultsFollowTheErrorCategory) {
  // One error handed to the screens' callback, with the number of dialogs it must bring up and
  // whether the saved user id must survive it.
  struct Case {
    const char* name;
    std::optional<platform::Error> error;
    std::size_t dialogs;
    bool keepsSavedUser;
  };
  // Dialog and sign-out are decided separately. Code -202 of the sign-in domain does both, the
  // error "other" 7 only shows a dialog, a cancel does neither, and a missing identity without an
  // error signs out silently.
  const Case cases[] = {
      {"refused credentials sign out and show", platform::Error(kSSOErrorDomain, -202), 1, false},
      {"cancel without a previous identity", SSOService::errorForCancel(), 0, true},
      {"other errors only show", platform::Error("other", 7), 1, true},
      {"no identity signs out", std::nullopt, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets new screens, defaults and user. SetUp() builds the user from these two
    // members, so they have to be replaced before it is called again.
    screens = std::make_shared<FakeScreens>();
    defaults = std::make_shared<platform::UserDefaults>("");
    SetUp();
    user->signIn();
    EXPECT_TRUE(user->isRunningSignInFlow());
    // No case passes an identity, so the outcomes differ by the error alone.
    screens->pending(nullptr, c.error);
    EXPECT_FALSE(user->isRunningSignInFlow());
    EXPECT_EQ(screens->dialogs.size(), c.dialogs);
    EXPECT_EQ(defaults->stringForKey(AppUser::kSavedUserIDKey).has_value(), c.keepsSavedUser);
    // The state is signed out whatever the error was, which is why the saved id has to show
    // whether a sign-out took place.
    EXPECT_EQ(user->signInState(), AppUser::kSignedOut);
    screens->dialogs.clear();
  }
}

TEST_F(AppUserTest, AFetcherThatCannotBeAuthorizedLeavesTheUserSignedOut) {
  const auto request = platform::UrlRequest(*platform::Url::parse("https://api.veltra.com/x"));
  // Asking for a scope needs an authorizer, and with nobody signed in there is none, so the answer
  // is null. The same request without scopes still gets a fetcher at the end of the test.
  EXPECT_EQ(user->fetcherWithRequest(request, {"scope"}), nullptr);
  EXPECT_EQ(user->signInState(), AppUser::kSignedOut);
  EXPECT_EQ(user->ssoAuth(), nullptr);
  EXPECT_EQ(user->ssoIdentity(), nullptr);
  EXPECT_EQ(user->fetcherService()->authorizer(), nullptr);
  EXPECT_NE(user->fetcherWithRequest(request), nullptr);
  // Nothing changed, so nothing was announced.
  EXPECT_TRUE(states.empty());
}

// The signed-in user over a real sign-in service, with the account servers on loopback and an
// account that another app of the maker has put in the shared keychain.
class AppUserSignInTest : public ::testing::Test {
 protected:
  // Sets up the account servers' answers, stores an account and then creates the user. The stored
  // account and the user's service share one configuration, and account() finds the account by its
  // user id "1".
  AppUserSignInTest() {
    environment.server.route("POST", "/o/oauth2/token",
                             SSOTestEnvironment::json(200, R"({"access_token":"login"})"));
    environment.server.route("POST", "/oauth2/v3/authadvice",
                             SSOTestEnvironment::json(200, R"({"advice_code":"KEYCHAIN"})"));
    // This is the token that backend requests carry, seen as "Bearer app" below, and not the
    // "login" token above. Its life of 100 seconds is what a later test outlasts by moving the
    // clock 101.
    environment.server.route("POST", "/oauth2/v2/IssueToken",
                             SSOTestEnvironment::json(200, R"({"token":"app","expiresIn":100})"));
    environment.server.route("GET", "/backend", SSOTestEnvironment::json(200, "{}"));
    const auto configuration = AppUser::makeConfiguration(nullptr);
    auto stored = SSOIdentityPrivate::create(configuration);
    stored->auth()->setUserID("1");
    stored->auth()->setUserEmail("ada@example.com");
    stored->auth()->setRefreshToken("refresh-1");
    // A non-fatal check, since gtest's ASSERT macros return from the function and so do not
    // compile in a constructor.
    EXPECT_TRUE(SSOKeychain::writeIdentity(*stored, nullptr));
    user = AppUser::create(screens, environment.defaults, SSOService::create(configuration));
    observer = platform::NotificationCenter::defaultCenter().addObserver(
        kAppUserSignInStateChangeNotification, user.get(), [this](const auto& notification) {
          states.push_back(
              *notification.template userInfoValue<std::int32_t>(kAppUserSignInStateChangeKey));
        });
  }

  std::shared_ptr<SSOIdentity> account() const { return user->ssoService()->identities().at("1"); }
  // A request to the backend through the user's fetchers; answers whether it was authorized.
  bool fetchFromBackend() {
    auto fetcher = user->fetcherWithRequest(
        platform::UrlRequest(*platform::Url::parse(environment.server.url("/backend"))));
    bool done = false;
    std::optional<platform::Error> failure;
    fetcher->beginFetchWithCompletionHandler([&](const auto&, const auto& error) {
      failure = error;
      done = true;
    });
    EXPECT_TRUE(SSOTestEnvironment::waitFor([&] { return done; }));
    return !failure;
  }

  // The environment lets go of the keychain: the other tests keep one in memory.
  struct KeepAKeychain {
    // Runs after the environment's destructor, because this member is declared before the
    // environment and members are destroyed in reverse order. Declared after it, the new keychain
    // would be set first and then be dropped by the environment.
    ~KeepAKeychain() {
      platform::Keychain::setShared(std::make_shared<platform::MemoryKeychain>());
    }
  } keepAKeychain;
  SSOTestEnvironment environment;
  std::shared_ptr<FakeScreens> screens = std::make_shared<FakeScreens>();
  std::shared_ptr<AppUser> user;
  platform::NotificationToken observer;
  std::vector<std::int32_t> states;
};

TEST_F(AppUserSignInTest, AnAccountChosenOnTheScreensSignsTheUserIn) {
  // Opens the flow and leaves its callback in pending, which the completion below needs.
  user->signIn();
  const auto chosen = account();
  // Plays the part of the real screens: the service signs the chosen account in, and its answer
  // goes on to the flow's callback unchanged.
  user->ssoService()->signInIdentity(
      chosen, [&](const auto& identity, const auto& error) { screens->pending(identity, error); });
  ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return !user->isRunningSignInFlow(); }));
  EXPECT_EQ(user->signInState(), AppUser::kSignedIn);
  EXPECT_EQ(user->ssoIdentity(), chosen);
  ASSERT_NE(user->ssoAuth(), nullptr);
  EXPECT_EQ(user->fetcherService()->authorizer(), user->ssoAuth());
  EXPECT_EQ(environment.defaults->stringForKey(AppUser::kSavedUserIDKey), "1");
  EXPECT_EQ(user->savedUserIdentity(), chosen);
  EXPECT_EQ(user->fileSafeSSOIdentityUserID(), "1");
  EXPECT_TRUE(screens->dialogs.empty());
  // Signing in through the screens announces only the end; kSigningIn appears only when
  // signInAndAuthorizeIdentity is called, as in the next test.
  EXPECT_EQ(states, (std::vector<std::int32_t>{AppUser::kSignedIn}));

  EXPECT_TRUE(fetchFromBackend());
  const auto backend = environment.requestsFor("/backend");
  ASSERT_EQ(backend.size(), 1u);
  EXPECT_EQ(backend[0].header("Authorization"), "Bearer app");
}

TEST_F(AppUserSignInTest, EachChangeOfTheStateIsAnnouncedOnce) {
  bool done = false;
  user->signInAndAuthorizeIdentity(account(), [&](const auto& error) {
    EXPECT_EQ(error, std::nullopt);
    done = true;
  });
  // Read before the run loop turns, so the state has to change within the call itself and not with
  // the service's answer.
  EXPECT_EQ(user->signInState(), AppUser::kSigningIn);
  ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return done; }));
  EXPECT_EQ(user->signInState(), AppUser::kSignedIn);
  // Authorizing the same account again changes nothing.
  EXPECT_EQ(user->authorizeWithIdentity(account()), std::nullopt);
  user->signOut();
  // The second sign-out finds the user signed out already and must announce nothing, so the list
  // below has a single kSignedOut.
  user->signOut();
  EXPECT_EQ(states, (std::vector<std::int32_t>{AppUser::kSigningIn, AppUser::kSignedIn,
                                               AppUser::kSignedOut}));
  EXPECT_EQ(environment.defaults->stringForKey(AppUser::kSavedUserIDKey), std::nullopt);
}

TEST_F(AppUserSignInTest, ARefreshRefusedAsInvalidGrantSignsTheUserOut) {
  bool done = false;
  user->signInAndAuthorizeIdentity(account(), [&](const auto&) { done = true; });
  ASSERT_TRUE(SSOTestEnvironment::waitFor([&] { return done; }));
  // A first fetch that succeeds shows that the later failure comes from the expired token and the
  // refused refresh.
  ASSERT_TRUE(fetchFromBackend());

  // Another refusal, or one of another authorizer, is no reason to sign out.
  platform::NotificationCenter::defaultCenter().post(
      kVXTOAuth2AccessTokenRefreshFailedNotification, user->ssoAuth().get(),
      {{kVXTOAuth2ErrorMessageKey, std::string("temporarily_unavailable")}});
  platform::Error unused(kSSOErrorDomain, 0);
  // The same account with another scope gives an authorizer of its own. Its "invalid_grant" must
  // not end the user's sign-in, so both the sender and the message of the notification matter.
  const auto other =
      user->ssoService()->authorizationForIdentity(account(), {"https://other/scope"}, &unused);
  ASSERT_NE(other, nullptr);
  platform::NotificationCenter::defaultCenter().post(
      kVXTOAuth2AccessTokenRefreshFailedNotification, other.get(),
      {{kVXTOAuth2ErrorMessageKey, std::string("invalid_grant")}});
  EXPECT_EQ(user->signInState(), AppUser::kSignedIn);

  // The token runs out; the account server no longer knows the grant when asked for another.
  environment.server.route("POST", "/oauth2/v2/IssueToken",
                           SSOTestEnvironment::json(400, R"({"error":"invalid_grant"})"));
  // Moves past the token's 100 seconds, so the next fetch has to ask for a new one and meets the
  // 400 answer set above.
  environment.clock->advance(101);
  EXPECT_FALSE(fetchFromBackend());
  // The refusal reaches the user as a notification from its own authorizer and signs it out
  // completely: identity, authorizer and saved id go together, with one announcement.
  EXPECT_EQ(user->signInState(), AppUser::kSignedOut);
  EXPECT_EQ(user->ssoIdentity(), nullptr);
  EXPECT_EQ(user->fetcherService()->authorizer(), nullptr);
  EXPECT_EQ(environment.defaults->stringForKey(AppUser::kSavedUserIDKey), std::nullopt);
  EXPECT_EQ(states, (std::vector<std::int32_t>{AppUser::kSigningIn, AppUser::kSignedIn,
                                               AppUser::kSignedOut}));
}

}  // namespace
