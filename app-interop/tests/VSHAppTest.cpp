/*
 * Checks how an app built from a JSON row reads its fields, picks a rule set and turns links into
 * app, x-callback and store URLs. Most tests share one row that mixes valid entries with malformed
 * ones, so dropping bad entries is tested along with using good ones. Which schemes can be opened
 * comes from a fake launcher; changing them is how a test "installs" an app or a version. The
 * screen scale and the store host are global and are set back after use.
 */
#include "app-interop/VSHApp.h"

#include <gtest/gtest.h>

#include "platform/gfx/GraphicsContextStack.h"
#include "tests/fixtures/FakeUrlLauncher.h"

namespace {

using platform::Json;
using platform::Url;

Url checkedUrl(const std::string& text) {
  auto parsed = Url::parse(text);
  EXPECT_TRUE(parsed) << text;
  return *parsed;
}

// Several entries are wrong on purpose: an empty and a numeric localized name, a numeric tag, a
// text that is no icon address, action parameters that do not split in two, a rule without a
// source scheme and a rule that is no dictionary. Correcting them would take away what the tests
// check.
Json mapsRow() {
  return Json::parse(R"json({
    "AppName": "Maps", "AppPriority": 20, "AuthUserEnabled": true, "StoreID": "123",
    "LocalizedAppNames": {"de": "Karten", "fr": "", "xx": 5},
    "Tags": ["maps", 7, "travel"],
    "AdditionalData": {"k": "v"},
    "AppIconURLs": ["https://cdn.ex/maps-60x60-2x.png", "https://cdn.ex/maps-60x60-3x.png",
                    "https://cdn.ex/maps-29x29-1x.png", "not an icon"],
    "IsSecureURLEnabled": true,
    "Mapping": [
      {"SourceScheme": "http https",
       "SourcePattern": "^https?://maps\\.example\\.$TLD$/(\\w+)",
       "DestinationPattern": "vmaps://$1?h=%host%&q=%param_q%"},
      {"SourceScheme": "https",
       "x-callback-url": {"x-Scheme": "vmaps-x", "x-Action": "open", "x-ParameterName": "url",
                          "x-ActionParameters": ["h=%host%", "bad", "a=b=c"]}},
      {"SourceScheme": "mailto", "DestinationScheme": "vmail"},
      {"SourceScheme": "geo", "DestinationScheme": "vgeo", "DestinationURLParameter": "u"},
      {"DestinationScheme": "ignored"},
      "not a dictionary"
    ]
  })json");
}

// Scale 2 makes the "2x" icons the matching ones. The domains are passed in pattern form, so the
// dot in "co\.uk" is already escaped.
class VSHAppTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::GraphicsContextStack::setMainScreenScale(2); }
  void TearDown() override { platform::GraphicsContextStack::setMainScreenScale(1); }

  std::shared_ptr<VSHApp> make(const Json& row) {
    return VSHApp::create(row, {"com", "co\\.uk"}, {}, launcher);
  }

  std::shared_ptr<kbtest::FakeUrlLauncher> launcher = std::make_shared<kbtest::FakeUrlLauncher>();
};

TEST_F(VSHAppTest, ReadsTheRowAndFallsBackOnWrongTypes) {
  // The name is the one field that must be right: a number or a missing name gives no app at all,
  // while other wrong types fall back to defaults.
  EXPECT_FALSE(make(Json::parse(R"json({"AppName": 3})json")));
  EXPECT_FALSE(make(Json::object()));

  const auto app = make(mapsRow());
  ASSERT_TRUE(app);
  EXPECT_EQ(app->name(), "Maps");
  EXPECT_EQ(app->priority(), 20);
  EXPECT_TRUE(app->isAuthUserEnabled());
  EXPECT_FALSE(app->isSystemApp());
  EXPECT_TRUE(app->isHidden());  // enabled at creation
  EXPECT_EQ(app->tags(), (std::set<std::string>{"maps", "travel"}));
  // The numeric name is dropped but the empty one is kept in the map; only the lookup for "fr"
  // replaces it with the plain name.
  EXPECT_EQ(app->localizedNames(),
            (std::map<std::string, std::string>{{"de", "Karten"}, {"fr", ""}}));
  EXPECT_EQ(app->localizedNameForLanguage("de"), "Karten");
  EXPECT_EQ(app->localizedNameForLanguage("fr"), "Maps");
  // Only the "2x" address survives at this scale, so the 3x file does not overwrite the 60x60
  // entry and 29x29, offered in 1x alone, is missing.
  EXPECT_EQ(app->appIconURLs(),
            (std::map<std::string, std::string>{{"60x60", "https://cdn.ex/maps-60x60-2x.png"}}));
  // The size is cut to whole points, not rounded: 60.7 by 60.2 looks up "60x60", where rounding
  // would ask for "61x60".
  EXPECT_EQ(app->appIconURLWithSize({60.7f, 60.2f}), "https://cdn.ex/maps-60x60-2x.png");
  EXPECT_EQ(app->appIconURLWithSize({29, 29}), std::nullopt);

  const auto plain = make(Json::parse(
      R"json({"AppName": "P", "AppPriority": "high", "IsSystemApp": "yes", "Tags": "t", "Mapping": 1})json"));
  EXPECT_EQ(plain->priority(), 0);
  EXPECT_FALSE(plain->isSystemApp());
  EXPECT_TRUE(plain->tags().empty());
  // Even an unusable "Mapping" leaves the default rule set in place, just without schemes.
  ASSERT_EQ(plain->mappingAllVersions().size(), 1u);
  EXPECT_TRUE(plain->mappingAllVersions()[0].isDefaultMapping);
  EXPECT_TRUE(plain->activeSchemesMapping().empty());
}

