#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolbox/CALPasteboardFactory.h"

// Reads the lines of a log ring, oldest first.
class CALLogReader {
 public:
  // More lines than any ring holds: a description that claims more is corrupt.
  static constexpr std::uint32_t kMaxLogCount = 10000;

  explicit CALLogReader(std::string logIdentifier);
  CALLogReader(std::string logIdentifier, std::shared_ptr<CALPasteboardFactory> pasteboardFactory);

  static std::optional<std::vector<std::string>> logsForIdentifier(const std::string& identifier);

  // Empty without a valid description (a count above kMaxLogCount or a start not inside the ring
  // is corrupt); lines whose pasteboard is missing or empty are skipped.
  std::optional<std::vector<std::string>> logs() const;

  const std::string& logIdentifier() const { return logIdentifier_; }

 private:
  std::string logIdentifier_;
  std::shared_ptr<CALPasteboardFactory> pasteboardFactory_;
};
