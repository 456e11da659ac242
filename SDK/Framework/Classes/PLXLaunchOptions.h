#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Json.h"

// Options for launching a receiver application.
class PLXLaunchOptions {
 public:
  // The user's preferred language, no relaunch.
  PLXLaunchOptions();
  // The user's preferred language.
  explicit PLXLaunchOptions(bool relaunchIfRunning);
  PLXLaunchOptions(std::optional<std::string> languageCode, bool relaunchIfRunning);

  const std::optional<std::string>& languageCode() const { return languageCode_; }
  void setLanguageCode(std::optional<std::string> code) { languageCode_ = std::move(code); }
  bool relaunchIfRunning() const { return relaunchIfRunning_; }
  void setRelaunchIfRunning(bool relaunch) { relaunchIfRunning_ = relaunch; }

  // Keys "languageCode" (left out when absent) and "relaunchIfRunning".
  platform::Json encode() const;
  // None unless the archive is an object.
  static std::optional<PLXLaunchOptions> decode(const platform::Json& archive);

  bool operator==(const PLXLaunchOptions&) const = default;
  std::uint32_t hash() const;
  std::string description() const;

 private:
  std::optional<std::string> languageCode_;
  bool relaunchIfRunning_;
};
