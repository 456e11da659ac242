/*
 * Feeds device-info replies to SetupPlixDevice::updateWithDeviceInfo and checks which fields
 * change, which fall back to a default and which keep their earlier value. The first test
 * establishes a full reply, and the next applies an empty one on top of it to separate the fields
 * that are rewritten from those that are kept. The others take up wrong kinds, nested shapes, the
 * address, icons, the protocol check and construction from a discovered SSDPDevice. Most devices
 * start with an address that differs from the reply's, so a replaced address can be seen.
 */
#include "SetupLib/Source/SetupPlixDevice.h"

#include <gtest/gtest.h>

namespace {

using platform::Json;

// The raw string needs its json delimiter: the text contains a closing parenthesis followed by a
// quote, as in "English (United Kingdom)", which would end a plain raw string early.
Json fullReply() {
  return Json::parse(R"json({
    "version": 5, "ssdp_udn": "0f1e2d3c", "name": "Living Room", "build_version": "12840",
    "debug_build": false, "uptime": 1234.5, "has_update": true, "update_only_build": false,
    "ip_address": "192.168.1.20", "mac_address": "AA:BB:CC:DD:EE:FF", "connected": true,
    "ssid": "Home", "hotspot_bssid": "FA:8F:CA:00:11:22", "wpa_state": 10, "setup_state": 60,
    "wpa_configured": true, "wpa_id": 3, "signal_level": -52, "noise_level": -90,
    "public_key": "MIIBCgKCAQEA", "ethernet_connected": false, "locale": "en_GB",
    "timezone": "Europe/London", "time_format": 2,
    "location": {"latitude": 51.5, "longitude": -0.12, "country_code": "GB"},
    "opt_in": {"crash": true, "stats": false, "device_id": true},
    "detail": {"manufacturer": "Veltra", "model_name": "Kestrelbox",
               "locale": {"display_string": "English (United Kingdom)"},
               "timezone": {"display_string": "London", "offset": 60},
               "icon": {"width": 98, "height": 55, "depth": 32,
                        "url": "http://192.168.1.20:8008/setup/icon.png"}},
    "sign": {"certificate": "-----BEGIN CERTIFICATE-----", "nonce": "n0nce",
             "signed_data": "AQID", "intermediate_certs": ["ICA-1", "ICA-2"]}
  })json");
}

TEST(SetupPlixDeviceTest, AFullReplyFillsEveryField) {
  SetupPlixDevice device("192.168.255.249");
  ASSERT_TRUE(device.updateWithDeviceInfo(fullReply()));
  EXPECT_EQ(device.setupProtocolVersion(), 5);
  EXPECT_EQ(device.deviceID(), "0f1e2d3c");
  EXPECT_EQ(device.friendlyName(), "Living Room");
  EXPECT_EQ(device.buildVersion(), "12840");
  EXPECT_FALSE(device.debugBuild());
  EXPECT_DOUBLE_EQ(device.uptime(), 1234.5);
  EXPECT_TRUE(device.hasUpdate());
  EXPECT_FALSE(device.updateOnlyBuild());
  EXPECT_EQ(device.ipAddress(), "192.168.1.20");
  // The reply has no port field; the device supplies this value itself.
  EXPECT_EQ(device.servicePort(), 8009u);
  EXPECT_EQ(device.macAddress(), "AA:BB:CC:DD:EE:FF");
  EXPECT_TRUE(device.connected());
  EXPECT_EQ(device.ssid(), "Home");
  EXPECT_EQ(device.hotspotBssid(), "FA:8F:CA:00:11:22");
  EXPECT_EQ(device.wpaState(), 10);
  EXPECT_EQ(device.setupState(), 60);
  EXPECT_TRUE(device.wpaConfigured());
  EXPECT_EQ(device.wpaID(), 3);
  EXPECT_EQ(device.signalLevel(), -52);
  EXPECT_EQ(device.noiseLevel(), -90);
  EXPECT_EQ(device.publicKey(), "MIIBCgKCAQEA");
  EXPECT_FALSE(device.hasEthernetConnection());
  // Put together from two places: the identifier is the top-level "locale", the display name comes
  // from "detail". The time zone is built the same way and takes its offset from "detail" too.
  EXPECT_EQ(device.locale(), PlixLocale("en_GB", "English (United Kingdom)"));
  EXPECT_EQ(device.timeZone(), PlixTimeZone("Europe/London", "London", 60));
  EXPECT_EQ(device.timeFormat(), 2);
  EXPECT_EQ(device.location(), PlixLocation(PlixCoordinates(51.5, -0.12), "GB"));
  EXPECT_EQ(device.optIn(), PlixOptIn(true, false, true));
  EXPECT_EQ(device.manufacturer(), "Veltra");
  EXPECT_EQ(device.modelName(), "Kestrelbox");
  ASSERT_TRUE(device.icons().has_value());
  EXPECT_EQ(device.icons()->front(),
            SSDPDeviceIcon(98, 55, 32, "http://192.168.1.20:8008/setup/icon.png"));
  // "signed_data" arrives as Base64, and "AQID" decodes to these three bytes.
  const std::vector<std::uint8_t> signedData = {1, 2, 3};
  EXPECT_EQ(device.certificate(),
            PlixCertificate("-----BEGIN CERTIFICATE-----", "n0nce", signedData));
  // The reply lists the intermediate certificates as bare strings, so each one takes the nonce and
  // signed data of the enclosing "sign" object.
  EXPECT_EQ(device.intermediateCertificates(),
            (std::vector<PlixCertificate>{PlixCertificate("ICA-1", "n0nce", signedData),
                                          PlixCertificate("ICA-2", "n0nce", signedData)}));
  EXPECT_TRUE(device.isInfoComplete());
  EXPECT_TRUE(device.hasKnownSetupProtocol());
}

