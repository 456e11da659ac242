#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/system/DeviceFacts.h"

namespace platform {

// Device facts from the system: the firmware's product name, uname, os-release, the host name,
// the kernel's power-supply class and the machine id (turned into a name-based UUID of the
// vendor, so the machine id itself is never shown).
class SystemDeviceFacts final : public DeviceFacts {
 public:
  struct Sources {
    std::filesystem::path productNameFile = "/sys/devices/virtual/dmi/id/product_name";
    // The first that exists is read.
    std::vector<std::filesystem::path> osReleaseFiles = {"/etc/os-release", "/usr/lib/os-release"};
    std::filesystem::path powerSupplyDirectory = "/sys/class/power_supply";
    std::filesystem::path machineIdFile = "/etc/machine-id";
    // Reverse-DNS vendor name; by default the first two parts of the main bundle's identifier.
    std::string vendor = defaultVendor();
  };

  static std::string defaultVendor();

  // The running system's sources and the default profile.
  SystemDeviceFacts();
  explicit SystemDeviceFacts(Sources sources, DeviceProfile profile = {});

  std::string model() const override { return model_; }
  std::string machine() const override { return machine_; }
  std::string systemName() const override { return systemName_; }
  std::string systemVersion() const override { return systemVersion_; }
  std::string hostName() const override;
  BatteryStatus battery() const override;
  std::optional<Uuid> identifierForVendor() const override;
  DeviceProfile profile() const override { return profile_; }

 private:
  const Sources sources_;
  const DeviceProfile profile_;
  std::string model_;
  std::string machine_;
  std::string systemName_;
  std::string systemVersion_;
};

}  // namespace platform
