#pragma once

#include <filesystem>
#include <string>

namespace platform {

// Facts about the machine the program runs on, read once.
class DeviceInfo {
 public:
  // Reads the model from the given file (the firmware's product name), "Linux" when it is
  // missing or empty.
  explicit DeviceInfo(const std::filesystem::path& productNameFile);

  static const DeviceInfo& current();

  const std::string& model() const { return model_; }
  // "Linux".
  const std::string& systemName() const { return systemName_; }
  // The kernel release.
  const std::string& systemVersion() const { return systemVersion_; }
  // The hardware architecture name, "unk" when the system does not tell.
  const std::string& machine() const { return machine_; }
  bool isTablet() const { return false; }

 private:
  std::string model_;
  std::string systemName_;
  std::string systemVersion_;
  std::string machine_;
};

}  // namespace platform
