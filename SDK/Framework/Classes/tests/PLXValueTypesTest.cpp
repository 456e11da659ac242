/*
 * Checks the value types that describe devices, applications, images, launch options and filters.
 * Most tests follow the same path: build a value from JSON or by constructor, read it back, then
 * send it through its archive form and compare. They also fix which fields take part in equality,
 * which often differ from the fields that are stored. Bad input is handled in two ways: parsing
 * and decoding return nothing, while constructors given contradictory arguments end the process.
 */
#include <gtest/gtest.h>

#include "SDK/Framework/Classes/PLXApplicationStatus.h"
#include "SDK/Framework/Classes/PLXDevice.h"
#include "SDK/Framework/Classes/PLXFilterCriteria.h"
#include "SDK/Framework/Classes/PLXImage.h"
#include "SDK/Framework/Classes/PLXLaunchOptions.h"
#include "SDK/Framework/Classes/PLXLocaleAdditions.h"
#include "SDK/Framework/Classes/PLXReceiverStatus.h"

namespace {

using platform::Json;

// The parse result is used without a check, so the text must be a valid URL.
platform::Url url(const char* text) {
  return *platform::Url::parse(text);
}

TEST(PLXImageTest, JSONFormsAndArchive) {
  // Sizes are optional in the JSON and read as 0 when missing; the URL is required and must be a
  // parsable string.
  const auto image = PLXImage::fromJSONObject(Json::parse(R"({"url": "http://h/i.png"})"));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 0);
  EXPECT_EQ(image->height(), 0);
  const PLXImage sized(url("http://h/i.png"), 10, 20);
  EXPECT_EQ(sized.JSONObject().dump(), R"({"url":"http://h/i.png","width":10,"height":20})");
  EXPECT_EQ(PLXImage::fromJSONObject(sized.JSONObject()), sized);
  EXPECT_EQ(PLXImage::decode(sized.encode()), sized);
  EXPECT_FALSE(PLXImage::fromJSONObject(Json::array()));
  EXPECT_FALSE(PLXImage::fromJSONObject(Json::parse(R"({"url": 5})")));
  EXPECT_FALSE(PLXImage::fromJSONObject(Json::parse(R"({"url": "a b"})")));
  EXPECT_FALSE(PLXImage::fromJSONObject(Json::parse(R"({"url": "http://h", "width": -1})")));
  EXPECT_EQ(sized.hash(), PLXImage(url("http://h/i.png"), 10, 20).hash());
  EXPECT_NE(sized.hash(), PLXImage(url("http://h/i.png"), 10, 21).hash());
  // The same negative width that makes parsing return nothing above is fatal in the constructor,
  // so callers must check sizes before building an image directly.
  EXPECT_DEATH(PLXImage(url("http://h"), -1, 0), "width and height must be non-negative");
}

TEST(PLXLaunchOptionsTest, DefaultsArchiveAndEquality) {
  const PLXLaunchOptions defaults;
  EXPECT_EQ(defaults.languageCode(), plx_preferredLanguageCode());
  EXPECT_FALSE(defaults.relaunchIfRunning());
  EXPECT_TRUE(PLXLaunchOptions(true).relaunchIfRunning());
  const PLXLaunchOptions none(std::nullopt, true);
  // A missing language is left out of the archive instead of being stored as null, and decoding
  // brings it back as missing, not as the preferred language.
  EXPECT_EQ(none.encode().dump(), R"({"relaunchIfRunning":true})");
  EXPECT_EQ(PLXLaunchOptions::decode(none.encode()), none);
  EXPECT_EQ(PLXLaunchOptions::decode(PLXLaunchOptions("fr", false).encode()),
            PLXLaunchOptions("fr", false));
  EXPECT_NE(none, PLXLaunchOptions("fr", true));
  // The value is 17 * 31 * 31. It is fixed exactly, so any change to how the hash is combined
  // shows up here.
  EXPECT_EQ(PLXLaunchOptions(std::nullopt, false).hash(), 16337u);
}

TEST(PLXSenderApplicationInfoTest, FromJSON) {
  const auto info = PLXSenderApplicationInfo::fromJSONObject(
      Json::parse(R"({"platform": 2, "package": "com.a", "url": "a://b"})"));
  ASSERT_TRUE(info);
  EXPECT_EQ(*info, PLXSenderApplicationInfo(2, "com.a", url("a://b")));
  // Every field is optional: an empty object gives platform 0 with no package and no URL. A
  // platform number outside the accepted range, such as 4 or -1, makes the whole object invalid.
  const auto bare = PLXSenderApplicationInfo::fromJSONObject(Json::object());
  ASSERT_TRUE(bare);
  EXPECT_EQ(*bare, PLXSenderApplicationInfo(0, std::nullopt, std::nullopt));
  EXPECT_EQ(bare->hash(), 506447u);
  EXPECT_FALSE(PLXSenderApplicationInfo::fromJSONObject(Json::parse(R"({"platform": 4})")));
  EXPECT_FALSE(PLXSenderApplicationInfo::fromJSONObject(Json::parse(R"({"platform": -1})")));
  EXPECT_FALSE(PLXSenderApplicationInfo::fromJSONObject(Json("x")));
}

TEST(PLXReceiverStatusTest, ReadsTheStatusObject) {
  // A volume of any type makes hasVolume true, even the number 3, which then reads as level 0. The
  // two input states have three values: -1 when the key is missing, 1 for true, and 0 for false or
  // for a value that is not a boolean, such as "yes" or null.
  const struct {
    const char* json;
    bool hasVolume;
    float volume;
    bool muted;
    int activeInput;
    int standby;
  } cases[] = {
      {R"({})", false, 0, false, -1, -1},
      {R"({"volume": {}})", true, 0, false, -1, -1},
      {R"({"volume": 3})", true, 0, false, -1, -1},
      {R"({"volume": {"level": 0.25, "muted": true}})", true, 0.25f, true, -1, -1},
      {R"({"isStandBy": false, "isActiveInput": true})", false, 0, false, 1, 0},
      {R"({"isStandBy": "yes", "isActiveInput": null})", false, 0, false, 0, 0},
  };
  for (const auto& c : cases) {
    const PLXReceiverStatus status(Json::parse(c.json));
    EXPECT_EQ(status.hasVolume(), c.hasVolume) << c.json;
    EXPECT_EQ(status.volume(), c.volume) << c.json;
    EXPECT_EQ(status.muted(), c.muted) << c.json;
    EXPECT_EQ(status.activeInputStatus(), c.activeInput) << c.json;
    EXPECT_EQ(status.standbyStatus(), c.standby) << c.json;
  }
  // The third constructor argument is left out of equality, while a difference in the second makes
  // two statuses unequal.
  EXPECT_EQ(PLXReceiverStatus(0.5f, false, true, 1, 0),
            PLXReceiverStatus(0.5f, false, false, 1, 0));
  EXPECT_NE(PLXReceiverStatus(0.5f, false, true, 1, 0), PLXReceiverStatus(0.5f, true, true, 1, 0));
  const std::string text = PLXReceiverStatus().description();
  EXPECT_NE(text.find(":PLXReceiverStatus> vol:0.000000, muted:0, activeInputStatus:-1, "
                      "standbyStatus:-1"),
            std::string::npos);
}

// Unusable list entries are skipped one by one without spoiling the rest: the image with URL 7 and
// the namespaces without a text name vanish. Among the sender apps the first one with platform 2
// is chosen, so "p2" wins over both "p1" before it and "p3" after it.
TEST(PLXApplicationStatusTest, OnlyTheFirstApplicationCounts) {
  const Json status = Json::parse(R"({"applications": [
    {"appId": "A1", "displayName": "Films", "sessionId": "s1", "statusText": "Playing",
     "appImages": [{"url": "http://h/i"}, {"url": 7}],
     "namespaces": [{"name": "urn:x-plix:a"}, {"other": 1}, {"name": 5}, "urn:x-plix:b"],
     "senderApps": [{"platform": 1, "package": "p1"}, {"platform": 9},
                    {"platform": 2, "package": "p2"}, {"platform": 2, "package": "p3"}]},
    {"appId": "A2"}]})");
  const PLXApplicationStatus app(status);
  ASSERT_TRUE(app.metadata());
  const PLXApplicationMetadata& metadata = *app.metadata();
  EXPECT_EQ(metadata.applicationID(), "A1");
  EXPECT_EQ(metadata.applicationName(), "Films");
  EXPECT_EQ(metadata.images(), std::vector<PLXImage>{PLXImage(url("http://h/i"), 0, 0)});
  EXPECT_EQ(metadata.namespaces(), std::vector<std::string>{"urn:x-plix:a"});
  EXPECT_EQ(metadata.senderAppIdentifier(), "p2");
  EXPECT_EQ(metadata.senderAppLaunchURL(), std::nullopt);
  EXPECT_EQ(app.sessionID(), "s1");
  EXPECT_EQ(app.transportID(), "");
  EXPECT_EQ(app.statusText(), "Playing");
  EXPECT_NE(metadata.description().find(":PLXApplicationMetadata> Films (A1)"), std::string::npos);

  // Absent lists and empty lists are kept apart: no "namespaces" key gives no value, while an
  // empty array gives an empty list.
  const auto bare = PLXApplicationMetadata::fromJSONObject(Json::object());
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->images());
  EXPECT_FALSE(bare->namespaces());
  EXPECT_FALSE(bare->senderApplicationInfo());
  EXPECT_EQ(
      PLXApplicationMetadata::fromJSONObject(Json::parse(R"({"namespaces": []})"))->namespaces(),
      std::vector<std::string>{});
  EXPECT_FALSE(PLXApplicationMetadata::fromJSONObject(Json(1)));

  // An empty list, or a first entry that is not an object, gives the same result as a status built
  // from nothing.
  EXPECT_EQ(PLXApplicationStatus(Json::parse(R"({"applications": []})")), PLXApplicationStatus());
  EXPECT_EQ(PLXApplicationStatus(Json::parse(R"({"applications": [3]})")), PLXApplicationStatus());
  EXPECT_FALSE(PLXApplicationStatus().metadata());
}

TEST(PLXApplicationMetadataTest, EqualityAndHash) {
  const PLXApplicationMetadata a("A", "N", std::nullopt, std::vector<std::string>{"x"},
                                 std::nullopt);
  const PLXApplicationMetadata b("A", "N", std::nullopt, std::vector<std::string>{"x"},
                                 std::nullopt);
  // Differs from the other two only in its empty namespace list, so the inequality below proves
  // that namespaces are compared.
  const PLXApplicationMetadata c("A", "N", std::nullopt, std::vector<std::string>{}, std::nullopt);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  EXPECT_NE(a, c);
}

// Fills in every field the tests look at. Status and status text are set to something other than
// their defaults so that a copy or archive that drops them can be noticed.
std::shared_ptr<PLXDevice> sampleDevice() {
  auto device = std::make_shared<PLXDevice>("10.0.0.2", 8009);
  device->setDeviceID("id-1");
  device->setFriendlyName("Den");
  device->setModelName("K1");
  device->setIcons(std::vector<PLXImage>{PLXImage(url("http://10.0.0.2/icon.png"), 32, 32)});
  device->setCapabilities(5);
  device->setStatus(1);
  device->setStatusText("Films");
  return device;
}

TEST(PLXDeviceTest, SameDeviceEqualityAndCopies) {
  const auto device = sampleDevice();
  auto renamed = device->copy();
  renamed->setFriendlyName("Kitchen");
  // Renaming makes the devices unequal, but they still count as the same device.
  EXPECT_TRUE(device->isSameDeviceAs(*renamed));
  EXPECT_NE(*device, *renamed);

  // copy() leaves out the status and its text, so the copy starts at 0 with no text and is unequal
  // to its source. copyFrom() does carry them over, which makes the two equal again.
  auto copy = device->copy();
  EXPECT_EQ(copy->status(), 0);
  EXPECT_FALSE(copy->statusText());
  EXPECT_EQ(copy->icons(), device->icons());
  EXPECT_NE(*copy, *device);
  copy->copyFrom(*device);
  EXPECT_EQ(*copy, *device);
  // Icons do not count in equality, which is why tests that care about them compare them
  // separately.
  copy->setIcons(std::nullopt);
  EXPECT_EQ(*copy, *device);

  // Same address and device ID but another port, 8010 instead of 8009, so it is a different
  // device.
  PLXDevice other("10.0.0.2", 8010);
  other.setDeviceID("id-1");
  EXPECT_FALSE(device->isSameDeviceAs(other));
  // Without a device ID two devices are not the same, even with equal address and port.
  EXPECT_FALSE(PLXDevice("10.0.0.3", 1).isSameDeviceAs(PLXDevice("10.0.0.3", 1)));
  EXPECT_NE(device->description().find(":PLXDevice> Den (id-1)"), std::string::npos);
}

TEST(PLXDeviceTest, ArchiveKeepsAllButTheStatus) {
  const auto device = sampleDevice();
  const Json archive = device->encode();
  EXPECT_EQ(archive.dump(),
            R"({"ip_address":"10.0.0.2","service_port":8009,"device_id":"id-1",)"
            R"("friendly_name":"Den","model_name":"K1","icons":[{"url":"http://10.0.0.2/icon.png",)"
            R"("width":32,"height":32}],"capabilities":5})");
  const auto decoded = PLXDevice::decode(archive);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->status(), 0);
  EXPECT_FALSE(decoded->statusText());
  EXPECT_EQ(decoded->icons(), device->icons());
  // The archive does not hold the status, so it has to be cleared on the original before the two
  // can be equal.
  device->setStatus(0);
  device->setStatusText(std::nullopt);
  EXPECT_EQ(*decoded, *device);
  EXPECT_FALSE(PLXDevice::decode(Json::array()));
}

// The sample has capabilities 5, binary 101. One shared bit is enough: 6 (110) matches through the
// bit for 4, while 2 (010) shares none and 0 has no bits to share.
TEST(PLXDeviceTest, Capabilities) {
  const auto device = sampleDevice();
  EXPECT_TRUE(device->hasCapability(4));
  EXPECT_TRUE(device->hasCapability(6));
  EXPECT_FALSE(device->hasCapability(2));
  EXPECT_FALSE(device->hasCapability(0));
}

TEST(PLXFilterCriteriaTest, FactoriesArchiveAndDescription) {
  const auto available = PLXFilterCriteria::criteriaForAvailableApplicationWithID("A");
  EXPECT_EQ(available.availableApplicationIDs(), std::vector<std::string>{"A"});
  const auto running =
      PLXFilterCriteria::criteriaForRunningApplicationWithID("A", {"urn:x-plix:a", "urn:x-plix:b"});
  EXPECT_EQ(PLXFilterCriteria::decode(running.encode()), running);
  EXPECT_EQ(PLXFilterCriteria::decode(available.encode()), available);
  EXPECT_NE(running, available);
  EXPECT_EQ(running.hash(), PLXFilterCriteria::criteriaForRunningApplicationWithID(
                                "A", {"urn:x-plix:a", "urn:x-plix:b"})
                                .hash());
  EXPECT_NE(running.description().find(
                "> availableApps: (null), runningApp: A, namespaces: urn:x-plix:a,urn:x-plix:b"),
            std::string::npos);
  // Criteria with nothing set are allowed, and their hash is the bare starting value 17.
  EXPECT_EQ(PLXFilterCriteria(std::nullopt, std::nullopt, std::nullopt).hash(), 17u);
  // With only namespaces given, no application ID is set, so the filter is not tied to one
  // application.
  const auto anyApp =
      PLXFilterCriteria::criteriaForRunningApplicationWithSupportedNamespaces({"n"});
  EXPECT_FALSE(anyApp.runningApplicationID());
}

TEST(PLXFilterCriteriaTest, RefusesContradictions) {
  using Strings = PLXFilterCriteria::Strings;
  EXPECT_DEATH(PLXFilterCriteria(Strings{}, std::nullopt, std::nullopt),
               "you must supply at least one app ID");
  EXPECT_DEATH(PLXFilterCriteria(Strings{"A"}, std::nullopt, Strings{"n"}),
               "Filtering by namespace not supported for available applications");
  EXPECT_DEATH(PLXFilterCriteria(std::nullopt, "A", Strings{}),
               "When filtering for running applications, you must supply a list of namespaces.");
  // The first three archives break the rules the constructor enforces, but decoding returns
  // nothing instead of ending the process. The last two hold a value of the wrong type; here a
  // single bad namespace rejects the whole archive, unlike the lists in an application status.
  for (const char* archive : {R"({"availableApplicationIDs": []})",
                              R"({"availableApplicationIDs": ["A"], "namespaces": ["n"]})",
                              R"({"runningApplicationID": "A"})", R"({"namespaces": ["n", 5]})",
                              R"({"runningApplicationID": 5, "namespaces": ["n"]})"})
    EXPECT_FALSE(PLXFilterCriteria::decode(Json::parse(archive))) << archive;
}

}  // namespace
