#include "platform/core/UserDefaults.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "tests/fixtures/ScopedEnvironmentVariable.h"

namespace {

namespace fs = std::filesystem;

class UserDefaultsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "defaults-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = dir_ / "kestrelbox" / "defaults.json";
  }
  void TearDown() override { fs::remove_all(dir_); }

  void writeFile(const std::string& text) {
    fs::create_directories(path_.parent_path());
    std::ofstream(path_) << text;
  }

  fs::path dir_;
  fs::path path_;
};

TEST_F(UserDefaultsTest, ValuesSurviveAReloadInAPrivateFile) {
  {
    platform::UserDefaults defaults(path_);
    defaults.setBool("flag", true);
    defaults.setInteger("count", -4);
    defaults.setDouble("ratio", 0.25);
    defaults.setString("name", "kb");
    defaults.setObject("list", platform::Json::parse("[1, 2]"));
    defaults.setString("gone", "x");
    defaults.removeObjectForKey("gone");
  }
  struct stat info {};
  ASSERT_EQ(stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(std::distance(fs::directory_iterator(path_.parent_path()), {}), 1)
      << "no temporary files are left behind";

  const platform::UserDefaults reloaded(path_);
  EXPECT_TRUE(reloaded.boolForKey("flag"));
  EXPECT_EQ(reloaded.integerForKey("count"), -4);
  EXPECT_EQ(reloaded.doubleForKey("ratio"), 0.25);
  EXPECT_EQ(reloaded.stringForKey("name"), "kb");
  EXPECT_EQ(reloaded.objectForKey("list"), platform::Json::parse("[1, 2]"));
  EXPECT_FALSE(reloaded.objectForKey("gone"));
}

TEST_F(UserDefaultsTest, TypedReadsOfOtherKindsGiveNothing) {
  writeFile(R"({"text": "YES", "number": 2, "truth": true})");
  const platform::UserDefaults defaults(path_);
  EXPECT_FALSE(defaults.boolForKey("text"));
  EXPECT_EQ(defaults.integerForKey("text"), 0);
  EXPECT_TRUE(defaults.boolForKey("number"));
  EXPECT_EQ(defaults.integerForKey("truth"), 1);
  EXPECT_FALSE(defaults.stringForKey("number"));
  EXPECT_FALSE(defaults.boolForKey("missing"));
}

TEST_F(UserDefaultsTest, CorruptFilesAreMovedAsideNotDeleted) {
  for (const char* text : {"{not json", "[1, 2]"}) {
    SCOPED_TRACE(text);
    writeFile(text);
    testing::internal::CaptureStderr();
    const platform::UserDefaults defaults(path_);
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_NE(reported.find(path_.string()), std::string::npos) << reported;
    EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1);
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_FALSE(defaults.objectForKey("a"));
  }
  std::ifstream first(path_.string() + ".corrupt");
  std::ifstream second(path_.string() + ".corrupt.1");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(first), {}), "{not json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(second), {}), "[1, 2]");
}

TEST_F(UserDefaultsTest, WritersOfOneFileKeepTheKeysTheyDidNotChange) {
  platform::UserDefaults first(path_);
  platform::UserDefaults second(path_);
  first.setString("theme", "dark");
  second.setInteger("volume", 7);  // loaded before "theme" was written
  first.setBool("muted", true);
  EXPECT_EQ(first.integerForKey("volume"), 7) << "a write takes the other's values in";
  first.removeObjectForKey("theme");
  second.setInteger("volume", 8);  // still holds the "theme" it saw

  const platform::UserDefaults reloaded(path_);
  EXPECT_EQ(reloaded.keys(), (std::vector<std::string>{"muted", "volume"}));
  EXPECT_EQ(reloaded.integerForKey("volume"), 8);
  EXPECT_TRUE(reloaded.boolForKey("muted"));
}

TEST_F(UserDefaultsTest, ConcurrentWritersOfOneFileLoseNoKey) {
  const auto writer = [this](const std::string& prefix) {
    platform::UserDefaults defaults(path_);
    for (int i = 0; i < 40; ++i) defaults.setInteger(prefix + std::to_string(i), i);
  };
  std::thread a(writer, "a");
  std::thread b(writer, "b");
  a.join();
  b.join();
  EXPECT_EQ(platform::UserDefaults(path_).keys().size(), 80u);
}

TEST_F(UserDefaultsTest, StandardPathFollowsTheConfigHome) {
  const kbtest::ScopedEnvironmentVariable home("HOME", "/tmp/home");
  {
    const kbtest::ScopedEnvironmentVariable config("XDG_CONFIG_HOME", "/tmp/config-home");
    EXPECT_EQ(platform::UserDefaults::standardPath(), "/tmp/config-home/kestrelbox/defaults.json");
  }
  const kbtest::ScopedEnvironmentVariable noConfig("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(platform::UserDefaults::standardPath(), "/tmp/home/.config/kestrelbox/defaults.json");
}

}  // namespace
