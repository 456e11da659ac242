#include <gtest/gtest.h>

#include "ThirdParty/HTTPServer/Core/HTTPAuthenticationRequest.h"
#include "ThirdParty/HTTPServer/Core/HTTPChunkedBodyReader.h"
#include "ThirdParty/HTTPServer/Core/HTTPConnection.h"
#include "ThirdParty/HTTPServer/Core/HTTPMessage.h"
#include "ThirdParty/HTTPServer/Core/HTTPRangeRequest.h"
#include "ThirdParty/HTTPServer/Core/QLData.h"
#include "ThirdParty/HTTPServer/Core/QLNumber.h"
#include "ThirdParty/HTTPServer/Core/QLRange.h"
#include "ThirdParty/HTTPServer/Core/WebSocket.h"
#include "ThirdParty/HTTPServer/Core/WebSocketFrameReader.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}
std::string text(const Bytes& data) {
  return std::string(data.begin(), data.end());
}

TEST(QLDataTest, HexAndBase64) {
  EXPECT_EQ("00ab", QLData::hexStringValue(Bytes{0x00, 0xAB}));
  EXPECT_EQ("YWI=", QLData::base64Encoded(bytes("ab")));
  EXPECT_EQ("abc", text(QLData::base64Decoded("YW\r\nJj")));
  EXPECT_EQ("a", text(QLData::base64Decoded("YQ==")));
  EXPECT_EQ("ab", text(QLData::base64Decoded("YWI=")));
  EXPECT_EQ("", text(QLData::base64Decoded("=YWJj")));
  EXPECT_EQ("abc", text(QLData::base64Decoded("YWJjYW")));  // an incomplete group is dropped
  EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72",
            QLData::hexStringValue(QLData::md5Digest(bytes("abc"))));
  EXPECT_EQ(20u, QLData::sha1Digest(bytes("abc")).size());
}

TEST(QLNumberTest, LibraryConversionsAndStrictDigits) {
  uint64_t value = 99;
  EXPECT_FALSE(QLNumber::parseString("", &value));
  EXPECT_FALSE(QLNumber::parseString("x1", &value));
  EXPECT_TRUE(QLNumber::parseString("12abc", &value));
  EXPECT_EQ(12u, value);
  EXPECT_FALSE(QLNumber::parseString("18446744073709551616", &value));
  EXPECT_FALSE(QLNumber::parseString(std::nullopt, &value));
  EXPECT_EQ(0u, value);
  int32_t small = 0;
  EXPECT_FALSE(QLNumber::parseString("2147483648", &small));
  EXPECT_TRUE(QLNumber::parseString(" -7", &small));
  EXPECT_EQ(-7, small);

  EXPECT_EQ(12u, QLNumber::decimalDigits("12"));
  for (const char* bad : {"", "+5", "-5", " 5", "5 ", "0x5", "5,5", "18446744073709551616"})
    EXPECT_FALSE(QLNumber::decimalDigits(bad)) << bad;
  EXPECT_EQ(0xABCu, QLNumber::hexDigits("aBc"));
  EXPECT_FALSE(QLNumber::hexDigits("10000000000000000"));
}

TEST(QLRangeTest, OrderAndIntersection) {
  EXPECT_EQ(-1, (QLRange{5, 1}).ddrangeCompare({5, 2}));
  EXPECT_EQ(-1, (QLRange{4, 9}).ddrangeCompare({5, 1}));
  EXPECT_EQ(1, (QLRange{5, 2}).ddrangeCompare({4, 9}));
  EXPECT_EQ(0, (QLRange{5, 2}).ddrangeCompare({5, 2}));
  EXPECT_EQ((QLRange{3, 2}), QLIntersectionRange({0, 5}, {3, 4}));
  EXPECT_EQ((QLRange{5, 0}), QLIntersectionRange({0, 5}, {5, 4}));  // touching
  EXPECT_EQ((QLRange{0, 0}), QLIntersectionRange({0, 2}, {5, 4}));
}