// "http https" yields one rule for each scheme. Together with the separate x-callback rule, https
// has two, kept in the order of the row.
TEST_F(VSHAppTest, SourceSchemesSplitIntoEqualRulesWithTheTldAlternatives) {
  const auto app = make(mapsRow());
  const auto& mapping = app->activeSchemesMapping();
  ASSERT_EQ(mapping.at("http").size(), 1u);
  ASSERT_EQ(mapping.at("https").size(), 2u);
  const auto& http = mapping.at("http")[0];
  const auto& https = mapping.at("https")[0];
  EXPECT_EQ(http.sourcePattern(), "^https?://maps\\.example\\.(?:(?:com)|(?:co\\.uk))/(\\w+)");
  // The description starts with the source scheme, so exchanging the first five characters,
  // "https", for "http" must give the twin rule's text if the two differ in nothing else.
  EXPECT_EQ(http.description(), https.description().replace(0, 5, "http"));
  EXPECT_TRUE(http.shouldSecureURLCall());
  ASSERT_TRUE(http.regexp());
  // Upper case matches because patterns are compiled without regard to case. "couk" fails because
  // the escaped dot in the domain stands for a real dot.
  EXPECT_EQ(http.regexp()->numberOfMatchesInString("HTTP://MAPS.EXAMPLE.CO.UK/x"), 1u);
  EXPECT_EQ(http.regexp()->numberOfMatchesInString("http://maps.example.couk/x"), 0u);
  // "bad" does not split, "a=b=c" splits into three parts: both are left out.
  EXPECT_EQ(mapping.at("https")[1].xCallbackActionParameters(),
            (std::map<std::string, std::string>{{"h", "%host%"}}));
}

TEST_F(VSHAppTest, AppURLsFromPatternsSchemesAndParameters) {
  const auto app = make(mapsRow());
  EXPECT_EQ(
      app->appURLforURL(checkedUrl("https://maps.example.com/place?q=cafe"))->absoluteString(),
      "vmaps://place?h=maps.example.com&q=cafe?q=cafe");
  // Text taken from the link is never read as a group reference.
  EXPECT_EQ(app->appURLforURL(checkedUrl("https://maps.example.com/p?q=$1"))->absoluteString(),
            "vmaps://p?h=maps.example.com&q=$1?q=$1");
  // A destination scheme alone replaces only the scheme; the rest of the link is carried over.
  EXPECT_EQ(app->appURLforURL(checkedUrl("mailto:a@b.c?subject=x"))->absoluteString(),
            "vmail:a@b.c?subject=x");
  // With a URL parameter the whole link, scheme included, is escaped into that parameter instead.
  EXPECT_EQ(app->appURLforURL(checkedUrl("geo:1,2"))->absoluteString(), "vgeo://?u=geo%3A1%2C2");
  // A link the pattern does not take, on a scheme without another rule: none.
  EXPECT_FALSE(app->appURLforURL(checkedUrl("http://other.example.com/x")));
  // No rule for the scheme, but the app registers it: the link itself.
  EXPECT_EQ(app->appURLforURL(checkedUrl("vgeo:here"), "id 1")->absoluteString(),
            "vgeo:here?huid=id%201");
  EXPECT_FALSE(app->appURLforURL(checkedUrl("ftp://x")));
}

