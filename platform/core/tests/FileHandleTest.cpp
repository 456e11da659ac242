/*
 * Checks reading files by path: opening for positioned reads, finding the real path behind a link,
 * refusing what is not a regular file, and taking a status that can be compared later. The tests
 * work on real files, mostly made by TemporaryFile and closed before they are opened again by
 * path. Each test removes its own files at the end.
 */
#include "platform/core/FileHandle.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "platform/core/TemporaryFile.h"

namespace platform {
namespace {

TEST(FileHandleTest, ReadsAtAnyOffsetUpToTheEnd) {
  const auto file = TemporaryFile::create("file-handle-");
  ASSERT_TRUE(file);
  const std::string text = "0123456789";
  // The write answers with a failure if there is one, so false is the good outcome here.
  ASSERT_FALSE(file->write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())));
  file->close();
  EXPECT_EQ(FileHandle::sizeOfFile(file->path()), 10u);

  const auto handle = FileHandle::openForReading(file->path());
  ASSERT_TRUE(handle);
  std::vector<uint8_t> buffer(4);
  // Offset 3 with room for four bytes gives the digits 3 to 6. From offset 8 only two of the ten
  // bytes remain, and offset 10 is the end itself, which reads as zero bytes.
  EXPECT_EQ(handle->readAt(buffer, 3), 4u);
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "3456");
  EXPECT_EQ(handle->readAt(buffer, 8), 2u);  // a short read at the end
  EXPECT_EQ(handle->readAt(buffer, 10), 0u);
  std::remove(file->path().c_str());
}

TEST(FileHandleTest, TheOpenedPathIsTheFileReachedThroughLinks) {
  const auto file = TemporaryFile::create("file-handle-");
  ASSERT_TRUE(file);
  file->close();
  // The temporary directory may itself be reached through a link, so the expected path is made
  // canonical before it is compared.
  const std::filesystem::path target = std::filesystem::canonical(file->path());
  const auto link = target.string() + ".link";
  std::filesystem::create_symlink(target, link);
  const auto handle = FileHandle::openForReading(link);
  // The link is gone before openedPath is asked, so the answer cannot come from looking the link
  // up at that moment.
  std::filesystem::remove(link);
  ASSERT_TRUE(handle);
  EXPECT_EQ(handle->openedPath(), target.string());
  EXPECT_FALSE(FileHandle(-1, false).openedPath());
  std::filesystem::remove(target);
}

TEST(FileHandleTest, AMissingFileHasNoSizeAndDoesNotOpen) {
  int error = 0;
  EXPECT_FALSE(FileHandle::openForReading("/nonexistent/file", &error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(FileHandle::sizeOfFile("/nonexistent/file"));
}

// A FIFO without a writer would hold a blocking open for good; it, a directory and a device are
// refused at once. Should the open wait after all, a writer comes by to end it.
TEST(FileHandleTest, OnlyRegularFilesOpenAndNoneWaits) {
  // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array and not
  // a literal.
  char pattern[] = "/tmp/file-handle-XXXXXX";
  ASSERT_TRUE(mkdtemp(pattern));
  const std::filesystem::path directory = pattern;
  const std::string fifo = directory / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, directory.string(), std::string("/dev/null")}) {
    // The open runs on a thread of its own so that one that blocks shows up as a timeout instead
    // of hanging the whole test.
    auto opening = std::async(std::launch::async, [&] {
      int error = 0;
      return std::pair(FileHandle::openForReading(path, &error) != nullptr, error);
    });
    // Opening the write end of the FIFO lets a blocked reader go on, so that get below can return.
    // O_NONBLOCK keeps this open from waiting in its turn when no reader is there.
    if (opening.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      ADD_FAILURE() << path << " waits";
      ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    }
    EXPECT_EQ(opening.get(), std::pair(false, EINVAL)) << path;
  }
  std::filesystem::remove_all(directory);
}

TEST(FileHandleTest, StatusTellsKindSizeAndChangesAndLinksOnRequest) {
  using std::filesystem::file_type;
  const auto file = TemporaryFile::create("file-handle-");
  ASSERT_TRUE(file);
  ASSERT_FALSE(file->write(std::span(reinterpret_cast<const uint8_t*>("abc"), 3)));
  file->close();
  const auto status = FileHandle::statusOfFile(file->path(), false);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->type, file_type::regular);
  EXPECT_EQ(status->size, 3u);
  EXPECT_EQ(FileHandle::statusOfFile(file->path(), true), status);

  const std::string link = file->path() + ".link";
  std::filesystem::create_symlink(file->path(), link);
  EXPECT_EQ(FileHandle::statusOfFile(link, false)->type, file_type::symlink);
  EXPECT_EQ(FileHandle::statusOfFile(link, true), status);

  // A file put in its place is told apart, even with the same size.
  const std::string replacement = file->path() + ".new";
  std::FILE* out = std::fopen(replacement.c_str(), "w");
  ASSERT_TRUE(out);
  // Three bytes again, as in "abc": type and size agree, so the difference must come from
  // something else in the status.
  std::fputs("xyz", out);
  std::fclose(out);
  std::filesystem::rename(replacement, file->path());
  EXPECT_NE(FileHandle::statusOfFile(file->path(), true), status);
  EXPECT_EQ(FileHandle::statusOfFile(std::filesystem::temp_directory_path(), true)->type,
            file_type::directory);
  EXPECT_FALSE(FileHandle::statusOfFile("/nonexistent/file", true));
  std::remove(link.c_str());
  std::remove(file->path().c_str());
}

}  // namespace
}  // namespace platform