TEST(HTTPRangeRequestTest, ParsesWhatCanBeHonouredAndRefusesTheRest) {
  struct Case {
    const char* field;
    std::optional<std::vector<QLRange>> ranges;
  };
  using R = std::vector<QLRange>;
  const Case cases[] = {
      {"bytes=0-0", R{{0, 1}}},
      {"bytes=-3", R{{7, 3}}},
      {"bytes=8-", R{{8, 2}}},
      {"bytes=4", R{{4, 1}}},
      {" Bytes = 6-7, 0-1", R{{0, 2}, {6, 2}}},
      {"bytes=0-4,5-6", R{{0, 5}, {5, 2}}},
      {"bytes=0-4,3-6", std::nullopt},  // overlap
      {"bytes=5-20", std::nullopt},
      {"bytes=-0", std::nullopt},
      {"bytes=-11", std::nullopt},
      {"bytes=-10", R{{0, 10}}},
      {"bytes=4-3", std::nullopt},
      {"bytes=-", std::nullopt},
      {"bytes=+1-2", std::nullopt},
      {"bytes=1x-2", std::nullopt},
      {"bytes=1-2,", std::nullopt},
      {"items=0-1", std::nullopt},
      {"bytes", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(c.ranges, HTTPRangeRequest::parse(c.field, 10)) << c.field;

  std::string many = "bytes=0-0";
  for (int i = 1; i < 50; ++i) many += "," + std::to_string(i) + "-" + std::to_string(i);
  EXPECT_EQ(50u, HTTPRangeRequest::parse(many, 100)->size());
  EXPECT_FALSE(HTTPRangeRequest::parse(many + ",60-60", 100));
}

TEST(HTTPMessageTest, ParsesRequestHeadsStrictly) {
  const auto parsed = HTTPMessage::parseRequestHead(
      bytes("GET /a?b=1 HTTP/1.1\r\nHost: x\r\nX-Multi: 1\r\nx-multi:  2 \r\n\r\n"));
  ASSERT_TRUE(parsed);
  EXPECT_EQ("GET", parsed->method());
  EXPECT_EQ("/a?b=1", parsed->url());
  EXPECT_EQ("HTTP/1.1", parsed->version());
  EXPECT_EQ("1, 2", parsed->headerField("X-MULTI"));
  EXPECT_FALSE(parsed->headerField("Missing"));
  // An empty occurrence of a repeated field leaves no stray separator behind.
  for (const char* head :
       {"GET / HTTP/1.1\r\nA: 1\r\na:\r\n\r\n", "GET / HTTP/1.1\r\nA:\r\na: 1\r\n\r\n"})
    EXPECT_EQ("1", HTTPMessage::parseRequestHead(bytes(head))->headerField("A")) << head;

  const char* malformed[] = {
      "GET /\r\n\r\n",
      "GET  / HTTP/1.1\r\n\r\n",
      "GET / HTTP/1.1 x\r\n\r\n",
      "GET / HTTP/1\r\n\r\n",
      "G@T / HTTP/1.1\r\n\r\n",
      "GET /a\x01 HTTP/1.1\r\n\r\n",
      "GET / HTTP/1.1\r\nBad Name: x\r\n\r\n",
      "GET / HTTP/1.1\r\nName : x\r\n\r\n",
      "GET / HTTP/1.1\r\nNoColon\r\n\r\n",
      "GET / HTTP/1.1\r\nA: 1\r\n folded\r\n\r\n",
      "GET / HTTP/1.1\r\nA: x\ry\r\n\r\n",
      "GET / HTTP/1.1\nA: 1\r\n\r\n",
      "GET / HTTP/1.1\r\nA: \x7f\r\n\r\n",
  };
  for (const char* head : malformed)
    EXPECT_FALSE(HTTPMessage::parseRequestHead(bytes(head))) << head;

  // Limits as a connection applies them.
  std::string hundred = "GET / HTTP/1.1\r\n";
  for (int i = 1; i < 100; ++i) hundred += "H" + std::to_string(i) + ": v\r\n";
  EXPECT_TRUE(HTTPMessage::parseRequestHead(bytes(hundred + "\r\n")));
  EXPECT_FALSE(HTTPMessage::parseRequestHead(bytes(hundred + "H100: v\r\n\r\n")));
  const std::string longLine = "GET / HTTP/1.1\r\nA: " + std::string(8200, 'a') + "\r\n\r\n";
  EXPECT_FALSE(HTTPMessage::parseRequestHead(bytes(longLine)));
}

TEST(HTTPMessageTest, PiecesOfLinesAndBodyAfterTheHead) {
  auto message = HTTPMessage::emptyRequest();
  EXPECT_TRUE(message.appendData(bytes("\r\nPOST / HT")));
  EXPECT_TRUE(message.appendData(bytes("TP/1.0\r\nA: 1\r")));
  EXPECT_FALSE(message.isHeaderComplete());
  EXPECT_TRUE(message.appendData(bytes("\n\r\nbody")));
  EXPECT_TRUE(message.isHeaderComplete());
  EXPECT_EQ("body", text(message.body()));
}

TEST(HTTPMessageTest, ResponsesRefuseHeaderInjection) {
  auto response = HTTPMessage::response(302, std::nullopt, HTTPMessage::kVersion11);
  EXPECT_TRUE(response.setHeaderField("Location", "/new"));
  EXPECT_FALSE(response.setHeaderField("Location", "/x\r\nSet-Cookie: a=b"));
  EXPECT_FALSE(response.setHeaderField("X-Bad\r\nName", "v"));
  EXPECT_FALSE(response.setHeaderField("X", std::string("a\0b", 3)));
  EXPECT_EQ("HTTP/1.1 302 Found\r\nLocation: /new\r\n\r\n", text(response.messageData()));
}

TEST(HTTPChunkedBodyReaderTest, DecodesAndRefusesBadFraming) {
  EXPECT_EQ("hello world", text(*HTTPChunkedBodyReader::decode(bytes(
                               "5\r\nhello\r\n6;name=value\r\n world\r\n0\r\nX-T: 1\r\n\r\n"))));
  EXPECT_EQ("", text(*HTTPChunkedBodyReader::decode(bytes("0\r\n\r\n"))));
  const char* bad[] = {
      "zz\r\nhello\r\n0\r\n\r\n",   // not hex
      "+5\r\nhello\r\n0\r\n\r\n",   // sign
      " 5\r\nhello\r\n0\r\n\r\n",   // leading space
      "5 x\r\nhello\r\n0\r\n\r\n",  // junk after the size
      "5\r\nhelloXX0\r\n\r\n",      // data not followed by CR LF
      "10000000000000000\r\n",      // does not fit
      "5\r\nhel",                   // unfinished
  };
  for (const char* body : bad) EXPECT_FALSE(HTTPChunkedBodyReader::decode(bytes(body))) << body;
  std::string trailers = "0\r\n";
  for (int i = 0; i < 101; ++i) trailers += "T: v\r\n";
  EXPECT_FALSE(HTTPChunkedBodyReader::decode(bytes(trailers + "\r\n")));
  EXPECT_TRUE(HTTPChunkedBodyReader::decode(bytes("0\r\nT: v\r\n\r\n"), 98));
  EXPECT_FALSE(HTTPChunkedBodyReader::decode(bytes("0\r\nT: v\r\n\r\n"), 99));
}

TEST(HTTPAuthenticationRequestTest, ParsesParametersAsAList) {
  const HTTPAuthenticationRequest digest(
      "Digest username=\"alice\", realm=\"r, with comma\", nonce=\"N1\", uri=\"/a\", "
      "qop=auth, nc=00000001, cnonce=\"c\\\"q\", response=\"abc\"");
  ASSERT_TRUE(digest.isDigest());
  EXPECT_EQ("alice", digest.username());
  EXPECT_EQ("r, with comma", digest.realm());
  EXPECT_EQ("N1", digest.nonce());
  EXPECT_EQ("auth", digest.qop());
  EXPECT_EQ("00000001", digest.nc());
  EXPECT_EQ("c\"q", digest.cnonce());

  // A nonce is never read out of the cnonce parameter.
  const HTTPAuthenticationRequest onlyCnonce("Digest username=\"alice\", cnonce=\"N1\"");
  EXPECT_TRUE(onlyCnonce.isDigest());
  EXPECT_FALSE(onlyCnonce.nonce());
  const HTTPAuthenticationRequest inValue("Digest username=\"nonce=\\\"N1\\\"\"");
  EXPECT_FALSE(inValue.nonce());

  for (const char* bad : {"Digest nonce=\"a\", nonce=\"b\"", "Digest nonce=\"open", "Digest =x",
                          "Digest nonce", "Digest a=b c=d"})
    EXPECT_FALSE(HTTPAuthenticationRequest(bad).isDigest()) << bad;

  const HTTPAuthenticationRequest basic("basic  YWxpY2U6cGFzcw== ");
  EXPECT_TRUE(basic.isBasic());
  EXPECT_EQ("YWxpY2U6cGFzcw==", basic.base64Credentials());
  EXPECT_FALSE(HTTPAuthenticationRequest("Basic").isBasic());
  EXPECT_FALSE(HTTPAuthenticationRequest(std::nullopt).isDigest());
}

TEST(HTTPConnectionHelpersTest, QueryParamsDatesAndChunkLines) {
  const auto params = HTTPConnection::parseParams("a=1&&b&=2&c=%41&d=%zz&%zz=1&a+b=x+y");
  EXPECT_EQ(4u, params.size());
  EXPECT_EQ("1", params.at("a"));
  EXPECT_EQ("A", params.at("c"));
  EXPECT_EQ(std::nullopt, params.at("d"));
  EXPECT_EQ("x+y", params.at("a+b"));
  EXPECT_EQ("Fri, 01 Jan 2027 00:00:00 GMT", HTTPConnection::dateAsString(1798761600.0));
  EXPECT_EQ("3\r\n", text(HTTPConnection::chunkedTransferSizeLineForLength(3)));
  EXPECT_EQ("1ff\r\n", text(HTTPConnection::chunkedTransferSizeLineForLength(511)));
  EXPECT_EQ("\r\n0\r\n\r\n", text(HTTPConnection::chunkedTransferFooter()));
}

TEST(HTTPConnectionHelpersTest, QueryBytesThatAreNotUtf8AreNoText) {
  const auto params = HTTPConnection::parseParams("v=%FF&%FE=skipped&w=%C3%A9&x=%C3&y=ok");
  const HTTPConnection::Params expected = {
      {"v", std::nullopt}, {"w", "\xC3\xA9"}, {"x", std::nullopt}, {"y", "ok"}};
  EXPECT_EQ(expected, params);
}

TEST(WebSocketHandshakeTest, KeysAndTheDraftExample) {
  EXPECT_EQ((std::array<uint8_t, 4>{0x00, 0x00, 0x09, 0xA5}), WebSocket::processKey("1 2 3 4 5 "));
  EXPECT_EQ((std::array<uint8_t, 4>{0, 0, 0, 0}), WebSocket::processKey("12345"));
  // A run of digits too long for 64 bits must not be undefined behaviour.
  WebSocket::processKey(std::string(100, '9') + " ");
  const auto answer =
      WebSocket::handshakeAnswer("4 @1  46546xW%0l 1 5", "12998 5 Y3 1  .P00", bytes("^n:ds[4U"));
  EXPECT_EQ("8jKS'y:G*Co,Wxa-", text(answer));

  auto upgrade = HTTPMessage::request("GET", "/", HTTPMessage::kVersion11);
  upgrade.setHeaderField("Upgrade", "websocket");
  upgrade.setHeaderField("Connection", "upgrade");
  EXPECT_TRUE(WebSocket::isWebSocketRequest(upgrade));
  EXPECT_FALSE(WebSocket::isVersion76Request(upgrade));
  upgrade.setHeaderField("Connection", "keep-alive");
  EXPECT_FALSE(WebSocket::isWebSocketRequest(upgrade));
}

TEST(WebSocketFrameReaderTest, FramesMessagesAndLimits) {
  // Frames: "hi", two bytes that are not UTF-8, then an unfinished "ab".
  const std::string mixed = std::string("\x00hi\xff", 4) + std::string("\x00\xc3\x28\xff", 4) +
                            std::string("\x00", 1) + "ab";
  auto frames = WebSocketFrameReader::readFrames(bytes(mixed));
  ASSERT_EQ(2u, frames.messages.size());
  EXPECT_EQ("hi", frames.messages[0]);
  EXPECT_EQ(std::nullopt, frames.messages[1]);  // not UTF-8
  EXPECT_FALSE(frames.closed);

  frames =
      WebSocketFrameReader::readFrames(bytes(std::string("\x00"
                                                         "a\xff\xff\x00",
                                                         5)));
  EXPECT_EQ(1u, frames.messages.size());
  EXPECT_TRUE(frames.closed);

  Bytes huge(WebSocketFrameReader::kMaxMessageLength + 2, 'a');
  huge[0] = 0x00;
  EXPECT_TRUE(WebSocketFrameReader::readFrames(huge).closed);
  huge.back() = 0xFF;  // exactly the longest message and its end
  EXPECT_EQ(1u, WebSocketFrameReader::readFrames(huge).messages.size());
}

}  // namespace
