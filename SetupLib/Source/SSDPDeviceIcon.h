#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Json.h"

// One icon of a device's description.
class SSDPDeviceIcon {
 public:
  SSDPDeviceIcon(uint32_t width, uint32_t height, uint32_t depth, std::string url);

  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  uint32_t depth() const { return depth_; }
  // Absolute URL text.
  const std::string& url() const { return url_; }

  // Keys "width", "height", "depth", "url".
  platform::Json encode() const;
  // None unless the archive is an object; a field of the wrong kind reads as 0 or empty.
  static std::optional<SSDPDeviceIcon> decode(const platform::Json& archive);

  // "<address:SSDPDeviceIcon> WxH url".
  std::string description() const;
  bool operator==(const SSDPDeviceIcon&) const = default;

 private:
  uint32_t width_;
  uint32_t height_;
  uint32_t depth_;
  std::string url_;
};
