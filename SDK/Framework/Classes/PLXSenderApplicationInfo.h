#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Json.h"
#include "platform/core/Url.h"

// The sender application that a receiver application lists in its metadata.
class PLXSenderApplicationInfo {
 public:
  static constexpr std::int32_t kMaxPlatform = 3;

  PLXSenderApplicationInfo(std::int32_t platform, std::optional<std::string> appIdentifier,
                           std::optional<platform::Url> launchURL);
  // None (logged) unless json is an object whose "platform" is 0 to 3 (0 when absent); the
  // identifier from "package", the URL from "url" (none when absent or invalid).
  static std::optional<PLXSenderApplicationInfo> fromJSONObject(const platform::Json& json);

  std::int32_t platform() const { return platform_; }
  const std::optional<std::string>& appIdentifier() const { return appIdentifier_; }
  const std::optional<platform::Url>& launchURL() const { return launchURL_; }

  bool operator==(const PLXSenderApplicationInfo&) const = default;
  std::uint32_t hash() const;
  std::string description() const;

 private:
  std::int32_t platform_;
  std::optional<std::string> appIdentifier_;
  std::optional<platform::Url> launchURL_;
};
