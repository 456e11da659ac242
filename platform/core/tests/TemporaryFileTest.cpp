/*
 * Checks that temporary files get distinct names in a directory open to their user alone, that
 * writing, truncating and closing change offset and content as expected, and that the directory
 * goes with the process that made it. The first test works in this process and removes its two
 * files itself. The second runs a helper program, since removal at exit can only be observed from
 * outside the process that exits.
 */
#include "platform/core/TemporaryFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/fixtures/ChildProcess.h"

namespace {

using platform::TemporaryFile;

std::string contentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(TemporaryFileTest, PrivateUnpredictableFilesThatTruncate) {
  const auto first = TemporaryFile::create("dl_");
  const auto second = TemporaryFile::create("dl_");
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->path(), second->path());
  const auto directory = std::filesystem::path(first->path()).parent_path();
  EXPECT_EQ(directory.string(), *TemporaryFile::privateDirectory());
  struct stat info {};
  ASSERT_EQ(::stat(directory.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(first->path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  const std::string hello = "hello";
  // write gives back an error if there is one, so false here means success.
  EXPECT_FALSE(first->write({reinterpret_cast<const uint8_t*>(hello.data()), hello.size()}));
  EXPECT_EQ(first->offset(), 5u);
  EXPECT_FALSE(first->truncate());
  // Truncating also rewinds: without that, these two bytes would land after the first five and the
  // offset would read 7.
  EXPECT_FALSE(first->write({reinterpret_cast<const uint8_t*>(hello.data()), 2}));
  EXPECT_EQ(first->offset(), 2u);
  EXPECT_EQ(contentsOf(first->path()), "he");
  first->close();
  EXPECT_TRUE(first->write({}).has_value());
  std::filesystem::remove(first->path());
  std::filesystem::remove(second->path());
}

TEST(TemporaryFileTest, PrivateDirectoryGoesWhenItsProgramExits) {
  kbtest::ChildProcess helper({KB_PRIVATE_DIRECTORY_HELPER});
  ASSERT_TRUE(helper.waitForOutput("\n")) << helper.output();
  EXPECT_EQ(helper.waitForExit(), 0) << helper.output();
  // The helper prints its directory as the first line, so the path ends at the newline.
  const std::string directory = helper.output().substr(0, helper.output().find('\n'));
  ASSERT_TRUE(directory.starts_with(std::filesystem::temp_directory_path().string() + "/kb_"))
      << directory;
  EXPECT_FALSE(std::filesystem::exists(directory));
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
}

}  // namespace
