/*
 * Writes edge insets as text, in top, left, bottom, right order.
 */
#include "platform/gfx/EdgeInsets.h"

#include "platform/core/Format.h"

namespace platform {

std::string EdgeInsets::description() const {
  return format("{%g, %g, %g, %g}", top, left, bottom, right);
}

}  // namespace platform
