#pragma once

namespace platform {

// Widths and heights within this many points of a limit count as fitting: sums of float
// advances and line heights must not drop a line or a character that fits exactly.
inline constexpr float kLayoutTolerance = 0.01f;

}  // namespace platform
