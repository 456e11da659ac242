/*
 * Checks the sign-in helpers that need no server: mailbox comparison, scope merging, hashing,
 * error sorting and configuration values. Tables of cases are run in a loop, and a failing case
 * prints its own input. Tests that depend on settings hold a ScopedMemoryDefaults, which must
 * outlive the calls under test.
 */
#include "Shared/SSOAuth/SSOUtilities.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "Shared/SSOAuth/SSOConfiguration.h"
#include "Shared/SSOAuth/SSOError.h"
#include "Shared/SSOAuth/tests/SSOTestEnvironment.h"
#include "platform/net/UrlError.h"
#include "toolbox/VXTHTTPFetcher.h"

namespace {

using platform::Error;

TEST(SSOUtilitiesTest, ComparesMailboxesAsTheMailServiceDoes) {
  ScopedMemoryDefaults defaults;
  // An address without a domain counts as one on the mail service, so "jane.doe@" and "janedoe"
  // both reduce to "janedoe". Dots still count on example.com, the .com and .net mail domains stay
  // distinct, and an absent address does not match even another absent one.
  struct Case {
    std::optional<std::string> a;
    std::optional<std::string> b;
    bool equal;
  } cases[] = {
      {"Jane.Doe@Example.com", "jane.doe@example.COM", true},
      {"jane.doe@", "janedoe", true},  // both on the mail service, whose dots do not count
      {"j.a.n.e@veltramail.net", "JANE@veltramail.net", true},
      {"jane@veltramail.com", "jane@veltramail.net", false},
      {"jane.doe@example.com", "janedoe@example.com", false},
      {"@veltramail.com", "@veltramail.com", true},  // equal text is the same mailbox
      {"@veltramail.com", "x@veltramail.com", false},
      {std::nullopt, "jane@example.com", false},
      {std::nullopt, std::nullopt, false},
  };
  for (const auto& test : cases)
    EXPECT_EQ(SSOUtilities::isEmail(test.a, test.b), test.equal)
        << test.a.value_or("(none)") << " vs " << test.b.value_or("(none)");
}

TEST(SSOUtilitiesTest, MergesScopeListsInOrderOfFirstAppearance) {
  // Reading left to right keeps b, drops the empty scope, keeps a, skips the repeated a, keeps c
  // and skips the repeated b.
  EXPECT_EQ(SSOUtilities::arrayWithScopes({{"b", "", "a"}, {"a", "c", "b"}}),
            (std::vector<std::string>{"b", "a", "c"}));
}

TEST(SSOUtilitiesTest, HashesUserIDsWithTheConfiguredSalt) {
  ScopedMemoryDefaults defaults;
  // MD5 of "k7Rw2Q1234567890", web-safe Base64, "=" trimmed.
  EXPECT_EQ(SSOUtilities::hashedString("1234567890"), "BmG4cFNjz2SVopapydVREg");
  // An empty ID is still hashed, leaving the salt as the only input. A 16-byte digest takes 24
  // Base64 characters, or 22 once the two "=" are trimmed.
  EXPECT_EQ(SSOUtilities::hashedString(""), "bUEGlCutvn4HstO-Xugabw");
  // These 24 bits split into the six-bit values 62, 63, 63, 62, which standard Base64 writes as
  // "+//+", so both web-safe replacements are exercised.
  const uint8_t bytes[] = {0xfb, 0xff, 0xfe};
  EXPECT_EQ(SSOUtilities::encodedWebSafeBase64WithData(std::span<const uint8_t>(bytes)), "-__-");
  // Absent data gives an absent result, not an empty string.
  EXPECT_EQ(SSOUtilities::encodedWebSafeBase64WithData(std::nullopt), std::nullopt);
}

TEST(SSOErrorTest, SortsErrorsIntoTheFourCategories) {
  // A 400 status alone falls under other; the "invalid_grant" code in the attached JSON is what
  // moves it to credentials.
  const Error invalidGrant(kVXTHTTPFetcherStatusDomain, 400,
                           {{"json", platform::Json{{"error", "invalid_grant"}}}});
  const Error otherGrant(kVXTHTTPFetcherStatusDomain, 400,
                         {{"json", platform::Json{{"error", "invalid_request"}}}});
  // The domain is weighed along with the code: 401 means credentials from the HTTP fetcher but
  // other from "elsewhere".
  struct Case {
    Error error;
    SSOErrorCategory category;
  } cases[] = {
      {Error(kVXTHTTPFetcherStatusDomain, 401), kSSOErrorCategoryCredentials},
      {Error(kVXTHTTPFetcherStatusDomain, 403), kSSOErrorCategoryCredentials},
      {Error(kVXTHTTPFetcherStatusDomain, 500), kSSOErrorCategoryTransient},
      {invalidGrant, kSSOErrorCategoryCredentials},
      {otherGrant, kSSOErrorCategoryOther},
      {Error(kVXTHTTPFetcherStatusDomain, 400), kSSOErrorCategoryOther},
      {Error(kVXTHTTPFetcherStatusDomain, 404), kSSOErrorCategoryOther},
      {Error(kSSOErrorDomain, kSSOErrorInvalidToken), kSSOErrorCategoryCredentials},
      {Error(kSSOErrorDomain, kSSOErrorCanceled), kSSOErrorCategoryCanceled},
      {Error(kSSOErrorDomain, kSSOErrorUnexpectedResponse), kSSOErrorCategoryTransient},
      {Error(platform::UrlError::kDomain, platform::UrlError::kTimedOut),
       kSSOErrorCategoryTransient},
      {Error("elsewhere", 401), kSSOErrorCategoryOther},
  };
  for (const auto& test : cases)
    EXPECT_EQ(SSOError::errorCategoryForError(test.error), test.category)
        << test.error.description();
  EXPECT_TRUE(SSOError::isCanceledError(Error(kSSOErrorDomain, kSSOErrorCanceled)));
  EXPECT_FALSE(SSOError::isCanceledError(Error("elsewhere", kSSOErrorCanceled)));
}

TEST(SSOConfigurationTest, DerivesTheCallbackAndTheLibraryClientFromSettings) {
  ScopedMemoryDefaults defaults;
  SSOConfiguration configuration("730264-q4kz.apps.example", "app-secret");
  EXPECT_EQ(configuration.applicationIdentifier(), "com.veltra.Kestrelbox");
  EXPECT_EQ(configuration.shortAppName(), "Kestrelbox");
  // The scheme carries the client ID without its ".apps.example" ending, and the callback URL adds
  // a path but no host.
  EXPECT_EQ(configuration.schemeForAuthenticationCallback(), "com.veltra.sso.730264-q4kz");
  EXPECT_EQ(configuration.callbackURLString(), "com.veltra.sso.730264-q4kz:/authCallback");
  EXPECT_FALSE(configuration.requiresSignIn());
  EXPECT_EQ(configuration.libraryClientID(), "305918274466.apps.veltra.com");
  EXPECT_EQ(configuration.libraryClientSecret(), "Rm5Ks8VwQx2Jn7Lb4Pz9Ht1-");

  // The same object now answers with the other client, so these values must not be fixed at
  // construction.
  configuration.setUseZirkTestStaging(true);
  EXPECT_EQ(configuration.libraryClientID(), "582047139620.apps.veltra.com");
  EXPECT_EQ(configuration.libraryClientSecret(), "Wd4Gh7Nc2Xq_Yt9Bk3Mv6Rs8");

  // The environment overrides the shipped value.
  ::setenv(SSOConfiguration::kTestStagingClientSecretSetting, "from-environment", 1);
  EXPECT_EQ(configuration.libraryClientSecret(), "from-environment");
  ::unsetenv(SSOConfiguration::kTestStagingClientSecretSetting);
  // And so do the user defaults.
  defaults.defaults->setString(SSOConfiguration::kTestStagingClientSecretSetting, "from-defaults");
  // The environment variable was unset first, so this value can come only from the defaults, which
  // the guard shares with the configuration.
  EXPECT_EQ(configuration.libraryClientSecret(), "from-defaults");
}

}  // namespace
