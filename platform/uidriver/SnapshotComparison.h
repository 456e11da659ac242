#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/gfx/Image.h"

namespace platform {

// An image compared with a reference PNG, allowing the small differences that rasterisation
// and font hinting bring: a pixel counts as different when a channel is off by more than
// channelTolerance, and the images match while at most differingFraction of the pixels are.
// With KB_UPDATE_SNAPSHOTS set (to anything but "0") the reference is rewritten instead.
class SnapshotComparison {
 public:
  struct Tolerance {
    int channelTolerance = 8;
    double differingFraction = 0.002;
  };

  static SnapshotComparison compare(const Image& image, const std::filesystem::path& reference,
                                    Tolerance tolerance);
  static SnapshotComparison compare(const Image& image, const std::filesystem::path& reference) {
    return compare(image, reference, Tolerance{});
  }
  static bool updatesReferences();

  bool matches() const { return matches_; }
  // Why not, or what was done ("reference rewritten").
  const std::string& message() const { return message_; }
  explicit operator bool() const { return matches_; }

 private:
  SnapshotComparison(bool matches, std::string message)
      : matches_(matches), message_(std::move(message)) {}

  bool matches_;
  std::string message_;
};

}  // namespace platform
