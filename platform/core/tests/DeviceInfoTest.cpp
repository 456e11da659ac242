/*
 * Checks the device model read from a product name file, and the system facts against what uname
 * reports.
 */
#include "platform/core/DeviceInfo.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

using platform::DeviceInfo;

TEST(DeviceInfoTest, ModelComesFromTheProductNameTrimmedElseLinux) {
  const auto file =
      std::filesystem::temp_directory_path() / ("kb_product_name_" + std::to_string(getpid()));
  std::ofstream(file) << "  Test Board 3000 \n";
  EXPECT_EQ(DeviceInfo(file).model(), "Test Board 3000");
  // Opening the file again truncates it, so only a newline is left; trimmed, that is empty and
  // gives the same fallback as the missing file below.
  std::ofstream(file) << "\n";
  EXPECT_EQ(DeviceInfo(file).model(), "Linux");
  std::filesystem::remove(file);
  EXPECT_EQ(DeviceInfo(file).model(), "Linux");
}

TEST(DeviceInfoTest, SystemFactsComeFromTheKernel) {
  utsname names{};
  ASSERT_EQ(uname(&names), 0);
  const DeviceInfo& info = DeviceInfo::current();
  EXPECT_EQ(info.systemName(), "Linux");
  EXPECT_EQ(info.systemVersion(), names.release);
  EXPECT_EQ(info.machine(), names.machine);
  EXPECT_FALSE(info.isTablet());
  EXPECT_FALSE(info.model().empty());
}

}  // namespace
