/*
 * Exercises the controller that matches links to apps and hands them over, with fakes in place of
 * the launcher, the menu, the delegate and the short link expander. A small apps list supplies the
 * matching rules, and each test changes the launcher's handled schemes to install or remove apps.
 * Results are read from what the fakes recorded: opened addresses, menu buttons, alerts and
 * errors. Callbacks run before the call returns unless the deferred expander holds them back. The
 * shared keychain and user defaults are replaced for each fixture test and cleared after it.
 */
#include "app-interop/VSHOpenInAppController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app-interop/VSHAppUserPreferences.h"
#include "app-interop/VSHRoutanaKitKeychain.h"
#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/security/MemoryKeychain.h"
#include "platform/system/PropertyList.h"
#include "tests/fixtures/FakeUrlLauncher.h"

namespace {

using platform::Json;
using platform::Url;
using Apps = VSHOpenInAppController::Apps;

// The parse result is dereferenced unchecked, so callers must pass text that parses as a URL.
Url url(const std::string& text) {
  return *Url::parse(text);
}

// Records what the controller asks of its menu without drawing anything. Tests press a button by
// calling the controller's click or cancel method with this sheet.
class FakeSheet : public VSHActionSheet {
 public:
  std::string title;
  std::vector<std::string> buttons;
  int cancelIndex = -1;
  int shown = 0;
  // Empty until the menu is dismissed, which keeps a dismissal with button 0 apart from none at
  // all.
  std::optional<int> dismissedWith;
  int addButtonWithTitle(const std::string& text) override {
    buttons.push_back(text);
    // The index is the position in the list, counted from zero: the third button added gets 2, and
    // the controller uses that number to mark the cancel button.
    return static_cast<int>(buttons.size()) - 1;
  }
  void setCancelButtonIndex(int index) override { cancelIndex = index; }
  void show(const VSHMenuAnchor&) override { ++shown; }
  void dismissWithClickedButtonIndex(int index, bool) override { dismissedWith = index; }
};

class FakePresenter : public VSHOpenInAppPresenter {
 public:
  std::vector<std::shared_ptr<FakeSheet>> sheets;
  std::vector<std::string> alerts;
  // Every sheet made is kept, so a test can tell a new menu from one shown again. The delegate is
  // ignored because tests call the controller directly.
  std::shared_ptr<VSHActionSheet> actionSheetWithTitle(
      const std::string& title, std::weak_ptr<VSHActionSheetDelegate>) override {
    sheets.push_back(std::make_shared<FakeSheet>());
    sheets.back()->title = title;
    return sheets.back();
  }
  void showAlert(const std::string& title, const std::string& message,
                 const std::string& button) override {
    alerts.push_back(title + "|" + message + "|" + button);
  }
};

// Both answers can be switched, so one test can compare the controller's own behaviour with that
// of a delegate that steps in.
class RecordingDelegate : public VSHOpenInAppControllerDelegate {
 public:
  std::vector<std::string> opened;
  std::vector<std::string> errors;
  bool opens = false;
  bool reports = false;
  std::optional<bool> openURL(const Url& u) override {
    // No value means the delegate leaves the link alone and the launcher gets it; true means it
    // was opened here.
    if (!opens) return std::nullopt;
    opened.push_back(u.absoluteString());
    return true;
  }
  bool notifyErrorOpeningURL(const Url& u) override {
    if (reports) errors.push_back(u.absoluteString());
    // Returning true tells the controller that the error has been dealt with, which keeps its
    // alert from appearing.
    return reports;
  }
};

// Expands "https://s.test/..." to a fixed long link when told to, later.
class DeferredExpander : public VSHShortURLExpanderProtocol {
 public:
  std::vector<std::pair<Url, Completion>> pending;
  bool isShortURL(const Url& u) const override { return u.host() == "s.test"; }
  void expandShortURL(const Url& u, Completion completion) override {
    // Links that are not short complete at once with the same address; only short ones wait for
    // finish.
    if (!isShortURL(u)) return completion(u);
    pending.emplace_back(u, std::move(completion));
  }
  void finish(const std::string& longUrl) {
    // The queue is moved out before any completion runs, so a completion that asks for another
    // expansion cannot change the vector being walked.
    auto waiting = std::move(pending);
    for (auto& [u, completion] : waiting) completion(url(longUrl));
  }
};

Json appsList() {
  // Maps covers several domains through $TLD$, while Atlas takes only the .com one but has the
  // higher priority. Docs has two mappings for the same pattern, one for x-callback and one for a
  // plain scheme. Browser has no mapping and serves as the system app. The last two rows lack a
  // usable name and must be skipped on loading.
  return Json::parse(R"json([
    {"AppName": "Maps", "AppPriority": 10, "StoreID": "1", "Tags": ["geo"],
     "Mapping": [{"SourceScheme": "https", "SourcePattern": "^https://maps\\.example\\.$TLD$/(.*)$",
                  "DestinationPattern": "vmaps://$1"}]},
    {"AppName": "Atlas", "AppPriority": 20, "AuthUserEnabled": true,
     "Mapping": [{"SourceScheme": "https", "SourcePattern": "^https://maps\\.example\\.com/",
                  "DestinationScheme": "vatlas"}]},
    {"AppName": "Docs", "StoreID": "3", "IsSecureURLEnabled": true,
     "Mapping": [{"SourceScheme": "https", "SourcePattern": "^https://docs\\.example\\.com/",
                  "x-callback-url": {"x-Scheme": "vdocs-x", "x-Action": "open", "x-ParameterName": "url"}},
                 {"SourceScheme": "https", "SourcePattern": "^https://docs\\.example\\.com/",
                  "DestinationScheme": "vdocs"}]},
    {"AppName": "Browser", "IsSystemApp": true},
    "not a row",
    {"NoName": 1}
  ])json");
}

