/*
 * Pins the text of each listed setup error code, what an error carries with and without a cause
 * and an operation, and that a code outside the table ends the process instead of giving an error.
 */
#include "SetupLib/Source/PlixSetupError.h"

#include <gtest/gtest.h>

#include "SetupLib/Source/tests/TestOperations.h"

namespace {

TEST(PlixSetupErrorTest, CodesHaveTheirFixedTexts) {
  const std::pair<long, const char*> cases[] = {
      {0, "device communication network error"},
      {3, "connect_wifi timed out"},
      {8, "didn't reconnect to a readable SSID"},
      {11, "couldn't check for plix offers"},
      {12, "http response too large"},
      {13, "unknown setup protocol"},
  };
  for (const auto& [code, text] : cases)
    EXPECT_EQ(PlixSetupError::localizedDescriptionForCode(code), text) << code;
}

TEST(PlixSetupErrorTest, CarriesDomainCodeCauseAndOperationOnlyWhenGiven) {
  const auto bare = PlixSetupError::errorWithCode(PlixSetupError::kHTTPResponseTooLarge);
  EXPECT_EQ(bare.domain(), "com.veltra.PlixFramework.SetupLib.PlixSetupError");
  EXPECT_EQ(bare.code(), 12);
  EXPECT_TRUE(bare.userInfo().empty());

  auto operation = std::make_shared<ManualOperation>();
  const platform::Error cause("com.veltra.plixsetup.NetworkRequestError", 3);
  const PlixSetupError full(0, cause, operation);
  EXPECT_EQ(full.underlyingError(), cause);
  // Shared pointers compare by address, so the very operation passed in must come back, not one
  // like it.
  EXPECT_EQ(AsyncOperationError::failedOperation(full), operation);
}

TEST(PlixSetupErrorDeathTest, CodesOutsideTheTableAreProgrammingErrors) {
  // The statement runs in a child process whose stderr must match; 14 and -1 lie just outside the
  // tested codes 0 to 13.
  EXPECT_DEATH(PlixSetupError(14), "invalid error code 14");
  EXPECT_DEATH(PlixSetupError(-1), "invalid error code -1");
}

}  // namespace
