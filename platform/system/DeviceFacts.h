#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Uuid.h"

namespace platform {

enum class BatteryState { kUnknown = 0, kUnplugged = 1, kCharging = 2, kFull = 3 };

struct BatteryStatus {
  // 0 to 1; -1 when unknown (no battery).
  float level = -1;
  // Charging and full both mean plugged in: full at 100 %, charging below.
  BatteryState state = BatteryState::kUnknown;

  bool operator==(const BatteryStatus&) const = default;
};

enum class DeviceIdiom { kPhone, kPad };

// How the program presents itself (the platform profile of the user interface).
struct DeviceProfile {
  DeviceIdiom idiom = DeviceIdiom::kPhone;
  float scale = 2;

  bool operator==(const DeviceProfile&) const = default;
};

// Facts about the machine for reports and texts. The shared instance reads the system, with
// the default profile until the program installs one; tests install their own facts.
class DeviceFacts {
 public:
  virtual ~DeviceFacts() = default;

  static std::shared_ptr<DeviceFacts> shared();
  static void setShared(std::shared_ptr<DeviceFacts> facts);

  // The machine's product name; "Linux" when it has none.
  virtual std::string model() const = 0;
  // The hardware identifier ("x86_64"), "unk" when the system does not tell.
  virtual std::string machine() const = 0;
  // The operating system's name and version ("Debian GNU/Linux", "12").
  virtual std::string systemName() const = 0;
  virtual std::string systemVersion() const = 0;
  virtual std::string hostName() const = 0;
  // Read afresh on each call.
  virtual BatteryStatus battery() const = 0;
  // The same for every program of one vendor on this machine, and different between vendors
  // and machines; empty when the machine has no identity.
  virtual std::optional<Uuid> identifierForVendor() const = 0;
  virtual DeviceProfile profile() const = 0;
};

}  // namespace platform