std::vector<std::string> namesOf(const Apps& apps) {
  std::vector<std::string> names;
  for (const auto& app : apps) names.push_back(app->name());
  return names;
}

class VSHOpenInAppControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The controller is built with the fields, before this runs, so it meets the shared keychain
    // and defaults only in later calls.
    platform::Keychain::setShared(keychain);
    platform::UserDefaults::setStandard(defaults);
    controller->setPresenter(presenter);
    controller->setDelegate(delegate);
  }
  void TearDown() override {
    platform::Keychain::setShared(nullptr);
    platform::UserDefaults::setStandard(nullptr);
  }

  Apps known(const std::string& link) {
    Apps result;
    // The callback writes to a local by reference, so this helper works only while the answer
    // arrives before the call returns. It must not be used with the deferred expander.
    controller->knownAppsForURL(url(link), [&](const Apps& apps) { result = apps; });
    return result;
  }
  Apps available(const std::string& link) {
    Apps result;
    controller->availableAppsForURL(url(link), [&](const Apps& apps) { result = apps; });
    return result;
  }
  bool open(const std::string& link, const std::string& app,
            const std::optional<std::string>& huid = std::nullopt) {
    std::optional<bool> result;
    controller->openURL(url(link), controller->appWithName(app), huid,
                        [&](bool opened) { result = opened; });
    // Checks that the callback ran at all, since a missing answer would otherwise look like a link
    // that was not opened.
    EXPECT_TRUE(result.has_value());
    return result.value_or(false);
  }

  std::shared_ptr<platform::MemoryKeychain> keychain =
      std::make_shared<platform::MemoryKeychain>("TEAM.com.veltra.Kestrelbox");
  std::shared_ptr<platform::UserDefaults> defaults = std::make_shared<platform::UserDefaults>("");
  std::shared_ptr<kbtest::FakeUrlLauncher> launcher = std::make_shared<kbtest::FakeUrlLauncher>();
  std::shared_ptr<FakePresenter> presenter = std::make_shared<FakePresenter>();
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  // The third domain already has its dot escaped and the second does not, so both spellings go
  // through the pattern builder.
  std::shared_ptr<VSHOpenInAppController> controller = VSHOpenInAppController::createWithAppsList(
      appsList(), Json{"com", "co.uk", "co\\.jp"}, {}, launcher);
};

