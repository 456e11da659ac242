/*
 * Formats a point as text; %g drops trailing zeros, as in "{1.5, 2}".
 */
#include "platform/gfx/Point.h"

#include "platform/core/Format.h"

namespace platform {

std::string Point::description() const {
  return format("{%g, %g}", x, y);
}

}  // namespace platform
