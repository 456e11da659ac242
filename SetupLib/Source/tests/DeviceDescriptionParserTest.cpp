/*
 * Checks how a UPnP device description in XML is turned into the fields of an SSDPDevice and a
 * list of service types. Each test passes a document to parse(), which builds a new device and
 * parser, and then compares what was filled in. Values count only when they belong directly to the
 * root's device element, and fields that are missing or invalid stay absent.
 */
#include "SetupLib/Source/DeviceDescriptionParser.h"

#include <gtest/gtest.h>

namespace {

// Keeps the device even when parsing fails, so tests can check that a rejected document left its
// fields unset.
struct Parsed {
  bool ok;
  std::shared_ptr<SSDPDevice> device;
  std::vector<std::string> serviceTypes;
};

Parsed parse(const std::string& body) {
  auto device = std::make_shared<SSDPDevice>("10.0.0.2", 8009);
  DeviceDescriptionParser parser(
      device, *platform::Url::parse("http://10.0.0.2:8008/ssdp/device-desc.xml"));
  const bool ok = parser.parse(body);
  return {ok, device, parser.serviceTypes()};
}

std::string icon(const std::string& fields) {
  return "<icon>" + fields + "</icon>";
}

TEST(DeviceDescriptionParserTest, ReadsNamesIdAndValidIcons) {
  // Packs several rules into one document: URLBase does not change the icon address, white space
  // around a name is trimmed, the "UUID:" prefix is cut from the UDN, and names in a nested device
  // or outside the device don't replace the outer one.
  const auto parsed = parse(
      "<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\">"
      "<URLBase>http://elsewhere:1/</URLBase><device>"
      "<friendlyName>\n  Living Room \n</friendlyName><manufacturer>Veltra</manufacturer>"
      "<modelName>Kestrelbox</modelName><UDN>UUID:1234-abcd</UDN><iconList>" +
      icon("<mimetype>image/png</mimetype><width>98</width><height>55</height><depth>32</depth>"
           "<url>/setup/icon.png</url>") +
      icon("<width>10</width><height>10</height><url>/no-depth.png</url>") +
      icon("<width>10</width><height>10</height><depth>0</depth><url>/zero.png</url>") +
      icon("<width>-4</width><height>10</height><depth>8</depth><url>/neg.png</url>") +
      "</iconList><serviceList><service><serviceType>urn:dial:1</serviceType></service>"
      "</serviceList>"
      "<deviceList><device><friendlyName>Nested</friendlyName><iconList>" +
      icon("<width>1</width><height>1</height><depth>1</depth><url>/n.png</url>") +
      "</iconList></device></deviceList>"
      "</device><friendlyName>Outside</friendlyName></root>");
  ASSERT_TRUE(parsed.ok);
  EXPECT_EQ(parsed.device->friendlyName(), "Living Room");
  EXPECT_EQ(parsed.device->manufacturer(), "Veltra");
  EXPECT_EQ(parsed.device->modelName(), "Kestrelbox");
  EXPECT_EQ(parsed.device->deviceID(), "1234-abcd");
  ASSERT_TRUE(parsed.device->icons());
  // One of five icons survives. The others lack a depth, have a depth of 0, have a width of -4, or
  // belong to the nested device.
  ASSERT_EQ(parsed.device->icons()->size(), 1u);
  EXPECT_EQ(parsed.device->icons()->front(),
            SSDPDeviceIcon(98, 55, 32, "http://10.0.0.2:8008/setup/icon.png"));
  EXPECT_EQ(parsed.serviceTypes, (std::vector<std::string>{"urn:dial:1"}));
}

TEST(DeviceDescriptionParserTest, MissingFieldsStayAbsent) {
  const struct {
    const char* name;
    std::string body;
    bool ok;
  } cases[] = {
      {"empty device", "<root><device></device></root>", true},
      {"fields outside the device", "<root><friendlyName>x</friendlyName><UDN>u</UDN></root>",
       true},
      {"icon list without valid icon",
       "<root><device><iconList>" + icon("<width>1</width>") + "</iconList></device></root>", true},
      {"not XML", "this is not xml", false},
      {"unclosed", "<root><device>", false},
  };
  // A well-formed document without usable data still parses, while text that is not XML or ends
  // too early fails. An icon list with no valid entry leaves the icons absent instead of giving an
  // empty list.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = parse(c.body);
    EXPECT_EQ(parsed.ok, c.ok);
    EXPECT_EQ(parsed.device->friendlyName(), std::nullopt);
    EXPECT_EQ(parsed.device->deviceID(), std::nullopt);
    EXPECT_EQ(parsed.device->icons(), std::nullopt);
  }
  EXPECT_EQ(parse("<root><device><UDN>plain-id</UDN></device></root>").device->deviceID(),
            "plain-id");
}

TEST(DeviceDescriptionParserTest, DocumentTypesAndEntitiesAreRefused) {
  // Entity b would expand to ten times the ten letters of a, or 100 characters. The document is
  // rejected because it declares a document type at all, and the name is never set.
  const auto parsed = parse(
      "<?xml version=\"1.0\"?><!DOCTYPE root [<!ENTITY a \"aaaaaaaaaa\">"
      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
      "<root><device><friendlyName>&b;</friendlyName></device></root>");
  EXPECT_FALSE(parsed.ok);
  EXPECT_EQ(parsed.device->friendlyName(), std::nullopt);
  EXPECT_FALSE(parse("<!DOCTYPE root SYSTEM \"file:///etc/passwd\"><root/>").ok);
}

}  // namespace