TEST_F(VSHOpenInAppControllerTest, LoadsTheNamedRowsWithEscapedTlds) {
  // Six rows give four apps, in the order of the list and not by priority.
  EXPECT_EQ(namesOf(controller->apps()),
            (std::vector<std::string>{"Maps", "Atlas", "Docs", "Browser"}));
  EXPECT_EQ(controller->systemApp(), controller->appWithName("Browser"));
  // $TLD$ becomes a choice of the three domains: co.uk gets its dot escaped, and co\.jp is not
  // escaped twice. The added groups do not capture, so $1 in the destination still means the path.
  EXPECT_EQ(controller->appWithName("Maps")->activeSchemesMapping().at("https")[0].sourcePattern(),
            "^https://maps\\.example\\.(?:(?:com)|(?:co\\.uk)|(?:co\\.jp))/(.*)$");
  EXPECT_EQ(controller->xSourceApp(), "Kestrelbox");
}

TEST_F(VSHOpenInAppControllerTest, CandidatesByPriorityWithTheSystemAppAsFallback) {
  // Both patterns match, and Atlas with priority 20 comes before Maps with 10 although it stands
  // later in the list.
  EXPECT_EQ(namesOf(known("https://maps.example.com/x")),
            (std::vector<std::string>{"Atlas", "Maps"}));
  EXPECT_EQ(namesOf(known("https://maps.example.co.uk/x")), (std::vector<std::string>{"Maps"}));
  // Known apps only need a matching pattern, but available ones must also have a scheme the
  // launcher handles. None is handled yet.
  EXPECT_TRUE(available("https://maps.example.com/x").empty());
  launcher->setHandledSchemes({"vmaps"});
  EXPECT_EQ(namesOf(available("https://maps.example.com/x")), (std::vector<std::string>{"Maps"}));

  // Nothing takes the link: the system app when the platform can open it.
  EXPECT_TRUE(known("https://other.example/").empty());
  launcher->setHandledSchemes({"https", "ftp"});
  EXPECT_EQ(namesOf(known("https://other.example/")), (std::vector<std::string>{"Browser"}));
  // Schemes the apps list does not name are never offered, not even to the system app.
  EXPECT_TRUE(known("ftp://other.example/").empty());
}

