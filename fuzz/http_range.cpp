// The "Range" field of a request against a body length taken from the input's first bytes.
#include <cstring>

#include "ThirdParty/HTTPServer/Core/HTTPRangeRequest.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint64_t length = 0;
  if (size < sizeof length) return 0;
  std::memcpy(&length, data, sizeof length);
  // Mostly small bodies, so that the digits in the field can reach their end.
  if ((length >> 63) == 0) length %= 4096;
  const auto field = fuzz::text(data + sizeof length, size - sizeof length);
  const auto ranges = HTTPRangeRequest::parse(field, length);
  if (!ranges) return 0;
  fuzz::check(!ranges->empty() && ranges->size() <= HTTPRangeRequest::kMaxRanges,
              "an honoured field has between one and the most ranges");
  std::uint64_t previousEnd = 0;
  for (const auto& range : *ranges) {
    fuzz::check(range.length > 0, "every range selects bytes");
    fuzz::check(range.location < length && range.length <= length - range.location,
                "every range lies within the body");
    fuzz::check(range.location >= previousEnd, "ranges are sorted and do not overlap");
    previousEnd = range.end();
  }
  return 0;
}
