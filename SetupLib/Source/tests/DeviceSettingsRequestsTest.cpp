/*
 * Sends each kind of settings request to a local HTTP server and checks three things: the exact
 * body sent, the outcome reported to the delegate, and what the request or the device holds
 * afterwards. A test sets up a route, passes the request to run(), and reads outcome(), which is
 * "complete" or "fail" with an error code. The replies include wrong statuses, wrong content
 * types, malformed JSON and bodies that are too large, since the requests differ in how strictly
 * they judge them.
 */
#include <gtest/gtest.h>

#include <regex>

#include "SetupLib/Source/GetAppDeviceIDRequest.h"
#include "SetupLib/Source/GetLogReportRequest.h"
#include "SetupLib/Source/GetSupportedLocalesRequest.h"
#include "SetupLib/Source/GetSupportedTimeZonesRequest.h"
#include "SetupLib/Source/PlixSetupError.h"
#include "SetupLib/Source/RebootRequest.h"
#include "SetupLib/Source/SendLogReportRequest.h"
#include "SetupLib/Source/SetDeviceInfoRequest.h"
#include "SetupLib/Source/tests/SetupRequestFixture.h"

namespace {

using kbtest::TestHttpServer;
using Reply = TestHttpServer::Reply;

// Wraps the fake device so that each request follows one path: clear the recorder, execute, wait
// for an event. Requests may be run again, and the recorder is shared by all requests of a test.
class DeviceSettingsRequestsTest : public FakeSetupDeviceTest {
 protected:
  void run(const std::shared_ptr<NetworkRequest>& request) {
    // Events left over from an earlier request would end the wait at once and make outcome()
    // report the old result.
    recorder->events.clear();
    request->setDelegate(recorder);
    request->execute();
    ASSERT_TRUE(runUntilEvents());
  }
  std::string outcome() const { return recorder->events.empty() ? "" : recorder->events[0]; }
  void routePost(const std::string& path, const std::string& body, int status = 200,
                 const std::string& type = "application/json") {
    server.route("POST", path, Reply::text(status, body, type));
  }
};

TEST_F(DeviceSettingsRequestsTest, SetDeviceInfoSendsOnlyTheNameAndChangesOnlyTheName) {
  // These two settings are given values first, so the checks below can tell "left alone" from
  // "reset". The request must neither send them nor overwrite them.
  device->setLocale(PlixLocale("de_DE", "Deutsch"));
  device->setTimeFormat(1);
  routePost("/setup/set_sorvik_info", "");
  SetDeviceInfoRequest::FieldsToUpdate fields;
  fields.friendlyName = "Den";
  run(std::make_shared<SetDeviceInfoRequest>("ua", device, fields));
  EXPECT_EQ(outcome(), "complete");
  EXPECT_EQ(server.requests().back().body, R"({"name":"Den"})");
  EXPECT_EQ(device->friendlyName(), "Den");
  EXPECT_EQ(device->locale(), PlixLocale("de_DE", "Deutsch"));
  EXPECT_EQ(device->timeFormat(), 1);
  EXPECT_EQ(device->timeZone(), std::nullopt);
}

TEST_F(DeviceSettingsRequestsTest, SetDeviceInfoSendsEveryFieldInTheDevicesOrder) {
  routePost("/setup/set_sorvik_info", "");
  // The fields are filled in exactly the reverse of the order expected in the body, which shows
  // that the order comes from the request and not from the caller.
  SetDeviceInfoRequest::FieldsToUpdate fields;
  fields.optIn = PlixOptIn(true, false, true);
  fields.location = PlixLocation(PlixCoordinates(1.5, -2.25), "US");
  fields.locale = PlixLocale("en_US", "English");
  fields.timeFormat = 2;
  fields.timeZone = PlixTimeZone("America/Denver", "Mountain", -420);
  fields.friendlyName = "Den";
  run(std::make_shared<SetDeviceInfoRequest>("ua", device, fields));
  EXPECT_EQ(outcome(), "complete");
  EXPECT_EQ(server.requests().back().body,
            R"({"name":"Den","timezone":"America/Denver","time_format":2,"locale":"en_US",)"
            R"("location":{"latitude":1.5,"longitude":-2.25,"country_code":"US"},)"
            R"("opt_in":{"crash":true,"stats":false,"device_id":true}})");
  // The body carries only the identifiers of the time zone and the locale, yet the device receives
  // the complete values, including names such as "Mountain" and the offset of -420.
  EXPECT_EQ(device->timeZone(), fields.timeZone);
  EXPECT_EQ(device->timeFormat(), 2);
  EXPECT_EQ(device->locale(), fields.locale);
  EXPECT_EQ(device->location(), fields.location);
  EXPECT_EQ(device->optIn(), fields.optIn);
}

TEST_F(DeviceSettingsRequestsTest, SetDeviceInfoAcceptsBadRequestOnlyWhenTold) {
  routePost("/setup/set_sorvik_info", "bad", 400, "text/plain");
  SetDeviceInfoRequest::FieldsToUpdate fields;
  fields.friendlyName = "Den";
  run(std::make_shared<SetDeviceInfoRequest>("ua", device, fields));
  EXPECT_EQ(outcome(), "fail 4");
  EXPECT_EQ(device->friendlyName(), std::nullopt);

  // The option forgives status 400 alone. The same request then completes and updates the device,
  // but a reply of 500 still fails.
  const auto tolerant = std::make_shared<SetDeviceInfoRequest>("ua", device, fields);
  tolerant->setIgnoreBadRequest(true);
  run(tolerant);
  EXPECT_EQ(outcome(), "complete");
  EXPECT_EQ(device->friendlyName(), "Den");

  routePost("/setup/set_sorvik_info", "", 500);
  run(tolerant);
  EXPECT_EQ(outcome(), "fail 4");
}

TEST_F(DeviceSettingsRequestsTest, SupportedLocalesInReplyOrderWithWrongTypesAsNone) {
  // Four entries give three locales. The bare number 7 is dropped, while an object with a number
  // or null in one field is kept and only that field is left absent.
  routeJson("/setup/supported_locales",
            R"([{"locale":"fr_FR","display_string":"Français"},7,)"
            R"({"locale":1,"display_string":"X"},{"locale":"en_US","display_string":null}])");
  const auto request = std::make_shared<GetSupportedLocalesRequest>("ua", device);
  run(request);
  EXPECT_EQ(outcome(), "complete");
  ASSERT_EQ(request->locales().size(), 3u);
  EXPECT_EQ(request->locales()[0], PlixLocale("fr_FR", "Français"));
  EXPECT_EQ(request->locales()[1].identifier(), std::nullopt);
  EXPECT_EQ(request->locales()[1].displayName(), "X");
  EXPECT_EQ(request->locales()[2].identifier(), "en_US");
  EXPECT_EQ(request->locales()[2].displayName(), std::nullopt);
}

TEST_F(DeviceSettingsRequestsTest, SupportedTimeZonesComeOutSortedByDisplayName) {
  // The display names are compared by character code, so "Zulu" comes before "alpha" because
  // capitals precede small letters. The entry without a name sorts first, which gives n, z, a, b.
  // The offset "-300" is a string and not a number, so it is read as 0.
  routeJson("/setup/supported_timezones",
            R"([{"timezone":"b","display_string":"beta","offset":60},)"
            R"({"timezone":"z","display_string":"Zulu","offset":0},)"
            R"({"timezone":"a","display_string":"alpha","offset":"-300"},)"
            R"({"timezone":"n","offset":-330}])");
  const auto request = std::make_shared<GetSupportedTimeZonesRequest>("ua", device);
  run(request);
  EXPECT_EQ(outcome(), "complete");
  std::vector<std::string> order;
  // The question mark only keeps a missing identifier visible in the list; none of these entries
  // lacks one.
  for (const auto& zone : request->timeZones()) order.push_back(zone.identifier().value_or("?"));
  EXPECT_EQ(order, (std::vector<std::string>{"n", "z", "a", "b"}));
  EXPECT_EQ(request->timeZones()[0].gmtOffset(), -330);
  EXPECT_EQ(request->timeZones()[2].gmtOffset(), 0);
  EXPECT_EQ(request->timeZones()[3], PlixTimeZone("b", "beta", 60));
}

TEST_F(DeviceSettingsRequestsTest, ListRepliesAreCheckedForStatusTypeAndShape) {
  // One reply with the outcome that both list requests must give. A bad status ends in code 2,
  // whereas a wrong content type, invalid JSON or an object in place of a list ends in code 4.
  struct Case {
    int status;
    const char* type;
    const char* body;
    const char* outcome;
  };
  const Case cases[] = {
      {200, "application/json", "[]", "complete"},
      {404, "application/json", "[]", "fail 2"},
      {200, "text/plain", "[]", "fail 4"},
      {200, "application/json", "not json", "fail 4"},
      {200, "application/json", R"({"locale":"en_US"})", "fail 4"},
  };
  for (const auto& testCase : cases) {
    // Both paths get the same reply before either request runs, since each case tries the two
    // requests in turn.
    for (const char* path : {"/setup/supported_locales", "/setup/supported_timezones"}) {
      server.route("GET", path, Reply::text(testCase.status, testCase.body, testCase.type));
    }
    run(std::make_shared<GetSupportedLocalesRequest>("ua", device));
    EXPECT_EQ(outcome(), testCase.outcome) << testCase.body;
    run(std::make_shared<GetSupportedTimeZonesRequest>("ua", device));
    EXPECT_EQ(outcome(), testCase.outcome) << testCase.body;
  }
}

TEST_F(DeviceSettingsRequestsTest, RebootSendsTheModeText) {
  routePost("/setup/reboot", "");
  // Modes 0 to 4 each have their own text. Numbers outside that range, here 7 and -1, fall back to
  // "now" and are not rejected.
  const std::pair<long, const char*> modes[] = {{0, "now"},  {1, "fdr"},          {2, "ota"},
                                                {3, "idle"}, {4, "set recovery"}, {7, "now"},
                                                {-1, "now"}};
  for (const auto& [mode, text] : modes) {
    run(std::make_shared<RebootRequest>("ua", device, mode));
    EXPECT_EQ(outcome(), "complete");
    EXPECT_EQ(server.requests().back().body, std::string(R"({"params":")") + text + "\"}");
  }
  EXPECT_EQ(RebootRequest("ua", device).rebootMode(), RebootRequest::kRebootModeNow);
  // With no mode given, the request chooses one from the device: "now" as a rule, but "ota" once
  // the device has an update.
  device->setHasUpdate(true);
  run(std::make_shared<RebootRequest>("ua", device));
  EXPECT_EQ(server.requests().back().body, R"({"params":"ota"})");

  routePost("/setup/reboot", "", 500);
  run(std::make_shared<RebootRequest>("ua", device, 0));
  EXPECT_EQ(outcome(), "fail 4");
}

TEST_F(DeviceSettingsRequestsTest, LogReportIsTextWhateverItsType) {
  server.route("GET", "/setup/get_log_report",
               Reply::text(200, std::string("line 1\nline\xC3\xA9 2\x01", 16), "text/html"));
  const auto request = std::make_shared<GetLogReportRequest>("ua", device);
  EXPECT_EQ(request->report(), std::nullopt);
  run(request);
  EXPECT_EQ(outcome(), "complete");
  EXPECT_EQ(request->report(), std::string("line 1\nline?? 2\x01", 16));

  server.route("GET", "/setup/get_log_report", Reply::text(200, "", "application/json"));
  // Executes the same request object once more; its report is replaced by the new reply.
  run(request);
  EXPECT_EQ(request->report(), "");

  server.route("GET", "/setup/get_log_report", Reply::text(500, "oops"));
  run(std::make_shared<GetLogReportRequest>("ua", device));
  EXPECT_EQ(outcome(), "fail 2");
}

TEST_F(DeviceSettingsRequestsTest, LogReportIsCappedAtTwentyMebibytes) {
  server.route("GET", "/setup/get_log_report",
               Reply::text(200, std::string(GetLogReportRequest::kMaxReportSize + 1, 'x')));
  const auto request = std::make_shared<GetLogReportRequest>("ua", device);
  request->setDelegate(recorder);
  request->execute();
  // The request is executed by hand and not through run(), so that the wait for this large reply
  // can be set to as much as 30 seconds.
  ASSERT_TRUE(runUntilEvents(1, 30));
  EXPECT_EQ(outcome(), "fail 2");
  // Code 2 is also what a bad status gives, so the underlying error is needed to see that the size
  // was the cause. Nothing of the oversized text is kept as a report.
  const auto cause = recorder->error->underlyingError();
  ASSERT_TRUE(cause);
  EXPECT_EQ(cause->domain(), PlixSetupError::kDomain);
  EXPECT_EQ(cause->code(), PlixSetupError::kHTTPResponseTooLarge);
  EXPECT_EQ(request->report(), std::nullopt);
}

TEST_F(DeviceSettingsRequestsTest, OtherRequestsAreCappedAtTheDefault) {
  server.route("GET", "/setup/supported_locales",
               Reply::text(200, "[" + std::string(SetupRequest::kDefaultMaxResponseSize, ' ') + "]",
                           "application/json"));
  run(std::make_shared<GetSupportedLocalesRequest>("ua", device));
  EXPECT_EQ(outcome(), "fail 2");
}

TEST_F(DeviceSettingsRequestsTest, SendLogReportSendsTheLocalIdAndReadsTheDevicesId) {
  routePost("/setup/send_log_report", R"({"crash_report_id":"R-17"})");
  // Two IDs are involved: the local one is given by the caller and sent as "uuid", and the
  // device's own comes back in the reply and is absent until then.
  const auto request = std::make_shared<SendLogReportRequest>("ua", device, "LOCAL-1");
  EXPECT_EQ(request->deviceReportID(), std::nullopt);
  run(request);
  EXPECT_EQ(outcome(), "complete");
  EXPECT_EQ(server.requests().back().body, R"({"uuid":"LOCAL-1"})");
  EXPECT_EQ(request->deviceReportID(), "R-17");

  struct Case {
    const char* body;
    const char* outcome;
  };
  // The device's ID is optional: if it is missing or is a number, the request still completes and
  // the ID stays absent. A reply that is an array or not JSON at all is a failure.
  for (const auto& testCase :
       {Case{R"({"crash_report_id":17})", "complete"}, Case{"{}", "complete"},
        Case{R"(["R-17"])", "fail 4"}, Case{"R-17", "fail 4"}}) {
    routePost("/setup/send_log_report", testCase.body);
    const auto other = std::make_shared<SendLogReportRequest>("ua", device, "LOCAL-2");
    run(other);
    EXPECT_EQ(outcome(), testCase.outcome) << testCase.body;
    EXPECT_EQ(other->deviceReportID(), std::nullopt) << testCase.body;
  }
}

TEST_F(DeviceSettingsRequestsTest, SendLogReportMakesAFreshUpperCaseUUID) {
  // Describes 32 hexadecimal digits in groups of 8, 4, 4, 4 and 12, with capital letters only. No
  // ID is passed to either request, so each one makes its own and the two must differ.
  const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
  const SendLogReportRequest first("ua", device);
  const SendLogReportRequest second("ua", device);
  EXPECT_TRUE(std::regex_match(first.localReportID(), form)) << first.localReportID();
  EXPECT_NE(first.localReportID(), second.localReportID());
}

TEST(DeviceSettingsRequestsDeathTest, SendLogReportNeedsALocalId) {
  const auto device = std::make_shared<SetupPlixDevice>("127.0.0.1");
  EXPECT_DEATH(SendLogReportRequest("ua", device, ""), "Must have a non-nil UUID");
}

TEST_F(DeviceSettingsRequestsTest, AppDeviceIdNeedsTheIdInTheReply) {
  routePost("/setup/get_app_device_id",
            R"({"app_device_id":"D1","certificate":"PEM","signed_data":"c2ln"})");
  const auto request = std::make_shared<GetAppDeviceIDRequest>("ua", device, "APP");
  run(request);
  EXPECT_EQ(outcome(), "complete");
  EXPECT_EQ(server.requests().back().body, R"({"app_id":"APP"})");
  EXPECT_EQ(request->appDeviceId(), "D1");
  EXPECT_EQ(request->certificate(), "PEM");
  EXPECT_EQ(request->signedData(), "c2ln");

  // The ID is required here, unlike in the log report reply. Leaving it out, giving it as a
  // number, sending an array or sending broken JSON all end in code 4.
  for (const char* body : {R"({"certificate":"PEM"})", R"({"app_device_id":5})", "[]", "{"}) {
    routePost("/setup/get_app_device_id", body);
    run(std::make_shared<GetAppDeviceIDRequest>("ua", device, "APP"));
    EXPECT_EQ(outcome(), "fail 4") << body;
  }
  // The body would be accepted with status 200, so the failure comes from the 403 alone. It gives
  // code 2, while the reboot and device info requests above give code 4 for a bad status.
  routePost("/setup/get_app_device_id", R"({"app_device_id":"D1"})", 403);
  run(std::make_shared<GetAppDeviceIDRequest>("ua", device, "APP"));
  EXPECT_EQ(outcome(), "fail 2");
}

}  // namespace