TEST_F(VSHOpenInAppControllerTest, HandsLinksOverOnlyByConfiguredSchemes) {
  launcher->setHandledSchemes({"vatlas", "vmaps", "https", "file", "javascript"});
  EXPECT_TRUE(open("https://maps.example.com/place", "Atlas", "u1"));
  EXPECT_TRUE(open("https://maps.example.com/place", "Maps"));
  EXPECT_EQ(launcher->openedUrls(),
            (std::vector<std::string>{"vatlas://maps.example.com/place?huid=u1", "vmaps://place"}));

  // The launcher claims to handle file and javascript, so these refusals come from the controller,
  // which accepts only schemes named in the apps list.
  EXPECT_FALSE(controller->openURL(url("file:///etc/passwd")));
  EXPECT_FALSE(controller->openURL(url("javascript:alert(1)")));
  EXPECT_FALSE(controller->openURL(std::nullopt));
  EXPECT_TRUE(controller->openURL(url("https://site.example/")));
  EXPECT_EQ(launcher->openedUrls().size(), 3u);

  // Why not, for a link of a scheme no app names, for no link, and where no program opens it.
  platform::Error error(platform::UrlLauncher::kErrorDomain, 0);
  // The same error object is passed to each refused call and must be overwritten every time, or
  // the text of an earlier refusal would remain.
  EXPECT_FALSE(controller->openURL(url("file:///etc/passwd"), &error));
  EXPECT_EQ(error.localizedDescription(), "This kind of link is not opened.");
  EXPECT_FALSE(controller->openURL(std::nullopt, &error));
  EXPECT_EQ(error.code(), platform::UrlLauncher::kNotAUrl);
  launcher->setHandledSchemes({});
  // vmaps is a configured scheme, so this link passes the first check and fails only because the
  // launcher handles nothing now.
  EXPECT_FALSE(controller->openURL(url("vmaps://x"), &error));
  EXPECT_EQ(error.localizedDescription(), "No program opens vmaps links.");
  launcher->setHandledSchemes({"vatlas", "vmaps", "https", "file", "javascript"});

  // The delegate opens in place of the launcher.
  delegate->opens = true;
  EXPECT_TRUE(controller->openURL(url("vmaps://x")));
  // The scheme check comes before the delegate is asked: the delegate sees the vmaps link but not
  // this one, and the launcher's count stays at 3.
  EXPECT_FALSE(controller->openURL(url("file:///etc/passwd")));
  EXPECT_EQ(delegate->opened, std::vector<std::string>{"vmaps://x"});
  EXPECT_EQ(launcher->openedUrls().size(), 3u);
}

TEST_F(VSHOpenInAppControllerTest, DisabledAndSwitchedOffApps) {
  // With true, all apps are allowed except those blacklisted; with false further down, only those
  // whitelisted are.
  VSHOpenInAppControllerConfig config(true);
  config.blacklistAppWithTags({"geo"});
  controller->configure(config);
  EXPECT_EQ(namesOf(known("https://maps.example.com/x")), (std::vector<std::string>{"Atlas"}));
  EXPECT_FALSE(controller->appWithName("Maps"));
  launcher->setHandledSchemes({"vmaps"});
  std::optional<bool> opened;
  // The disabled app is still in apps(), although appWithName no longer finds it. Its scheme is
  // handled here, so the failure is due to the configuration.
  controller->openURL(url("https://maps.example.com/x"), controller->apps()[0], std::nullopt,
                      [&](bool o) { opened = o; });
  EXPECT_EQ(opened, false);  // disabled
  EXPECT_FALSE(controller->isAppInstalled(*controller->apps()[0]));

  VSHOpenInAppControllerConfig onlyDocs(false);
  onlyDocs.whitelistAppWithStoreIDs({"3"});
  controller->configure(onlyDocs);
  EXPECT_EQ(namesOf(controller->filteredAppsWithBlock([](const VSHApp&, bool&) { return true; })),
            std::vector<std::string>{"Docs"});
  // Browser is not on the whitelist, so the system app disappears as well.
  EXPECT_FALSE(controller->systemApp());

  // A new configuration replaces the previous one entirely, which brings back the apps it had shut
  // out.
  controller->configure(VSHOpenInAppControllerConfig(true));
  EXPECT_TRUE(controller->systemApp());
  // The user's own switch removes an app from the candidates just as the configuration does.
  VSHAppUserPreferences::setAppEnabled(*controller->appWithName("Atlas"), false);
  EXPECT_EQ(namesOf(known("https://maps.example.com/x")), (std::vector<std::string>{"Maps"}));
  bool stopped = false;
  EXPECT_EQ(namesOf(controller->filteredAppsWithBlock([&](const VSHApp&, bool& stop) {
              // Setting stop ends the walk after the current app, but that app's own answer still
              // counts. Maps comes first and is accepted, so it is the only result.
              stop = stopped = true;
              return true;
            })),
            std::vector<std::string>{"Maps"});
}

