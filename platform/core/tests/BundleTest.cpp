/*
 * Checks how a bundle reads its info dictionary, finds resources, picks languages and looks up
 * translated strings. The fixture writes a small bundle into a temporary directory, fixes the
 * language variables and removes the directory afterwards; tests add further files or override a
 * variable before they create the Bundle. The last test looks at the running program's own bundle
 * instead.
 */
#include "platform/core/Bundle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/fixtures/ScopedEnvironmentVariable.h"

namespace {

namespace fs = std::filesystem;
using platform::Bundle;

// Parent directories are created first because ofstream does not make them. The temporary stream
// closes at the end of its statement, so the text is written out before a test reads it.
void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

class BundleTest : public ::testing::Test {
 protected:
  BundleTest() {
    writeFile(root / "Info.json",
              R"({"CFBundleIdentifier": "com.example.test", "CFBundleVersion": "7", "Count": 3})");
    writeFile(root / "anchor.crt", "PEM");
    writeFile(root / "certs" / "extra.crt", "PEM");
    writeFile(root / "README", "plain");
    writeFile(root / "strings" / "en" / "QueuedSocket.json",
              R"json({"Closed": "Closed (en)", "OnlyEnglish": "English only", "NotText": 5})json");
    writeFile(root / "strings" / "de" / "QueuedSocket.json", R"({"Closed": "Geschlossen"})");
    writeFile(root / "strings" / "en" / "Localizable.json", R"({"HELLO": "Hello"})");
    // Text that does not parse, for the look-up that must fall through to the default; its
    // directory also makes "fr" one of the bundle's languages.
    writeFile(root / "strings" / "fr" / "Broken.json", "{not json");
    writeFile(root / "LibKit.bundle" / "Info.json", R"({"CFBundleIdentifier": "com.example.lib"})");
    writeFile(root / "LibKit.bundle" / "strings" / "en" / "LibKit.json", R"({"Back": "Go back"})");
  }
  ~BundleTest() override { fs::remove_all(root); }

  // Initialised before the constructor body, which writes below it, although it is declared
  // further down. The process id keeps test processes running at the same time apart.
  const fs::path root = fs::temp_directory_path() / ("kb_bundle_test_" + std::to_string(getpid()));
  // Together these four variables decide the user's message language, so fixing them keeps the
  // results independent of the machine's settings.
  kbtest::ScopedEnvironmentVariable noLanguage{"LANGUAGE", nullptr};
  kbtest::ScopedEnvironmentVariable noLcAll{"LC_ALL", nullptr};
  kbtest::ScopedEnvironmentVariable noLcMessages{"LC_MESSAGES", nullptr};
  kbtest::ScopedEnvironmentVariable lang{"LANG", "C.UTF-8"};
};

TEST_F(BundleTest, ReadsTheInfoDictionary) {
  const Bundle bundle(root);
  EXPECT_EQ(bundle.bundleIdentifier(), "com.example.test");
  EXPECT_EQ(bundle.infoString("CFBundleVersion"), "7");
  EXPECT_EQ(bundle.objectForInfoDictionaryKey("Count"), platform::Json(3));
  EXPECT_EQ(bundle.infoString("Count"), std::nullopt);  // not a string
  EXPECT_EQ(bundle.objectForInfoDictionaryKey("Missing"), std::nullopt);

  // A directory that does not exist still gives a usable Bundle, with an empty dictionary and no
  // identifier.
  const Bundle empty(root / "nowhere");
  EXPECT_TRUE(empty.infoDictionary().empty());
  EXPECT_EQ(empty.bundleIdentifier(), std::nullopt);
}

TEST_F(BundleTest, UrlSchemesAreTheTextsOfEveryUrlTypeOnceEach) {
  EXPECT_TRUE(Bundle(root).urlSchemes().empty());
  // Four entries are left out of the result: 2 is not text, "three" is not in an array, "four" is
  // not an object, and the second "two" is a duplicate. The rest keep their first-seen order.
  writeFile(root / "Schemes" / "Info.json", R"({"CFBundleURLTypes": [
      {"CFBundleURLName": "a", "CFBundleURLSchemes": ["one", 2, "two"]},
      {"CFBundleURLSchemes": "three"}, "four",
      {"CFBundleURLSchemes": ["two", "five"]}]})");
  EXPECT_EQ(Bundle(root / "Schemes").urlSchemes(),
            (std::vector<std::string>{"one", "two", "five"}));
}

