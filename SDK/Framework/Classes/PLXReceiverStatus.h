#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Json.h"

// The device's volume, mute, active-input and standby state from a receiver status message.
class PLXReceiverStatus {
 public:
  static constexpr std::int32_t kStatusUnknown = -1;

  // No volume; both statuses unknown.
  PLXReceiverStatus() = default;
  PLXReceiverStatus(float volume, bool muted, bool hasVolume, std::int32_t activeInputStatus,
                    std::int32_t standbyStatus);
  // From the "status" object: "isActiveInput" and "isStandBy" give 1 or 0 when present (any
  // value), -1 when absent; "volume" present gives hasVolume with its "level" and "muted".
  explicit PLXReceiverStatus(const platform::Json& status);

  float volume() const { return volume_; }
  bool muted() const { return muted_; }
  // When false, volume and muted mean nothing.
  bool hasVolume() const { return hasVolume_; }
  void setHasVolume(bool hasVolume) { hasVolume_ = hasVolume; }
  std::int32_t activeInputStatus() const { return activeInputStatus_; }
  std::int32_t standbyStatus() const { return standbyStatus_; }

  // hasVolume does not count.
  bool operator==(const PLXReceiverStatus& other) const;
  std::string description() const;

 private:
  float volume_ = 0;
  bool muted_ = false;
  bool hasVolume_ = false;
  std::int32_t activeInputStatus_ = kStatusUnknown;
  std::int32_t standbyStatus_ = kStatusUnknown;
};