TEST_F(VSHOpenInAppControllerTest, SecureHandOverAndItsHousekeeping) {
  // Both schemes of Docs are handled, yet the secure hand-over goes through the plain vdocs one.
  launcher->setHandledSchemes({"vdocs", "vdocs-x"});
  EXPECT_TRUE(open("https://docs.example.com/d?secret=1", "Docs"));
  ASSERT_EQ(launcher->openedUrls().size(), 1u);
  const Url secure = url(launcher->openedUrls()[0]);
  EXPECT_EQ(secure.scheme(), "vdocs");
  // The link that travels carries a token id, by which the receiver gets the full address back
  // through originalURL.
  EXPECT_TRUE(VSHRoutanaKitKeychain::tokenIDFromSecureURL(secure));
  EXPECT_TRUE(controller->isSecureURLActive());

  // The receiving side.
  Url received = secure;
  // A source that does not match is refused, and the output address stays as it was.
  EXPECT_FALSE(VSHOpenInAppController::originalURL(&received, secure, "com.other"));
  EXPECT_EQ(received, secure);
  EXPECT_TRUE(VSHOpenInAppController::originalURL(&received, secure, "com.veltra.Kestrelbox"));
  // The restored link has the host, path and query of the original but keeps the destination
  // scheme vdocs instead of https.
  EXPECT_EQ(received, url("vdocs://docs.example.com/d?secret=1"));

  // Returning to the foreground clears the entry once.
  EXPECT_TRUE(open("https://docs.example.com/d", "Docs"));
  EXPECT_TRUE(VSHRoutanaKitKeychain::currentSecureURLEntry());
  platform::ApplicationLifecycle lifecycle(platform::NotificationCenter::defaultCenter());
  lifecycle.enterBackground();
  lifecycle.enterForeground();
  EXPECT_FALSE(VSHRoutanaKitKeychain::currentSecureURLEntry());
  EXPECT_FALSE(controller->isSecureURLActive());
  // This entry is stored without the controller, which is no longer active after the first return.
  // A second trip through the background must therefore leave it in place.
  VSHRoutanaKitKeychain::secureURLFromURL(url("vdocs://later"));
  lifecycle.enterBackground();
  lifecycle.enterForeground();
  EXPECT_TRUE(VSHRoutanaKitKeychain::currentSecureURLEntry());

  controller->setDisableSecureURLs(true);
  EXPECT_TRUE(open("https://docs.example.com/plain", "Docs"));
  EXPECT_EQ(launcher->openedUrls().back(), "vdocs://docs.example.com/plain");
}

TEST_F(VSHOpenInAppControllerTest, XCallbackHandOverWithStoredReturnAddresses) {
  launcher->setHandledSchemes({"vdocs-x"});
  const auto docs = controller->appWithName("Docs");
  // Secure links are switched off so that the expected address can show the plain link as its
  // parameter.
  controller->setDisableSecureURLs(true);
  // An icon alone is not a return address, so x-callback stays unused and the hand-over below is
  // refused without opening anything.
  controller->setXSuccessURL({}, {}, {}, url("https://icons.example/i.png"));
  EXPECT_FALSE(controller->useXCallbackURL());
  std::optional<bool> result;
  controller->openURLWithXCallbackURLInApp(url("https://docs.example.com/d"), docs, {},
                                           [&](bool opened) { result = opened; });
  EXPECT_EQ(result, false);
  EXPECT_TRUE(launcher->openedUrls().empty());

  controller->setXSuccessURL(url("me://ok"), {}, {}, {});
  // A parameter with an empty value is written as a bare name, "flag", while the next one becomes
  // "mode=view".
  controller->addXCallbackActionParameter("flag", "");
  controller->addXCallbackActionParameter("mode", "view");
  controller->openURLWithXCallbackURLInApp(url("https://docs.example.com/d"), docs, {},
                                           [&](bool opened) { result = opened; });
  EXPECT_EQ(result, true);
  EXPECT_EQ(launcher->openedUrls(),
            std::vector<std::string>{"vdocs-x://x-callback-url/open?x-source=Kestrelbox&x-success="
                                     "me%3A%2F%2Fok&flag&mode=view&url=https%3A%2F%2Fdocs.example."
                                     "com%2Fd"});
}