// The id is added only when the row enables AuthUserEnabled; the same link with the flag off comes
// out without it.
TEST_F(VSHAppTest, HashedUserIdOnlyForAppsThatTakeIt) {
  const auto app = make(mapsRow());
  EXPECT_EQ(app->appURLforURL(checkedUrl("mailto:a@b.c"), "E")->absoluteString(),
            "vmail:a@b.c?huid=E");
  auto row = mapsRow();
  row["AuthUserEnabled"] = false;
  EXPECT_EQ(make(row)->appURLforURL(checkedUrl("mailto:a@b.c"), "E")->absoluteString(),
            "vmail:a@b.c");

  // The id has to go before the fragment, since text after "#" is no longer part of the query.
  EXPECT_EQ(VSHApp::URLStringWithHashedUserId("E", "a://b?x=1#f"), "a://b?x=1&huid=E#f");
  EXPECT_EQ(VSHApp::URLStringWithHashedUserId("E", "a://b"), "a://b?huid=E");
  // An untidy URL is straightened on the way: the second "?" becomes "&", the "&" inside the id is
  // escaped to "%26", and only the first fragment, "f", is kept.
  EXPECT_EQ(VSHApp::URLStringWithHashedUserId("a&b", "a://b?x?y#f#g"), "a://b?x&y&huid=a%26b#f");
  EXPECT_EQ(VSHApp::URLStringWithHashedUserId(std::nullopt, "a://b?x"), "a://b?x");

  // With a repeated huid a plain URL answers with the first value and an x-callback URL with the
  // last, which agrees with xCallbackURL_queryParameters, where a later key replaces an earlier
  // one.
  EXPECT_EQ(VSHApp::hashedUserIdForURL(checkedUrl("a://b?x=1&huid=a%26b&huid=2")), "a&b");
  EXPECT_EQ(VSHApp::hashedUserIdForURL(checkedUrl("a://x-callback-url/go?huid=1&huid=z%3D")), "z=");
  // A bare key has no value, so it counts as no id, just like a missing key.
  EXPECT_EQ(VSHApp::hashedUserIdForURL(checkedUrl("a://b?huid")), std::nullopt);
  EXPECT_EQ(VSHApp::hashedUserIdForURL(checkedUrl("a://b")), std::nullopt);
}

TEST_F(VSHAppTest, XCallbackURLsCarryTheLinkAndTheRuleParameters) {
  const auto app = make(mapsRow());
  const auto callback =
      app->appXCallbackURLforURL(checkedUrl("https://site.example/a?b=1"), "Kestrel", {},
                                 checkedUrl("me://ok"), {}, {}, {{"extra", std::nullopt}}, "E");
  ASSERT_TRUE(callback);
  // The fixed pairs come first, then the merged parameters in key order: extra, h, huid, url. The
  // caller's null marker is written as a bare "extra", and "%host%" in the rule is filled with the
  // link's host.
  EXPECT_EQ(callback->absoluteString(),
            "vmaps-x://x-callback-url/open?x-source=Kestrel&x-success=me%3A%2F%2Fok&extra&"
            "h=site.example&huid=E&url=https%3A%2F%2Fsite.example%2Fa%3Fb%3D1");
  // The mailto rule has only a destination scheme, so there is no x-callback URL to build from it.
  EXPECT_FALSE(app->appXCallbackURLforURL(checkedUrl("mailto:a@b.c"), {}, {}, {}, {}, {}, {}));
}

// Rules are looked up by the scheme as written: "HTTPS" finds none, even though the rule's pattern
// would ignore case.
TEST_F(VSHAppTest, SecureRulesAnswerByExactScheme) {
  const auto app = make(mapsRow());
  EXPECT_TRUE(app->shouldSecureURL(checkedUrl("https://maps.example.com/x"), false));
  EXPECT_TRUE(app->shouldSecureURL(checkedUrl("https://elsewhere.example/x"), true));
  EXPECT_FALSE(app->shouldSecureURL(checkedUrl("HTTPS://maps.example.com/x"), false));
  EXPECT_FALSE(app->shouldSecureURL(checkedUrl("ftp://x"), false));
}

