/*
 * Collects the model from a firmware file, and the kernel release and architecture from uname().
 * current() does this once, on first use, and returns the same object afterwards.
 */
#include "platform/core/DeviceInfo.h"

#include <sys/utsname.h>

#include <fstream>

namespace platform {
namespace {

constexpr const char* kProductNameFile = "/sys/devices/virtual/dmi/id/product_name";

std::string firstLineTrimmed(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  // A file that can't be opened leaves the line empty, which ends in the empty result below.
  std::getline(in, line);
  const auto first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = line.find_last_not_of(" \t\r");
  return line.substr(first, last - first + 1);
}

}  // namespace

DeviceInfo::DeviceInfo(const std::filesystem::path& productNameFile)
    : model_(firstLineTrimmed(productNameFile)), systemName_("Linux") {
  if (model_.empty()) model_ = "Linux";
  utsname names{};
  if (uname(&names) == 0) {
    systemVersion_ = names.release;
    machine_ = names.machine;
  }
  // Also reached when uname() fails; systemVersion_ then stays empty.
  if (machine_.empty()) machine_ = "unk";
}

const DeviceInfo& DeviceInfo::current() {
  static const DeviceInfo info{std::filesystem::path(kProductNameFile)};
  return info;
}

}  // namespace platform
