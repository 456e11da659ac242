#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "ThirdParty/HTTPServer/Core/QLRange.h"

// The "Range" field of a request, read against a body of a known length.
class HTTPRangeRequest {
 public:
  // More ranges than this in one field make the field unusable.
  static constexpr size_t kMaxRanges = 50;

  HTTPRangeRequest() = delete;

  // The byte ranges sorted by location, or none when the field cannot be honoured (not
  // "bytes", a number that is not plain digits, a range outside the body, "-0", overlapping
  // ranges, too many ranges): the whole body is then sent.
  static std::optional<std::vector<QLRange>> parse(std::string_view field, uint64_t contentLength);
};
