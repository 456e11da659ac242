#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Where a log ring starts and how many lines it holds.
class CALLogDescription {
 public:
  CALLogDescription(std::uint32_t logIndex, std::uint32_t logCount)
      : logIndex_(logIndex), logCount_(logCount) {}

  // Empty unless the text is a JSON object whose "version", "log_index" and "log_count" are
  // numbers, the version 0 or 1 and the other two not negative.
  static std::optional<CALLogDescription> logDescriptionFromJSONString(
      const std::optional<std::string>& text);

  std::uint32_t logIndex() const { return logIndex_; }
  std::uint32_t logCount() const { return logCount_; }
  // {"version":1,"log_index":...,"log_count":...}
  std::string JSONString() const;

  bool operator==(const CALLogDescription&) const = default;

 private:
  std::uint32_t logIndex_;
  std::uint32_t logCount_;
};
