#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "App/Classes/UI/AppResources.h"
#include "platform/core/Bundle.h"

namespace {

namespace fs = std::filesystem;

// Capitalised words in the screens' sources that are not text keys: answers of outside services.
const std::set<std::string> kNotTextKeys{"ZERO_RESULTS"};

// The folders whose sources look their texts up in the main string table.
const std::vector<std::string> kScreenSourceDirs{"App/Classes/App", "App/Classes/UI",
                                                 "idle-screen/UI"};

bool isScreenSource(const fs::path& path) {
  const auto extension = path.extension();
  if (extension != ".cpp" && extension != ".h") return false;
  for (const auto& part : path)
    if (part == "tests") return false;
  return true;
}

// Every capitalised literal with an underscore ("SETUP_WIFI_TITLE"): the screens' keys are
// passed around as such literals, also where the lookup is a few calls away.
std::set<std::string> keyLiteralsUnder(const fs::path& dir) {
  static const std::regex literal(R"re("([A-Z][A-Z0-9]*(?:_[A-Z0-9]+)+)")re");
  std::set<std::string> keys;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file() || !isScreenSource(entry.path())) continue;
    std::ifstream file(entry.path());
    std::stringstream text;
    text << file.rdbuf();
    const auto source = text.str();
    for (std::sregex_iterator it(source.begin(), source.end(), literal), end; it != end; ++it)
      keys.insert((*it)[1].str());
  }
  return keys;
}

TEST(ScreenStringKeysTest, EveryKeyTheScreensUseHasAText) {
  // The main bundle's resources sit at the top of the source tree.
  const auto sourceRoot = platform::Bundle::main().bundlePath().parent_path();
  std::set<std::string> keys;
  for (const auto& dir : kScreenSourceDirs) {
    ASSERT_TRUE(fs::is_directory(sourceRoot / dir)) << (sourceRoot / dir);
    keys.merge(keyLiteralsUnder(sourceRoot / dir));
  }
  ASSERT_FALSE(keys.empty()) << "no keys found under " << sourceRoot;
  for (const auto& key : keys) {
    if (kNotTextKeys.contains(key)) continue;
    EXPECT_NE(AppLocalizedString(key), key) << "no text for " << key;
  }
}

}  // namespace
