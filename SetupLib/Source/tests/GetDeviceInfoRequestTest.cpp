/*
 * Checks how a device info request builds its path, what it sends, and how it turns a reply into
 * an outcome and into device fields. The first test needs no server; the others run requests
 * against the fixture's HTTP server, most of them through fetch(), which installs a reply,
 * executes a request and answers the recorder's first event as text such as "complete" or "fail
 * 4". The device is shared by all fetches within a test, so a second reply works on what the first
 * one left there.
 */
#include "SetupLib/Source/GetDeviceInfoRequest.h"

#include <gtest/gtest.h>

#include "SetupLib/Source/NetworkRequestError.h"
#include "SetupLib/Source/tests/SetupRequestFixture.h"
#include "platform/core/Clock.h"

namespace {

using Reply = kbtest::TestHttpServer::Reply;

// The options are bits: 2 asks for detail and 4 for sign, so 6 gives both in that order. The nonce
// goes along only with sign, which is why {2, "N"} has none in its path, and 0 leaves out the
// query altogether.
TEST(GetDeviceInfoRequestTest, OptionsAndNonceMakeThePath) {
  const auto device = std::make_shared<SetupPlixDevice>("10.0.0.7");
  const struct {
    long options;
    std::optional<std::string> nonce;
    const char* path;
  } cases[] = {
      {2, std::nullopt, "sorvik_info?options=detail"},
      {6, std::nullopt, "sorvik_info?options=detail,sign"},
      {6, "N1", "sorvik_info?options=detail,sign&nonce=N1"},
      {4, "N", "sorvik_info?options=sign&nonce=N"},
      {2, "N", "sorvik_info?options=detail"},
      {0, "N", "sorvik_info"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetDeviceInfoRequest("ua", device, c.options, c.nonce).path(), c.path);
  EXPECT_EQ(GetDeviceInfoRequest("ua", device).options(), 2);
  EXPECT_EQ(SetupRequest::setupURLForDevice(*device)->absoluteString(),
            "http://10.0.0.7:8008/setup");
}

class GetDeviceInfoRequestServerTest : public FakeSetupDeviceTest {
 protected:
  // Sends the request against a reply and answers the recorder's outcome.
  std::string fetch(Reply reply, long options = GetDeviceInfoRequest::kOptionDetail,
                    std::optional<std::string> nonce = {}) {
    // The route is set anew on each call, so one test can fetch several different replies in turn.
    server.route("GET", "/setup/sorvik_info", reply);
    const auto request =
        std::make_shared<GetDeviceInfoRequest>("Kestrelbox/1.0", device, options, nonce);
    request->setDelegate(recorder);
    // The recorder is shared between fetches; without the clear, front() below would answer the
    // outcome of the previous one.
    recorder->events.clear();
    request->execute();
    EXPECT_TRUE(runUntilEvents());
    // An empty string stands for no event at all, so a request that never ends also fails the
    // caller's comparison instead of reading front() of an empty vector.
    return recorder->events.empty() ? "" : recorder->events.front();
  }
  static Reply json(std::string body) {
    return Reply::text(200, std::move(body), "application/json");
  }
};

TEST_F(GetDeviceInfoRequestServerTest, SendsAGetWithTheOptionsHeadersAndTimeout) {
  EXPECT_EQ(fetch(json("{}"), 6, "abc123"), "complete");
  const auto sent = server.requests().at(0);
  EXPECT_EQ(sent.method, "GET");
  EXPECT_EQ(sent.target, "/setup/sorvik_info?options=detail,sign&nonce=abc123");
  EXPECT_EQ(sent.header("Origin"), "https://www.veltra.com");
  EXPECT_EQ(sent.header("User-Agent"), "Kestrelbox/1.0");
  EXPECT_EQ(sent.body, "");
}

TEST_F(GetDeviceInfoRequestServerTest, TimesOutAfterTenSeconds) {
  platform::ScopedManualClock clock;
  Reply silent;
  silent.silent = true;
  server.route("GET", "/setup/sorvik_info", silent);
  const auto request = std::make_shared<GetDeviceInfoRequest>("ua", device);
  request->setDelegate(recorder);
  request->execute();
  // Waiting until the server has the request shows that the later failure comes from a missing
  // answer and not from a missing connection.
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return server.requestCount() == 1; }, 5));
  // 9.9 s is just inside the limit and 9.9 + 0.2 = 10.1 s just past it, so the two checks bracket
  // the timeout. It is reported as fail 3, apart from the fail 2 and fail 4 of bad replies.
  platform::RunLoop::main().runFor(9.9);
  EXPECT_TRUE(recorder->events.empty());
  platform::RunLoop::main().runFor(0.2);
  EXPECT_EQ(recorder->events, std::vector<std::string>{"fail 3"});
}

