/*
 * Checks text slots that are shared by name and kept as files in a directory. Separate objects
 * opened under one name must see each other's text and changes, so several tests hold two at once.
 * The rest covers who may read the files, which names are accepted, and a change count that goes
 * on across removal.
 */
#include "platform/core/NamedPasteboard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

using platform::NamedPasteboard;

class NamedPasteboardTest : public ::testing::Test {
 protected:
  // Only the root is created here. The slots directory below it is left to withName, so its
  // permissions can be checked too.
  NamedPasteboardTest() {
    char pattern[] = "/tmp/kb-pasteboard-XXXXXX";
    root = ::mkdtemp(pattern);
    directory = root + "/slots";
  }
  ~NamedPasteboardTest() override { std::filesystem::remove_all(root); }

  std::string root;
  std::string directory;
};

TEST_F(NamedPasteboardTest, CreatesReadsAndReplacesPrivately) {
  EXPECT_EQ(NamedPasteboard::withName("com.example.log.0", false, directory), nullptr);
  const auto slot = NamedPasteboard::withName("com.example.log.0", true, directory);
  ASSERT_NE(slot, nullptr);
  // A new slot has no text at all, which is told apart from an empty one.
  EXPECT_EQ(slot->string(), std::nullopt);
  ASSERT_TRUE(slot->setString("first"));
  ASSERT_TRUE(slot->setString("second line"));
  const auto again = NamedPasteboard::withName("com.example.log.0", false, directory);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->string(), "second line");

  struct stat info {};
  ASSERT_EQ(::stat((directory + "/com.example.log.0").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(directory.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(NamedPasteboardTest, RefusesNamesThatLeaveTheDirectory) {
  // The last name is built with its length, because a plain literal would end at the zero byte and
  // read as the valid name "a".
  for (const std::string& name : std::vector<std::string>{
           "", ".", "..", "../x", "a/b", "/etc/passwd", "x..y", std::string("a\0b", 3)}) {
    EXPECT_FALSE(NamedPasteboard::isValidName(name)) << name;
    EXPECT_EQ(NamedPasteboard::withName(name, true, directory), nullptr) << name;
  }
  // Seen from the slots directory, "../x" would have landed here.
  EXPECT_FALSE(std::filesystem::exists(root + "/x"));
  EXPECT_TRUE(NamedPasteboard::isValidName("com.example.description"));
}

TEST_F(NamedPasteboardTest, DoesNotFollowSymbolicLinks) {
  ASSERT_NE(NamedPasteboard::withName("seed", true, directory), nullptr);
  // The target does not exist, so an open that followed the link while creating would bring it
  // into being, and the last check would see it.
  std::filesystem::create_symlink(root + "/target", directory + "/link");
  EXPECT_EQ(NamedPasteboard::withName("link", true, directory), nullptr);
  EXPECT_EQ(NamedPasteboard::withName("link", false, directory), nullptr);
  EXPECT_FALSE(std::filesystem::exists(root + "/target"));
}

TEST_F(NamedPasteboardTest, CountsEveryChangeByAnyHolderAcrossRemoval) {
  const auto first = NamedPasteboard::withName("com.example.prefs", true, directory);
  const auto second = NamedPasteboard::withName("com.example.prefs", false, directory);
  ASSERT_TRUE(first && second);
  // The count runs 0, then 1 and 2 for a write by either holder, 3 for the removal, still 3 after
  // the slot is created again, and 4 for the next write.
  EXPECT_EQ(first->changeCount(), 0);
  ASSERT_TRUE(first->setString(std::string("bin\0ary", 6)));
  EXPECT_EQ(second->changeCount(), 1);
  EXPECT_EQ(second->string(), std::string("bin\0ary", 6));
  ASSERT_TRUE(second->setString("other"));
  EXPECT_EQ(first->changeCount(), 2);

  ASSERT_TRUE(first->remove());
  EXPECT_EQ(second->changeCount(), 3);
  EXPECT_EQ(second->string(), std::nullopt);
  EXPECT_EQ(NamedPasteboard::withName("com.example.prefs", false, directory), nullptr);
  const auto again = NamedPasteboard::withName("com.example.prefs", true, directory);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->changeCount(), 3) << "a re-created slot does not start again at a seen count";
  ASSERT_TRUE(again->setString("new"));
  EXPECT_EQ(first->changeCount(), 4);

  // The count has a file of its own beside the slot. Since names with two dots in a row are
  // refused, no slot can be opened under the counter's name.
  const std::string counter = "com.example.prefs..changes";
  EXPECT_FALSE(NamedPasteboard::isValidName(counter));
  struct stat info {};
  ASSERT_EQ(::stat((directory + "/" + counter).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