TEST_F(BundleTest, FindsResourcesByNameAndTypeButNeverOutsideTheBundle) {
  const Bundle bundle(root);
  EXPECT_EQ(bundle.pathForResource("anchor", "crt"), root / "anchor.crt");
  EXPECT_EQ(bundle.pathForResource("anchor", ".crt"), root / "anchor.crt");
  EXPECT_EQ(bundle.pathForResource("README", ""), root / "README");
  EXPECT_EQ(bundle.pathForResource("extra", "crt", "certs"), root / "certs" / "extra.crt");
  EXPECT_EQ(bundle.pathForResource("missing", "crt"), std::nullopt);
  EXPECT_EQ(bundle.pathForResource("anchor", "pem"), std::nullopt);

  // The file really exists next to the bundle, so the empty results below come from its location
  // and not from a missing file. The three look-ups try the name, a relative subdirectory and an
  // absolute one.
  writeFile(root.parent_path() / "kb_outside.crt", "secret");
  EXPECT_EQ(bundle.pathForResource("../kb_outside", "crt"), std::nullopt);
  EXPECT_EQ(bundle.pathForResource("kb_outside", "crt", ".."), std::nullopt);
  EXPECT_EQ(bundle.pathForResource("kb_outside", "crt", root.parent_path().string()), std::nullopt);
  fs::remove(root.parent_path() / "kb_outside.crt");
}

TEST_F(BundleTest, LocalizedStringsFallBackToDevelopmentLanguageThenDefaultThenKey) {
  kbtest::ScopedEnvironmentVariable german{"LANGUAGE", "de_AT:fr"};
  const Bundle bundle(root);
  EXPECT_EQ(bundle.localizations(), (std::vector<std::string>{"de", "en", "fr"}));
  // "de_AT" has no directory of its own and falls back to "de"; "en" comes last as the development
  // language, though the user did not ask for it.
  EXPECT_EQ(bundle.preferredLocalizations(), (std::vector<std::string>{"de", "fr", "en"}));

  struct Case {
    const char* key;
    const char* defaultValue;
    const char* table;
    const char* expected;
  };
  // A German text wins, then the English one, even over a given default; after that comes the
  // default and, if that is empty, the key. A value that is not text (NotText) counts as missing,
  // an empty table name reads Localizable, and a table name that is a path finds nothing.
  const Case cases[] = {
      {"Closed", "Socket closed", "QueuedSocket", "Geschlossen"},
      {"OnlyEnglish", "default", "QueuedSocket", "English only"},
      {"Missing", "Socket closed by remote peer", "QueuedSocket", "Socket closed by remote peer"},
      {"Missing", "", "QueuedSocket", "Missing"},
      {"NotText", "", "QueuedSocket", "NotText"},
      {"HELLO", "", "", "Hello"},
      {"HELLO", "", "NoSuchTable", "HELLO"},
      {"HELLO", "x", "Broken", "x"},
      {"Closed", "", "../strings/de/QueuedSocket", "Closed"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bundle.localizedString(c.key, c.defaultValue, c.table), c.expected)
        << c.key << " in " << c.table;
  }
}

TEST_F(BundleTest, UsesTheDevelopmentLanguageForUnknownOrNoUserLanguage) {
  // One language the bundle does not have and one locale that names no language; both leave only
  // "en".
  for (const char* language : {"ja_JP.UTF-8", "C"}) {
    kbtest::ScopedEnvironmentVariable userLanguage{"LANG", language};
    const Bundle bundle(root);
    EXPECT_EQ(bundle.preferredLocalizations(), (std::vector<std::string>{"en"})) << language;
    EXPECT_EQ(bundle.localizedString("Closed", "", "QueuedSocket"), "Closed (en)");
  }
}

TEST_F(BundleTest, LibraryBundlesAreDirectoriesInsideTheBundle) {
  const Bundle bundle(root);
  // The ".bundle" suffix is optional and both spellings lead to the same directory.
  for (const char* name : {"LibKit", "LibKit.bundle"}) {
    const auto library = bundle.libraryBundle(name);
    ASSERT_TRUE(library) << name;
    EXPECT_EQ(library->bundlePath(), root / "LibKit.bundle");
    EXPECT_EQ(library->bundleIdentifier(), "com.example.lib");
    EXPECT_EQ(library->localizedString("Back", "", "LibKit"), "Go back");
  }
  EXPECT_FALSE(bundle.libraryBundle("NoKit"));
  EXPECT_FALSE(Bundle::withPath(root / "anchor.crt"));
  EXPECT_FALSE(Bundle::named("NoSuchLibraryKit"));
}

TEST(MainBundleTest, IsTheProgramResourcesWithTheAppInfo) {
  const Bundle& main = Bundle::main();
  EXPECT_EQ(&main, &Bundle::main());
  EXPECT_TRUE(main.bundleIdentifier());
  for (const char* key :
       {"CFBundleShortVersionString", "CFBundleVersion", "CFBundleName", "VXTUserAgentID"}) {
    EXPECT_TRUE(main.infoString(key)) << key;
  }
}

}  // namespace
