/*
 * Checks the idle screen's value types and small helpers without a manager or a server: message
 * defaults and lookups, device copies, log redaction, thumbnail authorization, schema annotations,
 * place URLs and link opening. Each test builds its own objects, so the tests share no state and
 * can run in any order. Where a helper hands work on, a fake counts or records what reached it,
 * and the test reads that to see which way the helper decided.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <type_traits>

#include "halcrest_homescreen_root.pb.h"
#include "halcrest_jspb_root.pb.h"
#include "halcrest_ruvo_service_root.pb.h"
#include "halcrest_second_screen_communication_root.pb.h"
#include "idle-screen/HalcrestContentURLOpener.h"
#include "idle-screen/HalcrestLogRedaction.h"
#include "idle-screen/HalcrestPlacesRequests.h"
#include "idle-screen/HalcrestPlixDevice.h"
#include "idle-screen/HalcrestThumbnailFetchers.h"
#include "idle-screen/UserSettingsLookup.h"
#include "idle-screen/tests/IdleScreenTestSupport.h"
#include "tests/fixtures/FakeUrlLauncher.h"
#include "tests/fixtures/ScopedTemporaryDirectory.h"

namespace {

TEST(HalcrestMessagesTest, AbsentFieldsReadTheirSchemaDefaults) {
  // Reading an unset field gives the default from the schema and does not mark the field as set.
  EXPECT_EQ(halcrest::GetSecondScreenExperienceResponse().topictype(), halcrest::Curated);
  EXPECT_EQ(halcrest::UserDeviceAssociationRequest().mode(), halcrest::Link);
  const halcrest::HomeScreenUpdate update;
  EXPECT_EQ(update.defaultslideshowperiodinseconds(), 300);
  EXPECT_EQ(update.firstimageslideshowperiodinseconds(), 300);
  // An enum value outside the list is not taken as that enum.
  EXPECT_FALSE(halcrest::TopicSource_IsValid(14));
  EXPECT_TRUE(halcrest::SettingType_IsValid(9));
}

TEST(HalcrestMessagesTest, UserSettingsLookupsReadAndChangeTheFirstEntryOnly) {
  halcrest::UserSettings settings;
  halcrest::setEnabledForSettingId(settings, true, halcrest::WeatherId);
  // The second call finds the entry made by the first and changes it, so the count stays at one.
  halcrest::setEnabledForSettingId(settings, false, halcrest::WeatherId);
  ASSERT_EQ(settings.usersetting_size(), 1);
  EXPECT_FALSE(settings.usersetting(0).enabled());

  // Added directly, because the helper would reuse the existing entry. With two entries for one
  // id, lookups and changes have to keep to the first.
  auto* duplicate = settings.add_usersetting();
  duplicate->set_settingid(halcrest::WeatherId);
  duplicate->set_enabled(true);
  halcrest::setEnabledForSettingId(settings, true, halcrest::WeatherId);
  EXPECT_TRUE(settings.usersetting(0).enabled());
  EXPECT_EQ(halcrest::settingWithSettingId(settings, halcrest::WeatherId),
            &settings.usersetting(0));

  EXPECT_EQ(halcrest::settingWithSettingId(settings, halcrest::NewsId), nullptr);
  EXPECT_EQ(settings.usersetting_size(), 2);
  // Passing true creates the missing entry; without it the lookup above returned null and left the
  // list alone. The new entry has enabled written out as false, not merely defaulted.
  auto* created = halcrest::settingWithSettingId(settings, halcrest::NewsId, true);
  ASSERT_NE(created, nullptr);
  EXPECT_FALSE(created->enabled());
  EXPECT_TRUE(created->has_enabled());
  EXPECT_EQ(settings.usersetting_size(), 3);
}

TEST(HalcrestPlixDeviceTest, CopyKeepsIdentityAndDropsLiveState) {
  HalcrestPlixDevice device;
  device.setIPAddress("10.0.0.7");
  device.setDeviceID("dev-1");
  device.setFriendlyName("Den");
  device.setAppDeviceID("app-1");
  device.setTimeLinkedWithUser(1234.5);
  device.setOnline(true);
  device.setIsLinked(true);
  device.setContent(halcrest::GetSecondScreenExperienceResponse());
  device.setApplicationMetadata(PLXApplicationMetadata("A", "App", {}, {}, {}));

  // The cast succeeds just when copy made the derived type, so a copy cut down to the base class
  // would give null here.
  const auto copy = std::dynamic_pointer_cast<HalcrestPlixDevice>(device.copy());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->appDeviceID(), "app-1");
  EXPECT_EQ(copy->timeLinkedWithUser(), 1234.5);
  EXPECT_FALSE(copy->online());
  EXPECT_FALSE(copy->isLinked());
  EXPECT_FALSE(copy->content());
  EXPECT_FALSE(copy->applicationMetadata());
  EXPECT_EQ(copy->servicePort(), SetupPlixDevice::kServicePort);
  // Live state takes no part in equality.
  EXPECT_TRUE(*copy == device);
  // Equal objects must have equal hashes, so the hash has to leave out the same live state as
  // equality does.
  EXPECT_EQ(copy->hash(), device.hash());
}

TEST(HalcrestLogRedactionTest, TokenValuesNeverReachTheLog) {
  const auto logged = halcrest_redactedMessageForLog(
      R"({"type":"LINK","accessToken":"ya29.secret","auth":{"refresh_token":"1//secret2"},)"
      R"("user":"ann"})");
  // Both token values contain this word, the nested one included, so a single search covers them.
  // The user field must survive, which rules out dropping the whole message.
  EXPECT_EQ(logged.find("secret"), std::string::npos) << logged;
  EXPECT_NE(logged.find("\"user\":\"ann\""), std::string::npos);
  // Text that does not parse as JSON is redacted too, not passed through as it is.
  EXPECT_EQ(halcrest_redactedMessageForLog("token=abc not json").find("abc"), std::string::npos);
}

TEST(HalcrestThumbnailFetchersTest, AuthorizesOnlyHttpsHostsOnTheAllowList) {
  const auto user = std::make_shared<idletest::FakeUserFetchers>();
  const HalcrestThumbnailFetchers thumbnails(user, {"photos.veltra.com"});
  struct Case {
    const char* url;
    bool authorized;
  };
  // The cases show that the host is compared without regard to case, that plain http is refused
  // even for a listed host, and that the whole host has to match, not just its beginning.
  for (const auto& c : {Case{"https://photos.veltra.com/a.jpg", true},
                        Case{"https://PHOTOS.veltra.com/a.jpg", true},
                        Case{"http://photos.veltra.com/a.jpg", false},
                        Case{"https://photos.veltra.com.evil.test/a.jpg", false},
                        Case{"https://evil.test/a.jpg", false}}) {
    // The counter shows where the fetcher came from: it rises by one when the user's fetchers
    // supplied it and stays put for an unauthorized URL, which still gets a working fetcher.
    const int before = user->plainFetchers;
    const auto fetcher = thumbnails.fetcherForURL(*platform::Url::parse(c.url));
    ASSERT_NE(fetcher, nullptr) << c.url;
    EXPECT_TRUE(fetcher->shouldFetchInBackground());
    EXPECT_EQ(user->plainFetchers - before, c.authorized ? 1 : 0) << c.url;
  }
}

TEST(HalcrestSchemaTest, TheScriptAnnotationsAreCarriedByTheRootsThatImportThem) {
  EXPECT_TRUE(halcrest::JsType_IsValid(halcrest::Integer));
  EXPECT_FALSE(halcrest::JsType_IsValid(3));
  // Each annotation is written into the options of its kind under its own number.
  const auto* message = halcrest::GetSecondScreenExperienceRequest::descriptor();
  std::decay_t<decltype(message->field(0)->options())> fieldOptions;
  fieldOptions.SetExtension(halcrest::jstype, halcrest::Integer);
  fieldOptions.SetExtension(halcrest::mapKey, "k");
  // Protobuf writes a tag and then the value for each extension, in field number order, so jstype
  // comes before mapKey; the text k has its length in front. A changed extension number would
  // change the tag bytes and fail here.
  EXPECT_EQ(fieldOptions.SerializeAsString(), std::string("\xb8\xd2\x08\x64\xc2\xd2\x08\x01k", 9));
  std::decay_t<decltype(message->options())> messageOptions;
  messageOptions.SetExtension(halcrest::builder, true);
  EXPECT_EQ(messageOptions.SerializeAsString(), std::string("\xf8\xa1\xa9\x55\x01", 5));
  std::decay_t<decltype(message->file()->options())> fileOptions;
  fileOptions.SetExtension(halcrest::jsNamespace, "n");
  EXPECT_EQ(fileOptions.SerializeAsString(), std::string("\xb2\xd2\x08\x01n", 5));

  // Looks at direct dependencies by file name, so an import reached through another file does not
  // count.
  const auto imports = [](const auto* file) {
    for (int i = 0; i < file->dependency_count(); ++i)
      if (file->dependency(i)->name() == "halcrest_jspb_root.proto") return true;
    return false;
  };
  EXPECT_TRUE(imports(halcrest::TopicSource_descriptor()->file()));
  EXPECT_TRUE(imports(message->file()));
  EXPECT_TRUE(imports(halcrest::UserDeviceAssociationRequest::descriptor()->file()));
}

TEST(HalcrestPlacesRequestsTest, KeyComesFromSettingsAndEveryValueIsEscapedAlone) {
  // Declared before the defaults that keep their file in it, so the directory is removed after
  // they are gone.
  const kbtest::ScopedTemporaryDirectory directory("halcrest-places-");
  platform::UserDefaults defaults(directory.path() / "defaults.json");
  EXPECT_FALSE(HalcrestPlacesRequests::fromDefaults(defaults));
  defaults.setString(HalcrestPlacesRequests::kAPIKeyDefaultsKey, "K3y-value_0123456789");
  defaults.setString(HalcrestPlacesRequests::kHostDefaultsKey, "places.test");
  const auto places = HalcrestPlacesRequests::fromDefaults(defaults);
  ASSERT_TRUE(places);

  // The ampersand and equals sign become %26 and %3D, so the text stays inside input and cannot
  // add a second key parameter. The ü is escaped as its two UTF-8 bytes, %C3%BC.
  const auto url = places->autocompleteURL("Zürich&key=stolen", "de-CH");
  EXPECT_EQ(url.description(),
            "https://places.test/maps/api/place/autocomplete/json?input=Z%C3%BCrich%26key%3Dstolen"
            "&types=%28cities%29&language=de-CH&key=K3y-value_0123456789");
  EXPECT_EQ(places->placeDetailsURL("ChIJ 1", "en").query(),
            "placeid=ChIJ%201&language=en&key=K3y-value_0123456789");
  const auto logged = places->description(url);
  EXPECT_EQ(logged.find("K3y-value"), std::string::npos);
  EXPECT_NE(logged.find("key=<redacted>"), std::string::npos);
}

TEST(HalcrestPlacesRequestsTest, AHostSettingThatIsNoHostIsRefusedNotFatal) {
  const kbtest::ScopedTemporaryDirectory directory("halcrest-places-");
  platform::UserDefaults defaults(directory.path() / "hosts.json");
  defaults.setString(HalcrestPlacesRequests::kAPIKeyDefaultsKey, "key");
  // A host may carry a port, and an IPv6 address needs brackets. Anything that would bring in
  // another part of a URL, such as a path, user name, fragment or scheme, yields no value.
  const std::pair<const char*, bool> cases[] = {
      {"places.test", true},
      {"127.0.0.1:8443", true},
      {"[::1]:8443", true},
      {"not a host", false},
      {"", false},
      {"places.test/other?x=", false},
      {"user@places.test", false},
      {"places.test#x", false},
      {"https://places.test", false},
  };
  for (const auto& [host, accepted] : cases) {
    defaults.setString(HalcrestPlacesRequests::kHostDefaultsKey, host);
    const auto places = HalcrestPlacesRequests::fromDefaults(defaults);
    EXPECT_EQ(places.has_value(), accepted) << host;
    if (places) {
      EXPECT_EQ(places->autocompleteURL("x", "en").path(), "/maps/api/place/autocomplete/json");
    }
  }
}

TEST(HalcrestContentURLOpenerTest, OpensOnlyWebAndConfiguredAppSchemes) {
  const auto launcher = std::make_shared<kbtest::FakeUrlLauncher>();
  // The launcher claims to handle file and javascript as well, so their refusal below has to come
  // from the opener.
  launcher->setHandledSchemes({"http", "https", "file", "kestrelbox", "javascript"});
  const HalcrestContentURLOpener opener({"kestrelbox"}, launcher);
  EXPECT_TRUE(opener.openURL("https://www.veltra.com/a"));
  EXPECT_TRUE(opener.openURL("HTTP://www.veltra.com/b"));
  EXPECT_TRUE(opener.openURL("kestrelbox://open"));
  EXPECT_FALSE(opener.openURL("file:///etc/passwd"));
  EXPECT_FALSE(opener.openURL("javascript:alert(1)"));
  EXPECT_FALSE(opener.openURL("not a url"));
  // Just the three accepted links reached the launcher; the refused ones were stopped before it.
  EXPECT_EQ(launcher->openedUrls().size(), 3u);
}

}  // namespace
