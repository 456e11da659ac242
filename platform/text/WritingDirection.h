#pragma once

#include <cstdint>

namespace platform {

// One level of the writing-direction attribute: a direction (left-to-right 0, right-to-left 1)
// combined with embedding (0) or override (2), as the platform numbers them. The attribute is a
// list, outermost level first.
enum class WritingDirection : std::int32_t {
  LeftToRightEmbedding = 0,
  RightToLeftEmbedding = 1,
  LeftToRightOverride = 2,
  RightToLeftOverride = 3,
};

}  // namespace platform
