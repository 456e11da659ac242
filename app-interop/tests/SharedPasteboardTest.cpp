/*
 * Exercises the stores that apps share through named pasteboards, the opening of links in another
 * browser, and the per-app on/off switch. The pasteboard tests point several store objects at one
 * temporary directory, so what one writes the others must pick up by its change count. The link
 * tests use a fake launcher that records opened URLs and decides which schemes count as installed.
 * The preference tests swap in their own user defaults, so no test depends on the state of the
 * machine.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "app-interop/OpenInAmbrelController.h"
#include "app-interop/VSHAppUserPreferences.h"
#include "app-interop/VSHPasteboardManager.h"
#include "app-interop/VSHSharedPreferences.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/system/PropertyList.h"
#include "tests/fixtures/FakeUrlLauncher.h"

namespace {

using platform::Json;

// A private directory of pasteboards for one test.
class PasteboardDirectory {
 public:
  // mkdtemp replaces the six X's in place, so it needs a writable buffer. It returns a pointer
  // into that buffer, which is why the name is copied into path_ before pattern goes away.
  PasteboardDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pasteboards-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~PasteboardDirectory() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Timestamps are compared for equality with clock->now(), which works only while time is under the
// test's control.
class SharedPasteboardTest : public ::testing::Test {
 protected:
  PasteboardDirectory directory;
  platform::ScopedManualClock clock;
};

// Follows one write from the store to the raw pasteboard and back through a second store, then
// changes the board behind both stores to show when each of them notices.
TEST_F(SharedPasteboardTest, WritesTheDocumentedBinaryListAndReadsOnlyWhenTheCountMoves) {
  VSHPasteboardManager writer("com.test.board", directory.path());
  // A count of -1 means there is no board: constructing a store does not create one, and reading
  // it gives an empty object.
  EXPECT_EQ(writer.changeCount(), -1);
  EXPECT_FALSE(writer.pasteboard());
  EXPECT_EQ(writer.data(), Json::object());

  writer.setObject(Json{{"a", 1}}, "k");
  const auto board = platform::NamedPasteboard::withName("com.test.board", false, directory.path());
  ASSERT_TRUE(board);
  const auto text = board->string();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->substr(0, 6), "bplist");
  const auto content = platform::PropertyList::read(
      std::span(reinterpret_cast<const std::uint8_t*>(text->data()), text->size()));
  ASSERT_TRUE(content);
  EXPECT_EQ((*content)["Data"], (Json{{"k", {{"a", 1}}}}));
  EXPECT_EQ((*content)["Metadata"]["Owner"], "com.veltra.Kestrelbox");
  EXPECT_EQ((*content)["Metadata"]["LastChangeTimestamp"], clock->now());
  // After its own write the store already holds the board's new count, so its next read finds
  // nothing newer.
  EXPECT_EQ(writer.changeCount(), board->changeCount());

  // A second store sees the write; the writer's own read does not read again.
  VSHPasteboardManager reader("com.test.board", directory.path());
  EXPECT_EQ(reader.objectForKey("k"), (Json{{"a", 1}}));
  EXPECT_EQ(reader.owner(), "com.veltra.Kestrelbox");
  board->setString("garbage only a fresh read would see");
  EXPECT_EQ(reader.objectForKey("k"), std::nullopt);  // the count moved: read again, unreadable
  // The count is read without asking for an object first, so the writer still reports its last
  // write, one behind the board.
  const auto countBefore = writer.changeCount();
  EXPECT_EQ(countBefore, board->changeCount() - 1);
}

// Checks both sides of the change count: the store's own write leaves it up to date, while a write
// by another store makes it read again.
TEST_F(SharedPasteboardTest, OwnReadAfterOwnWriteUsesTheCache) {
  VSHPasteboardManager store("com.test.cache", directory.path());
  store.setObject("v", "k");
  const auto count = store.changeCount();
  EXPECT_EQ(store.objectForKey("k"), "v");
  EXPECT_EQ(store.changeCount(), count);

  VSHPasteboardManager other("com.test.cache", directory.path());
  other.setObject("w", "k2");
  EXPECT_EQ(store.objectForKey("k2"), "w");
  // The first key survives the other store's write, so setObject adds to the content already on
  // the board instead of replacing it.
  EXPECT_EQ(store.objectForKey("k"), "v");
  EXPECT_GT(store.changeCount(), count);
}

// After removal the store must look as if nothing had ever been written: no board on disk, count
// -1, no data, timestamp 0.
TEST_F(SharedPasteboardTest, RemovalForgetsEverything) {
  VSHPasteboardManager store("com.test.remove", directory.path());
  store.setData(Json{{"x", true}});
  store.removePasteboard();
  EXPECT_EQ(store.changeCount(), -1);
  EXPECT_FALSE(platform::NamedPasteboard::withName("com.test.remove", false, directory.path()));
  EXPECT_EQ(store.data(), Json::object());
  EXPECT_EQ(store.lastChangeTimestamp(), 0);
  EXPECT_NE(store.description().find("Pasteboard is empty."), std::string::npos);
}

// Tells two kinds of bad content apart: a property list with a key that is not text makes the
// reader delete the board, while bytes that are no property list read as empty and stay where they
// are.
TEST_F(SharedPasteboardTest, ContentWithANumericKeyIsRemovedWhenRead) {
  VSHPasteboardManager writer("com.test.corrupt", directory.path());
  writer.setData(Json{{"#", "v"}, {"kept", 1}});
  // Turn the text key "#" into the integer 5: both objects take two bytes.
  const auto board =
      platform::NamedPasteboard::withName("com.test.corrupt", false, directory.path());
  // The edit is made in the raw bytes because Json keys are strings and could not express a
  // numeric key. Keeping the length the same leaves the list's offsets valid, so it still parses
  // and only the key type is wrong.
  auto bytes = *board->string();
  const auto at = bytes.find(std::string{'\x51', '#'});
  ASSERT_NE(at, std::string::npos);
  bytes[at] = '\x10';
  bytes[at + 1] = '\x05';
  ASSERT_TRUE(board->setString(bytes));

  VSHPasteboardManager reader("com.test.corrupt", directory.path());
  EXPECT_EQ(reader.data(), Json::object());
  EXPECT_FALSE(platform::NamedPasteboard::withName("com.test.corrupt", false, directory.path()));
  EXPECT_EQ(reader.objectForKey("kept"), std::nullopt);
  // The writer once held "kept" itself, but with the board gone it must not answer from its old
  // copy.
  EXPECT_EQ(writer.objectForKey("kept"), std::nullopt);

  // Content that is no property list at all only reads as empty.
  ASSERT_TRUE(platform::NamedPasteboard::withName("com.test.junk", true, directory.path())
                  ->setString("junk"));
  VSHPasteboardManager junk("com.test.junk", directory.path());
  EXPECT_EQ(junk.data(), Json::object());
  EXPECT_TRUE(platform::NamedPasteboard::withName("com.test.junk", false, directory.path()));
}

// The preference object and the browser controller share only the directory, so the value 2 can
// reach the browser through the pasteboard alone. Without a board both read 0, which is also what
// the browser falls back to after removal.
TEST_F(SharedPasteboardTest, SharedPreferenceRoundTripAndTheBrowserReadsIt) {
  VSHSharedPreferences preferences(directory.path());
  OpenInAmbrelController browser(std::make_shared<kbtest::FakeUrlLauncher>(), directory.path());
  EXPECT_EQ(preferences.openInAmbrelPreference(), 0);
  EXPECT_EQ(browser.openInAmbrelPreference(), 0);
  EXPECT_FALSE(browser.pasteboardContent());

  preferences.setOpenInAmbrelPreference(2);
  EXPECT_EQ(preferences.openInAmbrelPreference(), 2);
  EXPECT_EQ(browser.openInAmbrelPreference(), 2);
  const auto version = preferences.ambrelPasteboardManager().objectForKey("Version-1");
  EXPECT_EQ((*version)["LastChangeTimestamp"], clock->now());

  preferences.removeAmbrelPasteboard();
  EXPECT_EQ(browser.openInAmbrelPreference(), 0);
}

// The directory does not exist, so no stored preference can influence these tests. The launcher is
// declared before the browser because members are initialised in declaration order and the browser
// is built from it.
class OpenInAmbrelTest : public ::testing::Test {
 protected:
  std::shared_ptr<kbtest::FakeUrlLauncher> launcher = std::make_shared<kbtest::FakeUrlLauncher>();
  OpenInAmbrelController browser{launcher, "/nonexistent"};
  const platform::Url link = *platform::Url::parse("https://site.test/a?b=c");
};

// With the callback scheme available, the link travels as an escaped parameter, so its own "?" and
// "=" cannot mix with the outer query. A new tab is requested by a bare key and the way back is
// added as x-success.
TEST_F(OpenInAmbrelTest, XCallbackEntryCarriesTheLinkAndTheWayBack) {
  EXPECT_FALSE(browser.isAmbrelInstalled());
  EXPECT_FALSE(browser.openInAmbrel(link));
  launcher->setHandledSchemes({"veltraambrel-x-callback"});
  EXPECT_TRUE(browser.isAmbrelInstalled());
  EXPECT_TRUE(browser.openInAmbrel(link, std::nullopt, true));
  EXPECT_TRUE(browser.openInAmbrel(link, platform::Url::parse("me://back"), false));
  // The ftp link is refused, and the list below proves that it did not reach the launcher either.
  EXPECT_FALSE(browser.openInAmbrel(*platform::Url::parse("ftp://site.test/a")));
  EXPECT_EQ(launcher->openedUrls(),
            (std::vector<std::string>{
                "veltraambrel-x-callback://x-callback-url/open/?x-source=Kestrelbox&url="
                "https%3A%2F%2Fsite.test%2Fa%3Fb%3Dc&create-new-tab",
                "veltraambrel-x-callback://x-callback-url/open/?x-source=Kestrelbox&url="
                "https%3A%2F%2Fsite.test%2Fa%3Fb%3Dc&x-success=me%3A%2F%2Fback"}));
}

// Without the callback scheme the link's own scheme is swapped: https becomes the "s" variant,
// http the other, whatever its case. The way back and the new-tab wish have no place in such a
// URL, so they do not show in the result.
TEST_F(OpenInAmbrelTest, PlainSchemesTakeOnlyWebLinks) {
  launcher->setHandledSchemes({"veltraambrel", "veltraambrels"});
  EXPECT_TRUE(browser.openInAmbrel(link, platform::Url::parse("me://back"), true));
  EXPECT_TRUE(browser.openInAmbrel(*platform::Url::parse("HTTP://site.test/")));
  EXPECT_FALSE(browser.openInAmbrel(*platform::Url::parse("javascript:alert(1)")));
  EXPECT_EQ(launcher->openedUrls(), (std::vector<std::string>{"veltraambrels://site.test/a?b=c",
                                                              "veltraambrel://site.test/"}));
}

// The standard defaults are global, so each test installs a fresh store and takes it out again
// afterwards.
class VSHAppUserPreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::UserDefaults::setStandard(defaults); }
  void TearDown() override { platform::UserDefaults::setStandard(nullptr); }

  std::shared_ptr<platform::UserDefaults> defaults = std::make_shared<platform::UserDefaults>("");
  std::shared_ptr<VSHApp> app = VSHApp::create(Json{{"AppName", "Maps"}});
  std::shared_ptr<VSHApp> other = VSHApp::create(Json{{"AppName", "Mail"}});
};

// Setting the state an app already has posts nothing. The three notices are Mail off, Maps off and
// Maps on again.
TEST_F(VSHAppUserPreferencesTest, SwitchingOffAndOnPostsEachChangeOnce) {
  int notices = 0;
  auto token = platform::NotificationCenter::defaultCenter().addObserver(
      kAppUserPreferencesNotification, &VSHAppUserPreferences::classObject(),
      [&](const platform::Notification&) { ++notices; });
  EXPECT_TRUE(VSHAppUserPreferences::isAppEnabled(*app));
  VSHAppUserPreferences::setAppEnabled(*app, true);
  EXPECT_EQ(notices, 0);

  VSHAppUserPreferences::setAppEnabled(*other, false);
  VSHAppUserPreferences::setAppEnabled(*app, false);
  EXPECT_FALSE(VSHAppUserPreferences::isAppEnabled(*app));
  // The list names the apps that are switched off, so an app missing from it counts as on.
  EXPECT_EQ(defaults->objectForKey("kRoutanaKitAppsPreferencesKey"), (Json{"Mail", "Maps"}));
  VSHAppUserPreferences::setAppEnabled(*app, true);
  EXPECT_EQ(defaults->objectForKey("kRoutanaKitAppsPreferencesKey"), (Json{"Mail"}));
  EXPECT_EQ(notices, 3);

  defaults->setObject("kRoutanaKitAppsPreferencesKey", "Maps");  // not an array: every app on
  EXPECT_TRUE(VSHAppUserPreferences::isAppEnabled(*app));
}

}  // namespace