TEST_F(VSHOpenInAppControllerTest, MenuOffersOpenAndDownloadButtons) {
  // Atlas is installed and Maps is not, but Maps has a StoreID and the store scheme is handled, so
  // it can be offered as a download.
  launcher->setHandledSchemes({"vatlas", "itms-apps"});
  VSHMenuAnchor anchor;
  controller->setAllowsAppsDownload(true);
  controller->presentOpenInMenuForURL(url("https://maps.example.com/x"), std::nullopt, anchor);
  ASSERT_EQ(presenter->sheets.size(), 1u);
  const auto sheet = presenter->sheets[0];
  EXPECT_EQ(sheet->title, "https://maps.example.com/x");
  EXPECT_EQ(sheet->buttons, (std::vector<std::string>{"Open in Atlas", "Download Maps", "Cancel"}));
  EXPECT_EQ(sheet->cancelIndex, 2);
  EXPECT_EQ(sheet->shown, 1);

  // A held menu is shown again unchanged.
  controller->presentOpenInMenuForURL(url("https://other.example/"), std::nullopt, anchor);
  EXPECT_EQ(presenter->sheets.size(), 1u);
  EXPECT_EQ(sheet->shown, 2);

  // Button 1 is the download, and the StoreID "1" ends up in the store address. The choice also
  // releases the held link, so the next request builds a new menu.
  controller->actionSheetClickedButtonAtIndex(*sheet, 1);
  EXPECT_EQ(launcher->openedUrls(), std::vector<std::string>{"itms-apps:///app/id1"});
  EXPECT_FALSE(controller->currentURL());

  controller->setAllowsAppsDownload(false);
  // Atlas is installed but lacks the geo tag, and Maps has the tag but is neither installed nor
  // downloadable now. Only Cancel is left.
  controller->presentOpenInMenuForURL(url("https://maps.example.com/x"),
                                      std::set<std::string>{"geo"}, anchor);
  EXPECT_EQ(presenter->sheets.back()->buttons, std::vector<std::string>{"Cancel"});
  controller->actionSheetCancel(*presenter->sheets.back());
  EXPECT_TRUE(controller->currentApps().empty());
  controller->dismissMenuAnimated(true);
  // Cancel is the sole button of this menu, so dismissing with the cancel index gives 0.
  EXPECT_EQ(presenter->sheets.back()->dismissedWith, 0);
}

TEST_F(VSHOpenInAppControllerTest, SingleInstalledCandidateOpensWithoutAMenu) {
  controller->setShowsMenuForSingleApp(false);
  launcher->setHandledSchemes({"vatlas"});
  controller->presentOpenInMenuForURL(url("https://maps.example.com/x"), std::nullopt, {});
  // The sheet is still built, but it is never shown because its only app is opened directly.
  ASSERT_EQ(presenter->sheets.size(), 1u);
  EXPECT_EQ(presenter->sheets[0]->shown, 0);
  EXPECT_EQ(launcher->openedUrls(), std::vector<std::string>{"vatlas://maps.example.com/x"});
  EXPECT_FALSE(controller->currentURL());

  // A candidate that can only be downloaded still gets the menu.
  controller->setAllowsAppsDownload(true);
  launcher->setHandledSchemes({});
  controller->presentOpenInMenuForURL(url("https://maps.example.co.uk/x"), std::nullopt, {});
  EXPECT_EQ(presenter->sheets.back()->buttons,
            (std::vector<std::string>{"Download Maps", "Cancel"}));
  EXPECT_EQ(presenter->sheets.back()->shown, 1);
}

