#include "platform/core/FileHandle.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/TemporaryFile.h"

namespace platform {
namespace {

TEST(FileHandleTest, ReadsAtAnyOffsetUpToTheEnd) {
  const auto file = TemporaryFile::create("file-handle-");
  ASSERT_TRUE(file);
  const std::string text = "0123456789";
  ASSERT_FALSE(file->write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())));
  file->close();
  EXPECT_EQ(FileHandle::sizeOfFile(file->path()), 10u);

  const auto handle = FileHandle::openForReading(file->path());
  ASSERT_TRUE(handle);
  std::vector<uint8_t> buffer(4);
  EXPECT_EQ(handle->readAt(buffer, 3), 4u);
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "3456");
  EXPECT_EQ(handle->readAt(buffer, 8), 2u);  // a short read at the end
  EXPECT_EQ(handle->readAt(buffer, 10), 0u);
  std::remove(file->path().c_str());
}

TEST(FileHandleTest, AMissingFileHasNoSizeAndDoesNotOpen) {
  int error = 0;
  EXPECT_FALSE(FileHandle::openForReading("/nonexistent/file", &error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(FileHandle::sizeOfFile("/nonexistent/file"));
}

}  // namespace
}  // namespace platform