// The 500 row has a wrong type and a wrong body too, yet gives fail 2, so the status is judged
// first. A wrong type and unreadable JSON both give fail 4, and so does a well-formed array,
// because the top level has to be an object. The 16385 spaces would be fail 4 if they were parsed;
// fail 2 shows that the size is judged before the content.
TEST_F(GetDeviceInfoRequestServerTest, RepliesAreCheckedForStatusThenTypeThenJSON) {
  const struct {
    Reply reply;
    const char* outcome;
  } cases[] = {
      {Reply::text(404, "{}", "application/json"), "fail 2"},
      {Reply::text(500, "not json", "text/plain"), "fail 2"},
      {Reply::text(200, "{}", "text/plain"), "fail 4"},
      {Reply::text(200, "{}"), "fail 4"},
      {json("{\"name\": "), "fail 4"},
      {json("\xff\xfe{}"), "fail 4"},
      {json("[1, 2]"), "fail 4"},
      {json("{}"), "complete"},
      {Reply::text(200, "{}", "application/json; charset=utf-8"), "complete"},
      {json(std::string(16385, ' ')), "fail 2"},  // over the cap, even as white space
  };
  for (const auto& c : cases) EXPECT_EQ(fetch(c.reply), c.outcome) << c.reply.body.substr(0, 20);
}

TEST_F(GetDeviceInfoRequestServerTest, AFullReplyFillsTheRequestsDevice) {
  const std::string reply = R"json({
    "version": 5, "ssdp_udn": "0f1e2d3c", "name": "Den", "build_version": "12840",
    "mac_address": "AA:BB:CC:DD:EE:FF", "public_key": "MIIB", "setup_state": 60,
    "locale": "en_GB", "timezone": "Europe/London", "time_format": 2,
    "detail": {"manufacturer": "Veltra", "model_name": "Kestrelbox",
               "locale": {"display_string": "English (UK)"},
               "timezone": {
  "display_string" : "London", "offset" : 60
}
}
, "sign" : {
  "certificate" : "PEM", "nonce" : "n", "signed_data" : "AQID", "intermediate_certs" : ["ICA"]
}
})json";
  EXPECT_EQ(fetch(json(reply)), "complete");
  EXPECT_TRUE(device->isInfoComplete());
  EXPECT_TRUE(device->hasKnownSetupProtocol());
  EXPECT_EQ(device->friendlyName(), "Den");
  EXPECT_EQ(device->setupState(), 60);
  EXPECT_EQ(device->manufacturer(), "Veltra");
  // The locale joins the top-level code with the display string nested under detail. The time zone
  // does the same and takes its offset of 60 from detail too.
  EXPECT_EQ(device->locale(), PlixLocale("en_GB", "English (UK)"));
  EXPECT_EQ(device->timeZone(), PlixTimeZone("Europe/London", "London", 60));
  EXPECT_EQ(device->timeFormat(), 2);
  // The signed data is base64: "AQID" decodes to the bytes 1, 2, 3.
  EXPECT_EQ(device->certificate()->signedData(), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(device->intermediateCertificates().size(), 1u);

  // "{}" resets what is always written and keeps the rest.
  EXPECT_EQ(fetch(json("{}")), "complete");
  // The manufacturer and the certificate come from the detail and sign objects, so a reply without
  // those objects leaves them alone, while the plain top-level fields checked here fall back to
  // their defaults.
  EXPECT_EQ(device->friendlyName(), std::nullopt);
  EXPECT_EQ(device->setupState(), 0);
  EXPECT_EQ(device->timeFormat(), -1);
  EXPECT_EQ(device->locale(), std::nullopt);
  EXPECT_EQ(device->manufacturer(), "Veltra");
  EXPECT_TRUE(device->certificate());
}

// A member of the wrong JSON type does not fail the request but gives the same default as a
// missing one. Nothing is converted: the string "60" leaves the setup state at 0, and a null time
// format gives -1.
TEST_F(GetDeviceInfoRequestServerTest, WrongTypesGiveDefaultsAndAHostileAddressIsIgnored) {
  const std::string address = *device->ipAddress();
  const std::string reply = R"json({"name": 7, "setup_state": "60", "connected": "yes",
    "uptime": [1], "version": {}, "detail": "x", "sign": 3, "locale": 5, "time_format": null,
    "ip_address": "evil.example:80/x?"})json";
  EXPECT_EQ(fetch(json(reply)), "complete");
  EXPECT_EQ(device->friendlyName(), std::nullopt);
  EXPECT_EQ(device->setupState(), 0);
  EXPECT_FALSE(device->connected());
  EXPECT_EQ(device->uptime(), 0.0);
  EXPECT_EQ(device->timeFormat(), -1);
  EXPECT_EQ(device->ipAddress(), address);
  // The next request still goes to the same device.
  EXPECT_EQ(fetch(json("{}")), "complete");
  EXPECT_EQ(server.requestCount(), 2u);
}

}  // namespace