// Of the five rule sets in the row three count: the default one, "vnotes2" and the store version.
// The set with no rules and the set without a VersionScheme are dropped.
TEST_F(VSHAppTest, InstalledVersionChoosesTheRules) {
  auto row = Json::parse(R"json({
    "AppName": "Notes", "StoreID": "42",
    "Mapping": [{"SourceScheme": "https", "DestinationScheme": "vnotes"}],
    "MappingVersions": [
      {"VersionScheme": "vnotes2", "Mapping": [{"SourceScheme": "https", "DestinationScheme": "vnotes2"}]},
      {"VersionScheme": "vnotes-store", "IsInStoreVersion": true,
       "Mapping": [{"SourceScheme": "https", "DestinationScheme": "vnotes3"}]},
      {"VersionScheme": "empty", "Mapping": []},
      {"Mapping": [{"SourceScheme": "https", "DestinationScheme": "nosentinel"}]}
    ]})json");
  const auto target = checkedUrl("https://n.example/1");

  // Nothing installed: the store version.
  auto app = make(row);
  EXPECT_EQ(app->mappingAllVersions().size(), 3u);
  EXPECT_FALSE(app->isInstalled());
  EXPECT_EQ(app->appURLforURL(target)->absoluteString(), "vnotes3://n.example/1");
  EXPECT_FALSE(app->appLaunchURL());

  // The default set's scheme opens: the default set.
  launcher->setHandledSchemes({"vnotes"});
  app->setSharedApplication(launcher);
  EXPECT_EQ(app->appURLforURL(target)->absoluteString(), "vnotes://n.example/1");
  EXPECT_TRUE(app->isInstalled());
  EXPECT_EQ(app->appLaunchURL()->absoluteString(), "vnotes:");

  // A version whose sentinel opens wins even so.
  launcher->setHandledSchemes({"vnotes", "vnotes2"});
  app->setSharedApplication(launcher);
  EXPECT_EQ(app->appURLforURL(target)->absoluteString(), "vnotes2://n.example/1");

  EXPECT_TRUE(app->canOpenURL(target));
  // The schemes are gathered from every kept rule set, not just the active one: source schemes,
  // destination schemes and sentinels. "empty" and "nosentinel" are missing because their sets
  // were dropped.
  EXPECT_EQ(app->configuredSchemes(),
            (std::set<std::string>{"https", "itms-apps", "vnotes", "vnotes-store", "vnotes2",
                                   "vnotes3"}));
}

TEST_F(VSHAppTest, StoreURLAndSystemApps) {
  VSHApp::setAppStoreHost("store.test");
  const auto app = make(mapsRow());
  EXPECT_TRUE(app->canOpenInAppStore());
  EXPECT_EQ(app->appStoreURL(), "itms-apps://store.test/app/id123");
  // Having a store URL is not enough: opening fails until the launcher handles "itms-apps", and
  // the failed try is not recorded as opened.
  EXPECT_FALSE(app->openInAppStore());
  launcher->setHandledSchemes({"itms-apps"});
  EXPECT_TRUE(app->openInAppStore());
  EXPECT_EQ(launcher->openedUrls(), std::vector<std::string>{"itms-apps://store.test/app/id123"});
  // The host is shared by all apps, so it is emptied before it can reach another test.
  VSHApp::setAppStoreHost("");

  // A number 1 is accepted as true here, unlike the text "yes" in the fallback test.
  const auto browser = make(Json::parse(R"json({"AppName": "Browser", "IsSystemApp": 1})json"));
  EXPECT_TRUE(browser->isInstalled());
  EXPECT_FALSE(browser->canOpenInAppStore());
  // A system app without rules hands the link back unchanged for any scheme tried here, but
  // whether it can be opened still depends on the launcher.
  EXPECT_EQ(browser->appURLforURL(checkedUrl("ftp://x/y"))->absoluteString(), "ftp://x/y");
  EXPECT_FALSE(browser->canOpenURL(checkedUrl("ftp://x/y")));
  launcher->setHandledSchemes({"ftp"});
  EXPECT_TRUE(browser->canOpenURL(checkedUrl("ftp://x/y")));
}

// The secure flag of the row shows up under each rule, since every rule carries its own copy.
// "%host%" stays unfilled because the text shows the rule, not a converted link.
TEST_F(VSHAppTest, DescriptionListsTheActiveRules) {
  const auto app = make(Json::parse(R"json({
    "AppName": "D", "AppPriority": -3, "Tags": ["t"], "IsSecureURLEnabled": 1, "AdditionalData": {"a": 1},
    "Mapping": [{"SourceScheme": "https", "DestinationScheme": "d", "DestinationURLParameter": "u"},
                {"SourceScheme": "mailto",
                 "x-callback-url": {"x-Scheme": "dx", "x-Action": "mail", "x-ActionParameters": ["to=%host%"]}}]})json"));
  EXPECT_EQ(app->description(),
            "D\nLocalized Names: {}\nPriority: -3\nAuthUserEnabled: NO\nVeltraOwnedApp: NO\n"
            "Tags: t \n\nhttps -> d?u\nSecure URL Call -> YES\n"
            "mailto -> dx://x-callback-url/mail?to=%host%\nSecure URL Call -> YES\n\n"
            "Additional Data: \n{\"a\":1}\n");
}

}  // namespace
