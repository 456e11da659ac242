/*
 * Checks two value types without any network: the request error, with its code range, texts and
 * user info, and the typed byte container used for bodies and replies.
 */
#include <gtest/gtest.h>

#include <regex>

#include "SetupLib/Source/MimeData.h"
#include "SetupLib/Source/NetworkRequestError.h"

namespace {

TEST(NetworkRequestErrorTest, CodesHaveTheirTextsAndKeepTheGivenUserInfo) {
  EXPECT_EQ(NetworkRequestError::localizedDescriptionForCode(1), "request cancelled");
  EXPECT_EQ(NetworkRequestError::localizedDescriptionForCode(4), "invalid response received");
  EXPECT_EQ(NetworkRequestError::localizedDescriptionForCode(8), "operation not supported");
  // Built from a plain domain and number, so the later comparison shows that the cause is kept by
  // value.
  const platform::Error cause("URLErrorDomain", -1001);
  const NetworkRequestError error(NetworkRequestError::kNetworkIOTimeout,
                                  {{platform::Error::kUnderlyingErrorKey, cause}});
  EXPECT_EQ(error.domain(), "com.veltra.plixsetup.NetworkRequestError");
  EXPECT_EQ(error.code(), 3);
  EXPECT_EQ(error.underlyingError(), cause);
  EXPECT_TRUE(NetworkRequestError(2).userInfo().empty());
}

TEST(NetworkRequestErrorDeathTest, CodesOutsideOneToEightAreProgrammingErrors) {
  // Both neighbours of the valid range 1 to 8 abort, instead of giving an error without a text.
  EXPECT_DEATH(NetworkRequestError(0), "invalid error code");
  EXPECT_DEATH(NetworkRequestError(9), "invalid error code");
}

TEST(MimeDataTest, CarriesBytesAndType) {
  const auto json = MimeData::mimeDataWithJSONObject(platform::Json{{"name", "Den"}, {"n", 1}});
  EXPECT_EQ(json.type(), "application/json");
  EXPECT_EQ(json.textData(), R"({"name":"Den","n":1})");

  // The accented letter takes two bytes in UTF-8, so two characters become three bytes.
  auto text = MimeData::withTextData("h\xc3\xa9", "text/plain");
  EXPECT_EQ(text.data(), (std::vector<std::uint8_t>{'h', 0xc3, 0xa9}));
  // Replaces the bytes only; the description at the end still shows text/plain.
  text.setTextData("x");
  EXPECT_EQ(text.textData(), "x");

  const MimeData empty;
  EXPECT_FALSE(empty.data() || empty.type());
  EXPECT_TRUE(
      std::regex_match(text.description(), std::regex("<0x[0-9a-f]+:MimeData> type: text/plain")));
}

}  // namespace
