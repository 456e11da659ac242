/*
 * Checks that a sign-in shows its page once both beginSignIn and startSigningIn have been called,
 * in whichever order, and not after just one of them. The show handler records each request it
 * gets, and the recorded request is then checked for its address and headers.
 */
#include "Shared/SSOAuth/SSOVXTOAuth2SignIn.h"

#include <gtest/gtest.h>

#include "Shared/SSOAuth/SSOService.h"
#include "Shared/SSOAuth/tests/SSOTestEnvironment.h"

namespace {

using platform::UrlRequest;

TEST(SSOVXTOAuth2SignInTest, StartsOnTheSecondOfTheTwoCallsWithTheDeviceHeaders) {
  SSOTestEnvironment environment;
  // The first pass calls beginSignIn and then startSigningIn; the second swaps them.
  for (const bool adviceFirst : {true, false}) {
    // Declared before the sign-in, whose handler refers to it, so it is destroyed later.
    std::vector<std::optional<UrlRequest>> shown;
    auto signIn = SSOVXTOAuth2SignIn::create(
        VXTOAuth2SignInInternal::standardVeltraAuthenticationForScope("s", "client", "secret"),
        platform::Url::parse("https://accounts.example/embedded?a=1"),
        [&shown](VXTOAuth2SignIn&, const std::optional<UrlRequest>& request) {
          shown.push_back(request);
        },
        nullptr);
    signIn->setNetworkLossTimeoutInterval(0);
    if (adviceFirst)
      signIn->beginSignIn();
    else
      EXPECT_TRUE(signIn->startSigningIn());
    EXPECT_TRUE(shown.empty());
    // One call alone must leave the sign-in still ready to begin.
    EXPECT_TRUE(signIn->shouldBeginSignIn());
    if (adviceFirst)
      EXPECT_TRUE(signIn->startSigningIn());
    else
      signIn->beginSignIn();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->url().absoluteString(), "https://accounts.example/embedded?a=1")
        << "the advice's address carries the fields";
    EXPECT_EQ(shown[0]->valueForHeader("X-IOS-Device-ID"), SSOService::deviceIdentifier());
    EXPECT_EQ(shown[0]->valueForHeader("X-Browser-View"), "embedded");
  }
}

}  // namespace
