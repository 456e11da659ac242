/*
 * Tests discovered devices as values: their JSON archive, equality and hash, copies and
 * description text, along with the setup device class derived from them. makeDevice supplies a
 * fully filled device, and tests change fields of it or of a copy to see what counts.
 */
#include "SetupLib/Source/SSDPDevice.h"

#include <gtest/gtest.h>

#include <regex>

#include "SetupLib/Source/SetupPlixDevice.h"

namespace {

using platform::Json;

std::shared_ptr<SSDPDevice> makeDevice() {
  auto device = std::make_shared<SSDPDevice>("192.168.1.20", 8009);
  device->setDeviceID("ABC-123");
  device->setFriendlyName("Living Room");
  device->setManufacturer("Veltra");
  device->setModelName("Kestrelbox");
  device->setIcons(std::vector<SSDPDeviceIcon>{
      SSDPDeviceIcon(98, 55, 32, "http://192.168.1.20:8008/setup/icon.png")});
  return device;
}

TEST(SSDPDeviceTest, ArchivesWithItsKeysAndDecodesToAnEqualDevice) {
  const auto device = makeDevice();
  const Json archive = device->encode();
  EXPECT_EQ(archive, (Json{{"ip_address", "192.168.1.20"},
                           {"service_port", 8009},
                           {"device_id", "ABC-123"},
                           {"friendly_name", "Living Room"},
                           {"manufacturer", "Veltra"},
                           {"model_name", "Kestrelbox"},
                           {"icons", Json::array({Json{{"width", 98},
                                                       {"height", 55},
                                                       {"depth", 32},
                                                       {"url",
                                                        "http://192.168.1.20:8008/setup/"
                                                        "icon.png"}}})}}));
  const auto decoded = SSDPDevice::decode(archive);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(*decoded, *device);
  // Icons need a check of their own, because the equality tested above leaves them out.
  EXPECT_EQ(decoded->icons(), device->icons());
}

TEST(SSDPDeviceTest, DecodingDamagedArchivesNeverFails) {
  EXPECT_EQ(SSDPDevice::decode(Json::array()), nullptr);
  // Bad values are dropped one by one instead of spoiling the whole archive. The address and name
  // of the wrong type end up absent and port -1 becomes 0. In the icon list the entry 1 is
  // skipped, while the object stays, with zeros for its numbers and an empty url.
  const auto damaged = SSDPDevice::decode(Json{{"ip_address", 5},
                                               {"service_port", -1},
                                               {"friendly_name", Json::array()},
                                               {"icons", Json::array({1, Json{{"width", "x"}}})}});
  ASSERT_NE(damaged, nullptr);
  EXPECT_FALSE(damaged->ipAddress() || damaged->friendlyName());
  EXPECT_EQ(damaged->servicePort(), 0u);
  ASSERT_TRUE(damaged->icons().has_value());
  ASSERT_EQ(damaged->icons()->size(), 1u);
  EXPECT_EQ(damaged->icons()->front(), SSDPDeviceIcon(0, 0, 0, ""));
}

TEST(SSDPDeviceTest, EqualityComparesAddressPortIdAndNamesButNotIcons) {
  const auto device = makeDevice();
  auto other = device->copy();
  other->setIcons(std::nullopt);
  EXPECT_EQ(*device, *other);
  // Equal devices must have equal hashes, so the hash has to ignore the icons as well.
  EXPECT_EQ(device->hash(), other->hash());

  other->setModelName(std::nullopt);
  EXPECT_FALSE(*device == *other);

  auto noIds = std::make_shared<SSDPDevice>("10.0.0.7", 8009);
  // With neither an id nor any names, a device doesn't equal even its own copy. A manufacturer
  // missing on both sides, as below, does no harm.
  EXPECT_FALSE(*noIds == *noIds->copy());
  auto namesMissingOnBothSides = makeDevice();
  namesMissingOnBothSides->setManufacturer(std::nullopt);
  EXPECT_EQ(*namesMissingOnBothSides, *namesMissingOnBothSides->copy());
}

TEST(SSDPDeviceTest, ASetupDeviceEqualsOnlyDevicesOfItsOwnClass) {
  const auto discovered = makeDevice();
  const SetupPlixDevice setupDevice(*discovered);
  // Equality is not symmetric across the two classes: a plain device accepts a setup device with
  // the same fields, but not the other way round. The result depends on which side is asked.
  EXPECT_TRUE(discovered->isEqual(setupDevice));
  EXPECT_FALSE(setupDevice.isEqual(*discovered));
  EXPECT_TRUE(setupDevice.isEqual(*setupDevice.copy()));
}

TEST(SSDPDeviceTest, CopiesAreIndependentAndOfTheSameClass) {
  const auto device = makeDevice();
  const auto copy = device->copy();
  copy->setFriendlyName("Kitchen");
  EXPECT_EQ(device->friendlyName(), "Living Room");
  EXPECT_EQ(copy->icons(), device->icons());

  SetupPlixDevice setupDevice("10.0.0.7");
  setupDevice.setBuildVersion("1.0");
  // The cast succeeds only if copy() kept the dynamic class and didn't slice the object down to
  // its base.
  const auto setupCopy = std::dynamic_pointer_cast<SetupPlixDevice>(setupDevice.copy());
  ASSERT_NE(setupCopy, nullptr);
  EXPECT_EQ(setupCopy->buildVersion(), "1.0");
}

TEST(SSDPDeviceTest, DescriptionsNameAddressClassAndFields) {
  const auto device = makeDevice();
  // The object's address changes between runs, hence a pattern. regex_match has to cover the whole
  // text, so nothing may follow the id.
  EXPECT_TRUE(std::regex_match(device->description(),
                               std::regex("<0x[0-9a-f]+:SSDPDevice> Living Room \\(ABC-123\\)")));
  EXPECT_TRUE(std::regex_match(
      device->icons()->front().description(),
      std::regex("<0x[0-9a-f]+:SSDPDeviceIcon> 98x55 http://192.168.1.20:8008/setup/icon.png")));
  // A missing name and a missing id both print as (null), and the id keeps its own parentheses
  // around that.
  EXPECT_TRUE(
      std::regex_match(SetupPlixDevice("1.2.3.4").description(),
                       std::regex("<0x[0-9a-f]+:SetupPlixDevice> \\(null\\) \\(\\(null\\)\\)")));
}

}  // namespace
