#include "App/Classes/App/AppUser.h"

#include <gtest/gtest.h>

#include "Shared/SSOAuth/SSOError.h"
#include "platform/core/NotificationCenter.h"

namespace {

// Sign-in screens that report what the test says.
struct FakeScreens : AppUserScreens {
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
  Result pending;
  std::vector<std::string> dialogs;
};

class AppUserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    defaults->setString(AppUser::kSavedUserIDKey, "12345");
    user =
        AppUser::create(screens, defaults, SSOService::create(AppUser::makeConfiguration(nullptr)));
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
  EXPECT_EQ(user->fileSafeSSOIdentityUserID(), "incognito");
  EXPECT_EQ(user->storeIdentifier(), "incognito.store");
  EXPECT_EQ(user->cacheIdentifier(), "incognito.store.cache");
}

TEST_F(AppUserTest, FlowResultsFollowTheErrorCategory) {
  struct Case {
    const char* name;
    std::optional<platform::Error> error;
    std::size_t dialogs;
    bool keepsSavedUser;
  };
  const Case cases[] = {
      {"refused credentials sign out and show", platform::Error(kSSOErrorDomain, -202), 1, false},
      {"cancel without a previous identity", SSOService::errorForCancel(), 0, true},
      {"other errors only show", platform::Error("other", 7), 1, true},
      {"no identity signs out", std::nullopt, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screens = std::make_shared<FakeScreens>();
    defaults = std::make_shared<platform::UserDefaults>("");
    SetUp();
    user->signIn();
    EXPECT_TRUE(user->isRunningSignInFlow());
    screens->pending(nullptr, c.error);
    EXPECT_FALSE(user->isRunningSignInFlow());
    EXPECT_EQ(screens->dialogs.size(), c.dialogs);
    EXPECT_EQ(defaults->stringForKey(AppUser::kSavedUserIDKey).has_value(), c.keepsSavedUser);
    EXPECT_EQ(user->signInState(), AppUser::kSignedOut);
    screens->dialogs.clear();
  }
}

TEST_F(AppUserTest, AFetcherThatCannotBeAuthorizedLeavesTheUserSignedOut) {
  const auto request = platform::UrlRequest(*platform::Url::parse("https://api.veltra.com/x"));
  EXPECT_EQ(user->fetcherWithRequest(request, {"scope"}), nullptr);
  EXPECT_EQ(user->signInState(), AppUser::kSignedOut);
  EXPECT_EQ(user->ssoAuth(), nullptr);
  EXPECT_EQ(user->ssoIdentity(), nullptr);
  EXPECT_EQ(user->fetcherService()->authorizer(), nullptr);
  EXPECT_NE(user->fetcherWithRequest(request), nullptr);
  // Nothing changed, so nothing was announced.
  EXPECT_TRUE(states.empty());
}

}  // namespace
