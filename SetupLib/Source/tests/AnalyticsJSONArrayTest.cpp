/*
 * Pins down the JSON-array text written for analytics messages, and the defaults and numbering of
 * their schema. The expected strings show the layout: a field's position identifies it, an empty
 * slot marks an unset field, and slot 0 stays empty.
 */
#include "SetupLib/Source/AnalyticsJSONArray.h"

#include <gtest/gtest.h>

namespace {

// Sets all five fields, so a 0 passed here counts as present and is written as "0".
plxl::PLXLEvent event(plxl::PLXLEventType type, int64_t timeMs, int64_t durationMs, int64_t value,
                      int64_t count) {
  plxl::PLXLEvent event;
  event.set_type(type);
  event.set_timems(timeMs);
  event.set_durationms(durationMs);
  event.set_value(value);
  event.set_count(count);
  return event;
}

TEST(AnalyticsJSONArrayTest, MessagesWriteTheirPresentFieldsIntoNumberedSlots) {
  auto setupEvent = event(plxl::AppDeviceScan, 500, 20, 1, 0);
  // These two fields are set but do not appear in the expected text.
  setupEvent.set_cecstate(plxl::PLXLEvent::TvOn);
  setupEvent.set_numlinkedusers(3);
  EXPECT_EQ(JSONArrayStringValue(setupEvent), R"([,6,"500","20","1","0"])");
  // 64-bit numbers are written as quoted text, while the event type is a bare number.
  EXPECT_EQ(JSONArrayStringValue(
                event(plxl::AppDeviceSetupEthernetOperationLaunch, 1798761600123, -5, 0, 4)),
            R"([,106,"1798761600123","-5","0","4"])");

  plxl::PLXLPlatform platform;
  platform.set_type(plxl::PLXLPlatform::Ios);
  platform.set_version("8.1");
  platform.set_devicetype(plxl::PLXLPlatform::Phone);
  EXPECT_EQ(JSONArrayStringValue(platform), R"([,5,"8.1",1])");

  EXPECT_EQ(JSONArrayStringValue(plxl::PLXLApp()), "[,,]");
  // Unset fields at the end keep their commas, so the number of slots does not change.
  EXPECT_EQ(JSONArrayStringValue(plxl::PLXLEvent()), "[,,,,,]");

  plxl::PLXLEnvironmentProperties environment;
  environment.set_ambrelinstalled(false);
  environment.set_tembrilinstalled(true);
  // Booleans become 0 and 1, and a field set to false is written as 0, unlike an unset one, which
  // leaves its slot empty.
  EXPECT_EQ(JSONArrayStringValue(environment), "[,0,,1,]");

  plxl::PLXLKestrelboxDevice device;
  device.set_uptimeseconds(42);
  device.set_deviceid("never written");
  device.set_metricsid("never written");
  EXPECT_EQ(JSONArrayStringValue(device), "[,42]");
}

TEST(AnalyticsJSONArrayTest, AnExtensionNestsItsPartsAndAlwaysWritesItsEvents) {
  plxl::PLXLKestrelboxExtension extension;
  // Slot 4 holds the event list, written as [] even when empty.
  EXPECT_EQ(JSONArrayStringValue(extension), "[,,,,[]]");

  auto& context = *extension.mutable_appcontext();
  context.mutable_app()->set_version("1.2");
  context.mutable_app()->set_feature(plxl::PLXLApp::Setup);
  context.mutable_platform()->set_type(plxl::PLXLPlatform::Ios);
  extension.set_sessionid("A1B2");
  *extension.add_eventarray() = event(plxl::AppDeviceScan, 1, 2, 3, 4);
  *extension.add_eventarray() = event(plxl::AppDeviceScanResult, 5, 6, 7, 8);
  // Slot order decides, not the order of the calls: the platform comes before the app although it
  // was set later. Slot 2 stays empty because nothing set it.
  EXPECT_EQ(JSONArrayStringValue(extension),
            R"([,[,[,5,,],[,"1.2",1],],,"A1B2",[[,6,"1","2","3","4"],[,7,"5","6","7","8"]]])");
}

TEST(AnalyticsJSONArrayTest, TextsThatWouldBreakTheJSONAreEscaped) {
  plxl::PLXLApp app;
  app.set_version("1\"2\\3\n");
  EXPECT_EQ(JSONArrayStringValue(app), R"([,"1\"2\\3\u000a",])");
}

TEST(AnalyticsSchemaTest, DefaultsAreTheFirstListedValues) {
  EXPECT_EQ(plxl::PLXLEvent().type(), plxl::SetupSiteIntroPage);
  EXPECT_EQ(plxl::PLXLEvent().cecstate(), plxl::PLXLEvent::Unknown);
  EXPECT_EQ(plxl::PLXLPlatform().type(), plxl::PLXLPlatform::Other);
  EXPECT_EQ(plxl::PLXLPlatform().devicetype(), plxl::PLXLPlatform::Phone);
  EXPECT_EQ(plxl::PLXLApp().feature(), plxl::PLXLApp::Setup);
  // Valid types run from 1 to 106 without gaps, so adding or removing one means changing these
  // bounds.
  EXPECT_FALSE(plxl::PLXLEventType_IsValid(0));
  EXPECT_FALSE(plxl::PLXLEventType_IsValid(107));
  for (int number = 1; number <= 106; ++number) EXPECT_TRUE(plxl::PLXLEventType_IsValid(number));
  EXPECT_EQ(plxl::PLXLEventType_Name(plxl::AppHalcresDeviceUnlinked), "AppHalcresDeviceUnlinked");
  // Fixes the number itself, since the JSON carries the type as a number and not as a name.
  EXPECT_EQ(plxl::AppHalcresDeviceUnlinked, 81);
}

}  // namespace