// An update is not a merge: most fields missing from a reply lose their old value. Only the fields
// checked at the end survive, because they are written only when the reply brings them.
TEST(SetupPlixDeviceTest, AnEmptyReplyResetsTheAlwaysWrittenFieldsAndKeepsTheRest) {
  SetupPlixDevice device("192.168.255.249");
  ASSERT_TRUE(device.updateWithDeviceInfo(fullReply()));
  ASSERT_TRUE(device.updateWithDeviceInfo(Json::object()));
  EXPECT_EQ(device.setupProtocolVersion(), 0);
  // The values are joined with ||, so a single leftover among them fails the check.
  EXPECT_FALSE(device.deviceID() || device.friendlyName() || device.buildVersion() ||
               device.macAddress() || device.ssid() || device.publicKey());
  EXPECT_FALSE(device.connected() || device.hasUpdate() || device.wpaConfigured());
  EXPECT_EQ(device.setupState(), 0);
  EXPECT_EQ(device.signalLevel(), 0);
  EXPECT_EQ(device.uptime(), 0.0);
  // An absent time format reads as -1 and not as 0, unlike the other numbers here.
  EXPECT_EQ(device.timeFormat(), -1);
  EXPECT_FALSE(device.locale() || device.timeZone() || device.location() || device.optIn());
  // Kept: the address, manufacturer and model without "detail", the signature without "sign".
  EXPECT_EQ(device.ipAddress(), "192.168.1.20");
  EXPECT_EQ(device.manufacturer(), "Veltra");
  EXPECT_EQ(device.modelName(), "Kestrelbox");
  EXPECT_TRUE(device.certificate().has_value());
  EXPECT_EQ(device.intermediateCertificates().size(), 2u);
  EXPECT_FALSE(device.isInfoComplete());
}

