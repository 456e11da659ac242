#include "platform/core/UserDefaults.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/core/UniqueFd.h"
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

  // Ends the main loop's turn, which writes the changes made in it.
  static void endTurn() { platform::RunLoop::main().runReady(); }

  fs::path dir_;
  fs::path path_;
};

// Whether a lock request waits on the file: a "->" line of /proc/locks naming its inode.
bool someoneWaitsForALockOn(const fs::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return false;
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream words(line);
    std::vector<std::string> fields{std::istream_iterator<std::string>(words), {}};
    const bool waits = fields.size() > 1 && fields[1] == "->";
    for (const auto& field : fields)
      if (waits && field.ends_with(":" + std::to_string(info.st_ino))) return true;
  }
  return false;
}

// How this process's descriptors other than the given one that are open on the file were
// opened (O_RDONLY, O_WRONLY or O_RDWR), from /proc/self/fdinfo.
std::vector<int> accessModesOfOtherDescriptors(const fs::path& file, int except) {
  std::vector<int> modes;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd", error)) {
    const int fd = std::stoi(entry.path().filename().string());
    if (fd == except || fs::read_symlink(entry.path(), error) != file) continue;
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(fd));
    for (std::string line; std::getline(info, line);)
      if (line.starts_with("flags:"))
        modes.push_back(std::stoi(line.substr(6), nullptr, 8) & O_ACCMODE);
  }
  return modes;
}

// Polls the condition, which another thread makes true, for a few seconds at most.
bool eventually(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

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
  // Beside the defaults only the lock file that writers take, private as they are.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_.parent_path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"defaults.json", "defaults.json.lock"}))
      << "no temporary files are left behind";
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    struct stat info {};
    ASSERT_EQ(stat((path_.parent_path() / name).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }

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

TEST_F(UserDefaultsTest, AFolderOrAPipeInTheFilesPlaceIsCalledSoAndMovedAside) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* reason;
    fs::file_type kind;
  };
  const Case cases[] = {
      {"folder", [](const fs::path& at) { fs::create_directories(at / "inside"); },
       "(it is a folder, not a file); moved it to ", fs::file_type::directory},
      // Opened as a file, a pipe would wait for a writer for ever.
      {"pipe", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
       "(it is not a regular file); moved it to ", fs::file_type::fifo},
  };
  for (const auto& [what, make, reason, kind] : cases) {
    SCOPED_TRACE(what);
    fs::create_directories(path_.parent_path());
    make(path_);
    testing::internal::CaptureStderr();
    platform::UserDefaults defaults(path_);
    const std::string reported = testing::internal::GetCapturedStderr();
    const fs::path aside = path_.string() + ".corrupt";
    EXPECT_EQ(reported, "UserDefaults: could not read " + path_.string() + " " + reason +
                            aside.string() + "\n");
    EXPECT_EQ(fs::symlink_status(aside).type(), kind) << "moved whole, nothing deleted";
    EXPECT_FALSE(fs::exists(path_));
    defaults.setString("kept", "yes");
    EXPECT_EQ(defaults.synchronize(), std::nullopt);
    EXPECT_EQ(platform::UserDefaults(path_).stringForKey("kept"), "yes");
    fs::remove_all(aside);
    fs::remove(path_);
  }
}

TEST_F(UserDefaultsTest, WritersOfOneFileKeepTheKeysTheyDidNotChange) {
  platform::UserDefaults first(path_);
  platform::UserDefaults second(path_);
  first.setString("theme", "dark");
  endTurn();
  second.setInteger("volume", 7);  // loaded before "theme" was written
  endTurn();
  first.setBool("muted", true);
  endTurn();
  EXPECT_EQ(first.integerForKey("volume"), 7) << "a write takes the other's values in";
  first.removeObjectForKey("theme");
  endTurn();
  second.setInteger("volume", 8);  // still holds the "theme" it saw
  endTurn();

  const platform::UserDefaults reloaded(path_);
  EXPECT_EQ(reloaded.keys(), (std::vector<std::string>{"muted", "volume"}));
  EXPECT_EQ(reloaded.integerForKey("volume"), 8);
  EXPECT_TRUE(reloaded.boolForKey("muted"));
}

