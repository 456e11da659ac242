#include "Shared/SSOAuth/SSOResources.h"

#include <gtest/gtest.h>

#include "Shared/SSOAuth/tests/SSOTestEnvironment.h"

namespace {

int placeholders(const std::string& text) {
  int count = 0;
  for (auto at = text.find("%@"); at != std::string::npos; at = text.find("%@", at + 2)) ++count;
  return count;
}

// A text with more placeholders than its caller fills shows "(null)" to the user.
TEST(SSOResourcesTest, FormatTextsHoldAsManyPlaceholdersAsTheirCallersFill) {
  SSOTestEnvironment environment;
  const struct {
    SSOStringID id;
    int arguments;
  } callers[] = {
      {kSSOAuthErrorMismatchedEmail, 2},                // signed-in and expected e-mail
      {kSSOAuthGuestModeSubtitleFormat, 1},             // the app's name
      {kSSOAuthRemoveAccountConfirmationMessageV3, 1},  // the app's name
      {kSSOAuthButtonContinueSignInFullName, 1},        // the account's name
  };
  for (const auto& caller : callers) {
    const auto text = SSOResources::resources().stringForID(caller.id);
    EXPECT_EQ(placeholders(text), caller.arguments)
        << SSOResources::keyForID(caller.id) << ": " << text;
  }
}

}  // namespace