TEST_F(VSHOpenInAppControllerTest, FailedChoiceIsReported) {
  launcher->setHandledSchemes({"vatlas"});
  controller->presentOpenInMenuForURL(url("https://maps.example.com/x"), std::nullopt, {});
  launcher->setHandledSchemes({"vatlas-gone"});  // uninstalled meanwhile
  controller->actionSheetClickedButtonAtIndex(*presenter->sheets[0], 0);
  // The alert names the link the user started from, not the vatlas address that failed to open.
  EXPECT_EQ(presenter->alerts,
            std::vector<std::string>{"Error|Unable to open URL: https://maps.example.com/x|OK"});

  delegate->reports = true;
  launcher->setHandledSchemes({"vatlas"});
  controller->presentOpenInMenuForURL(url("https://maps.example.com/y"), std::nullopt, {});
  launcher->setHandledSchemes({});
  // There is a second sheet because a choice releases the held menu even when the hand-over fails.
  controller->actionSheetClickedButtonAtIndex(*presenter->sheets[1], 0);
  EXPECT_EQ(delegate->errors, std::vector<std::string>{"https://maps.example.com/y"});
  // Still the one alert from before: the delegate's report took the place of a second.
  EXPECT_EQ(presenter->alerts.size(), 1u);
}

TEST_F(VSHOpenInAppControllerTest, ShortLinksAreExpandedBeforeMatching) {
  const auto expander = std::make_shared<DeferredExpander>();
  controller->setShortURLExpander(expander);
  launcher->setHandledSchemes({"vatlas"});
  // The optional tells a callback that has not run from one that delivered an empty list.
  std::optional<Apps> apps;
  controller->knownAppsForURL(url("https://s.test/abc"), [&](const Apps& a) { apps = a; });
  EXPECT_FALSE(apps);
  std::optional<bool> opened;
  controller->openURL(url("https://s.test/abc"), controller->appWithName("Atlas"), std::nullopt,
                      [&](bool o) { opened = o; });
  EXPECT_FALSE(opened);
  // Both requests are waiting, and this completes the two of them with the long link, which is
  // then matched and opened in place of the short one.
  expander->finish("https://maps.example.com/long");
  EXPECT_EQ(namesOf(*apps), (std::vector<std::string>{"Atlas", "Maps"}));
  EXPECT_EQ(opened, true);
  EXPECT_EQ(launcher->openedUrls(), std::vector<std::string>{"vatlas://maps.example.com/long"});
}

TEST(VSHOpenInAppControllerFilesTest, ListsFromPropertyListFiles) {
  // This test has no fixture, so it installs and clears the shared defaults itself.
  platform::UserDefaults::setStandard(std::make_shared<platform::UserDefaults>(""));
  const auto directory = std::filesystem::temp_directory_path() / "open-in-app-lists";
  std::filesystem::create_directories(directory);
  const auto write = [&](const std::string& name, const Json& value) {
    const auto bytes = platform::PropertyList::writeBinary(value);
    // The stream is a temporary that closes at the end of this statement, so the file is fully
    // written before its path is returned for reading.
    std::ofstream(directory / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), static_cast<long>(bytes->size()));
    return directory / name;
  };
  // The first file holds a bare row and the second a list with one row. Only a list is accepted,
  // so the first yields no apps.
  const auto apps = write("apps.plist", appsList()[0]);
  const auto list = write("list.plist", Json::array({appsList()[1]}));
  EXPECT_TRUE(VSHOpenInAppController::createWithAppsListFile(apps)->apps().empty());
  EXPECT_EQ(VSHOpenInAppController::createWithAppsListFile(list)->apps().size(), 1u);
  // A file that cannot be found still gives a usable controller, just one with no apps.
  EXPECT_TRUE(
      VSHOpenInAppController::createWithAppsListFile(directory / "missing.plist")->apps().empty());
  EXPECT_TRUE(VSHOpenInAppController::create()->apps().empty());  // the test bundle has no list
  std::filesystem::remove_all(directory);
  platform::UserDefaults::setStandard(nullptr);
}

}  // namespace