TEST(SetupPlixDeviceTest, ValuesOfTheWrongKindGiveTheDefaults) {
  SetupPlixDevice device("192.168.255.249");
  ASSERT_TRUE(device.updateWithDeviceInfo(Json::parse(R"json({
    "version": "5", "ssdp_udn": 17, "name": null, "setup_state": "60", "uptime": "long",
    "connected": "yes", "wpa_id": 2.9, "has_update": 1, "debug_build": 0.0, "time_format": [],
    "locale": {"id": "en"}, "timezone": 60, "location": "here", "opt_in": [true],
    "detail": "none", "sign": ["x"], "ip_address": 3232235777
  })json")));
  EXPECT_EQ(device.setupProtocolVersion(), 0);
  EXPECT_FALSE(device.deviceID() || device.friendlyName());
  EXPECT_EQ(device.setupState(), 0);
  EXPECT_EQ(device.uptime(), 0.0);
  EXPECT_FALSE(device.connected());
  EXPECT_EQ(device.wpaID(), 2);
  EXPECT_TRUE(device.hasUpdate());
  EXPECT_FALSE(device.debugBuild());
  EXPECT_EQ(device.timeFormat(), -1);
  EXPECT_FALSE(device.locale() || device.timeZone());
  // A "location" or "opt_in" of the wrong kind still yields an object with empty or false parts.
  // With the key absent, as in the empty reply above, there is no object at all.
  EXPECT_EQ(device.location(), PlixLocation(std::nullopt, std::nullopt));
  EXPECT_EQ(device.optIn(), PlixOptIn(false, false, false));
  EXPECT_FALSE(device.certificate().has_value());
  // 3232235777 is a number and not a dotted string, so the constructor's address stays.
  EXPECT_EQ(device.ipAddress(), "192.168.255.249");

  // A reply that is not an object is refused as a whole and changes nothing: wpaID keeps the 2
  // from the update before.
  EXPECT_FALSE(device.updateWithDeviceInfo(Json::array({1})));
  EXPECT_EQ(device.wpaID(), 2);
}

TEST(SetupPlixDeviceTest, NestedShapesThatAreWrongCountAsAbsent) {
  SetupPlixDevice device("192.168.255.249");
  ASSERT_TRUE(device.updateWithDeviceInfo(Json::parse(R"json({
    "locale": "de_DE", "timezone": "Europe/Berlin",
    "detail": {"locale": "German", "timezone": {"display_string": 5, "offset": "60"},
               "icon": [98, 55, 32]},
    "sign": {"certificate": 1, "nonce": "n", "signed_data": "not base64!",
             "intermediate_certs": ["ICA", 7, {"pem": "x"}]}
  })json")));
  // The top-level identifier is still used when its counterpart in "detail" has the wrong shape;
  // only the display name is lost.
  EXPECT_EQ(device.locale()->identifier(), "de_DE");
  EXPECT_EQ(device.locale()->displayName(), std::nullopt);
  EXPECT_EQ(device.timeZone()->displayName(), std::nullopt);
  EXPECT_EQ(device.timeZone()->gmtOffset(), 0);
  EXPECT_FALSE(device.manufacturer() || device.modelName() || device.icons());
  // One usable part is enough for a certificate to exist. Here only the nonce is valid, and the
  // number and the undecodable signed data are left empty.
  ASSERT_TRUE(device.certificate().has_value());
  EXPECT_FALSE(device.certificate()->certificate() || device.certificate()->signedData());
  EXPECT_EQ(device.certificate()->nonce(), "n");
  // Of the three entries only the string "ICA" is taken; the number and the object are skipped
  // without spooling the list.
  ASSERT_EQ(device.intermediateCertificates().size(), 1u);
  EXPECT_EQ(device.intermediateCertificates()[0].certificate(), "ICA");

  // An empty "sign" object counts as present and so clears the list, whereas a reply without
  // "sign" keeps it.
  ASSERT_TRUE(device.updateWithDeviceInfo(Json::parse(R"json({"sign": {}})json")));
  EXPECT_TRUE(device.intermediateCertificates().empty());
}

TEST(SetupPlixDeviceTest, OnlyAnIPv4LiteralReplacesTheAddress) {
  const char* rejected[] = {
      "evil.example.com", "user@10.0.0.1", "10.0.0.1/path", "10.0.0.1:80", "10.0.0", "10.0.0.1.5",
      "256.1.1.1",        "010.0.0.1",     " 10.0.0.1",     "10.0.0.1 ",   "",       "::1",
      "10.0.0.1\n",       "1.2.3.4#",      "1..2.3"};
  for (const char* address : rejected) {
    // A new device for each text keeps one result from hiding the next.
    SetupPlixDevice device("192.168.255.249");
    device.updateWithDeviceInfo(Json{{"ip_address", address}});
    EXPECT_EQ(device.ipAddress(), "192.168.255.249") << address;
  }
  SetupPlixDevice device("192.168.255.249");
  // The explicit length of 13 keeps the embedded NUL and the text after it. Read as a C string it
  // would end at the NUL and look like a valid 10.0.0.1.
  device.updateWithDeviceInfo(Json{{"ip_address", std::string("10.0.0.1\0evil", 13)}});
  EXPECT_EQ(device.ipAddress(), "192.168.255.249");
  // Includes both ends of the range; the check concerns the form of the address, not whether a
  // host could have it.
  for (const char* address : {"10.0.0.7", "0.0.0.0", "255.255.255.255", "192.168.1.100"}) {
    SetupPlixDevice device("192.168.255.249");
    device.updateWithDeviceInfo(Json{{"ip_address", address}});
    EXPECT_EQ(device.ipAddress(), address);
  }
}

TEST(SetupPlixDeviceTest, AnIconIsTakenOnlyWhenCompleteAndNoneIsKnownYet) {
  // Wraps an icon as {"detail": {"icon": ...}}, the only place in a reply where these tests supply
  // one.
  const auto reply = [](Json icon) { return Json{{"detail", {{"icon", std::move(icon)}}}}; };
  const Json good = {{"width", 98}, {"height", 55}, {"depth", 32}, {"url", "http://a/i.png"}};
  std::vector<Json> incomplete;
  // Each key gives two bad icons, one without it and one with it zero or empty. With the negative
  // depth added below, nine are tried.
  for (const char* key : {"width", "height", "depth", "url"}) {
    Json missing = good;
    missing.erase(key);
    incomplete.push_back(missing);
    Json zero = good;
    // Comparing with a std::string compares the characters; two const char* values would compare
    // addresses.
    zero[key] = key == std::string("url") ? Json("") : Json(0);
    incomplete.push_back(zero);
  }
  Json negative = good;
  negative["depth"] = -4;
  incomplete.push_back(negative);
  for (const Json& icon : incomplete) {
    SetupPlixDevice device("10.0.0.7");
    device.updateWithDeviceInfo(reply(icon));
    EXPECT_FALSE(device.icons().has_value()) << icon.dump();
  }
  SetupPlixDevice device("10.0.0.7");
  // An icon that is already known stays, even though the reply's own icon is complete.
  device.setIcons(std::vector<SSDPDeviceIcon>{SSDPDeviceIcon(1, 1, 1, "http://a/old.png")});
  device.updateWithDeviceInfo(reply(good));
  EXPECT_EQ(device.icons()->front().url(), "http://a/old.png");
}

TEST(SetupPlixDeviceTest, KnownSetupProtocolNeedsVersionFiveOrLessAndNoEthernet) {
  const struct {
    long version;
    bool ethernet;
    bool known;
  } cases[] = {{5, false, true}, {6, false, false}, {5, true, false}, {-1, false, true}};
  for (const auto& c : cases) {
    SetupPlixDevice device("10.0.0.7");
    device.updateWithDeviceInfo(Json{{"version", c.version}, {"ethernet_connected", c.ethernet}});
    EXPECT_EQ(device.hasKnownSetupProtocol(), c.known) << c.version << " " << c.ethernet;
  }
}

// The discovered port 1234 is not carried over, and neither are the icons. Because an icon is
// accepted only while none is known, leaving them out lets a later device-info reply supply its
// own.
TEST(SetupPlixDeviceTest, ADiscoveredDeviceGivesItsAddressAndNamesOnTheServicePort) {
  SSDPDevice discovered("10.0.0.9", 1234);
  discovered.setDeviceID("id");
  discovered.setFriendlyName("Den");
  discovered.setManufacturer("Veltra");
  discovered.setModelName("Kestrelbox");
  discovered.setIcons(std::vector<SSDPDeviceIcon>{SSDPDeviceIcon(1, 1, 1, "http://a/i.png")});
  const SetupPlixDevice device(discovered);
  EXPECT_EQ(device.ipAddress(), "10.0.0.9");
  EXPECT_EQ(device.servicePort(), 8009u);
  EXPECT_EQ(device.deviceID(), "id");
  EXPECT_EQ(device.friendlyName(), "Den");
  EXPECT_EQ(device.manufacturer(), "Veltra");
  EXPECT_EQ(device.modelName(), "Kestrelbox");
  EXPECT_FALSE(device.icons().has_value());
}

}  // namespace
