#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Url.h"

// One row of the user's album list.
struct Album {
  std::string title;
  int64_t albumID = 0;
  // The decimal count.
  std::string numberOfPhotos;
  std::optional<platform::Url> thumbnailURL;

  bool operator==(const Album&) const = default;
};
