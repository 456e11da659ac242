/*
 * Runs the operations that change settings or reboot a device against a local HTTP server, then
 * checks the analytics events they report. The caller passes a context number, and the same
 * operation names its events differently for setup (2) and for settings (3). The fixture starts an
 * operation and waits for its delegate, after which the tests read the events and compare types,
 * values and counts. A value of 1 or 0 tells success from failure for most settings, but the new
 * state for opt-in changes.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "SetupLib/Source/RebootRequestAsyncOperation.h"
#include "SetupLib/Source/SetDeviceInfoRequestAsyncOperation.h"
#include "SetupLib/Source/tests/SetupRequestFixture.h"
#include "SetupLib/Source/tests/TestOperations.h"

namespace {

using kbtest::TestHttpServer;
using platform::RunLoop;

// Adds a delegate shared by all operations of one test. run() returns as soon as that delegate
// holds a call, so a test that runs several operations in turn has to clear the calls between
// them.
class DeviceSettingsOperationsTest : public FakeSetupDeviceTest {
 protected:
  void run(const std::shared_ptr<NetworkRequestAsyncOperation>& operation) {
    // Limits the retries so that the cases answered with status 500 end soon. It fits the count of
    // 1 on the failed event below, where a success at the first try has 0.
    operation->setMaxRetryCount(1);
    operation->setDelegate(delegate);
    operation->start();
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller's checks
    // still run after a time-out.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !delegate->calls.empty(); }, 10));
  }
  // type -> value of the events in a context.
  static std::map<int, int64_t> typesAndValues(const std::vector<plxl::PLXLEvent>& events) {
    std::map<int, int64_t> result;
    // A second event of the same type would overwrite the first and go unnoticed here, so tests
    // that care also check the length of the event list.
    for (const auto& event : events) result[event.type()] = event.value();
    return result;
  }

  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(DeviceSettingsOperationsTest, SettingEventsNameTheSentFieldsByContext) {
  server.route("POST", "/setup/set_sorvik_info", TestHttpServer::Reply::text(200, ""));
  SetDeviceInfoRequest::FieldsToUpdate fields;
  fields.friendlyName = "Den";
  fields.timeZone = PlixTimeZone("UTC", "UTC", 0);
  fields.timeFormat = 1;
  fields.locale = PlixLocale("en_US", "English");
  // The location is sent with the other fields but has no event of its own: five fields are set
  // and four events are expected.
  fields.location = PlixLocation(std::nullopt, "US");
  const auto operation = SetDeviceInfoRequestAsyncOperation::create("ua", device, fields);
  run(operation);
  ASSERT_TRUE(operation->isSuccessful());

  const auto setup = *operation->analyticsEventsInContext(2);
  EXPECT_EQ(typesAndValues(setup), (std::map<int, int64_t>{{plxl::AppDeviceSetupChangeName, 1},
                                                           {plxl::AppDeviceSetupSetTimezone, 1},
                                                           {plxl::AppDeviceSetupSetTimeFormat, 1},
                                                           {plxl::AppDeviceSetupSetLocale, 1}}));
  EXPECT_EQ(setup.size(), 4u);
  for (const auto& event : setup) {
    EXPECT_TRUE(event.has_durationms());
    EXPECT_EQ(event.count(), 0);
  }
  // Context 0 gives the settings types, as context 3 does, so only context 2 selects the setup
  // names.
  EXPECT_EQ(typesAndValues(*operation->analyticsEventsInContext(0)),
            (std::map<int, int64_t>{{plxl::AppDeviceSettingsChangeName, 1},
                                    {plxl::AppDeviceSettingsSetTimezone, 1},
                                    {plxl::AppDeviceSettingsSetTimeFormat, 1},
                                    {plxl::AppDeviceSettingsSetLocale, 1}}));
}

TEST_F(DeviceSettingsOperationsTest, OptInChangesAreReportedAfterSuccessOnly) {
  // One opt-in change: the state the device has beforehand, the state sent, the HTTP status of the
  // reply and the events expected from comparing the two states.
  struct Case {
    std::optional<PlixOptIn> before;
    PlixOptIn sent;
    int status;
    std::map<int, int64_t> events;
  };
  // An event appears only where a flag changes, and unknown earlier flags count as off. Sending
  // (true, true, false) with nothing known gives just the stats event with 1, as the last flag
  // stays off. Going from (true, true, true) to (true, false, false) gives 0 for both stats and
  // serial ID. Equal states give no event, and neither does status 500.
  const Case cases[] = {
      {std::nullopt,
       PlixOptIn(true, true, false),
       200,
       {{plxl::AppDeviceSettingsSendCrashAndStats, 1}}},
      {PlixOptIn(true, true, true),
       PlixOptIn(true, false, false),
       200,
       {{plxl::AppDeviceSettingsSendCrashAndStats, 0}, {plxl::AppDeviceSettingsSendSerialId, 0}}},
      {std::nullopt,
       PlixOptIn(false, false, true),
       200,
       {{plxl::AppDeviceSettingsSendSerialId, 1}}},
      {PlixOptIn(false, true, false), PlixOptIn(false, true, false), 200, {}},
      {std::nullopt, PlixOptIn(true, true, true), 500, {}},
  };
  for (const auto& testCase : cases) {
    delegate->calls.clear();
    device->setOptIn(testCase.before);
    server.route("POST", "/setup/set_sorvik_info",
                 TestHttpServer::Reply::text(testCase.status, ""));
    SetDeviceInfoRequest::FieldsToUpdate fields;
    fields.optIn = testCase.sent;
    const auto operation = SetDeviceInfoRequestAsyncOperation::create("ua", device, fields);
    // The old state is taken when the operation is created. It has to be, because a successful
    // request writes the new opt-in to the device and the difference would be lost.
    EXPECT_EQ(operation->oldOptIn(), testCase.before);
    run(operation);
    for (const int32_t context : {2, 3}) {
      EXPECT_EQ(typesAndValues(*operation->analyticsEventsInContext(context)), testCase.events)
          << testCase.sent.description() << " in " << context;
    }
  }
}

TEST_F(DeviceSettingsOperationsTest, AFailedSettingIsReportedWithValueZero) {
  server.route("POST", "/setup/set_sorvik_info", TestHttpServer::Reply::text(500, ""));
  SetDeviceInfoRequest::FieldsToUpdate fields;
  fields.friendlyName = "Den";
  const auto operation = SetDeviceInfoRequestAsyncOperation::create(
      std::make_shared<SetDeviceInfoRequest>("ua", device, fields));
  run(operation);
  EXPECT_FALSE(operation->isSuccessful());
  EXPECT_EQ(device->friendlyName(), std::nullopt);
  // Unlike a failed opt-in change, a failed name change is still reported, with value 0. The
  // device keeps its absent name because fields are written to it only after a success.
  const auto events = *operation->analyticsEventsInContext(3);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type(), plxl::AppDeviceSettingsChangeName);
  EXPECT_EQ(events[0].value(), 0);
  EXPECT_EQ(events[0].count(), 1);
}

TEST_F(DeviceSettingsOperationsTest, RebootEventsTellResetFromReboot) {
  server.route("POST", "/setup/reboot", TestHttpServer::Reply::text(200, ""));
  const auto reset =
      RebootRequestAsyncOperation::create("ua", device, RebootRequest::kRebootModeFactoryDataReset);
  run(reset);
  EXPECT_EQ(server.requests().back().body, R"({"params":"fdr"})");
  // This operation is created but never started. Its events can be read all the same, and they
  // carry value 0 because it has not succeeded.
  const auto reboot =
      RebootRequestAsyncOperation::create("ua", device, RebootRequest::kRebootModeOTA);

  // For context 0 the operation still returns one event, but without a type. The empty optional in
  // the third row stands for that.
  const std::tuple<std::shared_ptr<RebootRequestAsyncOperation>, int32_t,
                   std::optional<plxl::PLXLEventType>>
      cases[] = {
          {reset, 2, plxl::AppDeviceSetupDeviceReset},
          {reset, 3, plxl::AppDeviceSettingsDeviceReset},
          {reset, 0, std::nullopt},
          {reboot, 2, plxl::AppDeviceSetupDeviceReboot},
          {reboot, 3, plxl::AppDeviceSettingsDeviceReboot},
      };
  for (const auto& [operation, context, type] : cases) {
    const auto events = operation->analyticsEventsInContext(context);
    ASSERT_TRUE(events && events->size() == 1);
    const auto& event = (*events)[0];
    EXPECT_EQ(event.has_type() ? std::optional(event.type()) : std::nullopt, type) << context;
    EXPECT_EQ(event.value(), operation == reset ? 1 : 0);
  }
}

TEST(DeviceSettingsOperationsDeathTest, SetDeviceInfoOperationNeedsItsRequest) {
  const auto device = std::make_shared<SetupPlixDevice>("127.0.0.1");
  // The factory accepts other kinds of request at compile time and checks the kind only when it
  // runs, so a reboot request gets through the compiler and then ends the process.
  EXPECT_DEATH(
      SetDeviceInfoRequestAsyncOperation::create(std::make_shared<RebootRequest>("ua", device, 0)),
      "SetDeviceInfoRequestAsyncOperation should be constructed with a "
      "SetDeviceInfoRequest object");
}

}  // namespace