TEST_F(UserDefaultsTest, ConcurrentWritersOfOneFileLoseNoKey) {
  const auto writer = [this](const std::string& prefix) {
    platform::UserDefaults defaults(path_);
    for (int i = 0; i < 40; ++i) {
      defaults.setInteger(prefix + std::to_string(i), i);
      EXPECT_FALSE(defaults.synchronize());
    }
  };
  std::thread a(writer, "a");
  std::thread b(writer, "b");
  a.join();
  b.join();
  EXPECT_EQ(platform::UserDefaults(path_).keys().size(), 80u);
}

// Network file systems carry the lock out as a byte-range lock, which a write lock holds only on
// a file opened for writing: writers lock a file of their own beside the defaults, opened so.
TEST_F(UserDefaultsTest, AWriteWaitsForTheLockFileOpenedForWriting) {
  const fs::path lockFile = path_.string() + ".lock";
  fs::create_directories(path_.parent_path());
  const platform::UniqueFd held(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  ASSERT_TRUE(held.valid());
  ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);

  platform::UserDefaults defaults(path_);
  defaults.setString("theme", "dark");
  std::thread writer([&] { EXPECT_FALSE(defaults.synchronize()); });
  const bool waited = eventually([&] { return someoneWaitsForALockOn(lockFile); });
  EXPECT_TRUE(waited) << "the write did not wait for the lock file's holder";
  if (waited) {
    EXPECT_EQ(accessModesOfOtherDescriptors(lockFile, held.get()), std::vector<int>{O_RDWR});
    EXPECT_FALSE(fs::exists(path_)) << "written while another writer held the lock";
  }
  ASSERT_EQ(::flock(held.get(), LOCK_UN), 0);
  writer.join();
  EXPECT_EQ(platform::UserDefaults(path_).stringForKey("theme"), "dark");
  EXPECT_TRUE(fs::exists(lockFile)) << "others may hold it: it stays";
}

// The changes of one turn of the main loop are written together at its end, and none is lost
// when the turn does not end: synchronize() and the object going write them.
TEST_F(UserDefaultsTest, ChangesOfOneTurnAreWrittenTogetherAndNoneIsLost) {
  {
    platform::UserDefaults defaults(path_);
    for (int i = 0; i < 20; ++i) defaults.setInteger("burst" + std::to_string(i), i);
    defaults.removeObjectForKey("burst3");
    EXPECT_FALSE(fs::exists(path_)) << "written before the turn ended";
    endTurn();
    const platform::UserDefaults reader(path_);
    EXPECT_EQ(reader.keys().size(), 19u);
    EXPECT_EQ(reader.integerForKey("burst19"), 19);
    EXPECT_FALSE(reader.objectForKey("burst3"));
  }

  const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> endings{
      {"synchronize",
       [this](const std::string& key) {
         platform::UserDefaults defaults(path_);
         defaults.setBool(key, true);
         EXPECT_FALSE(defaults.synchronize());
         EXPECT_TRUE(platform::UserDefaults(path_).boolForKey(key));
       }},
      {"the object going",
       [this](const std::string& key) { platform::UserDefaults(path_).setBool(key, true); }},
  };
  for (const auto& [name, end] : endings) {
    SCOPED_TRACE(name);
    end(name);
    EXPECT_TRUE(platform::UserDefaults(path_).boolForKey(name));
    EXPECT_EQ(platform::UserDefaults(path_).integerForKey("burst19"), 19) << "kept by the merge";
  }
}

// The app ends its termination by returning from main: exit() writes the standard defaults'
// changes still waiting for their turn to end, though something holds the defaults to the end.
TEST_F(UserDefaultsTest, ChangesNotWrittenYetAreWrittenWhenTheProcessExits) {
  // A child that runs the test anew (the thread-safe death-test style) finds the file in the
  // environment, and removes the directory of its own it made.
  constexpr const char* kFileVariable = "KB_TEST_DEFAULTS_FILE";
  std::optional<kbtest::ScopedEnvironmentVariable> file;
  if (std::getenv(kFileVariable) == nullptr) file.emplace(kFileVariable, path_.c_str());
  EXPECT_EXIT(
      {
        const fs::path path = std::getenv(kFileVariable);
        if (path != path_) fs::remove_all(dir_);
        platform::UserDefaults::setStandard(std::make_shared<platform::UserDefaults>(path));
        const auto held = platform::UserDefaults::standard();
        held->setBool("exited", true);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_TRUE(platform::UserDefaults(path_).boolForKey("exited"));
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
