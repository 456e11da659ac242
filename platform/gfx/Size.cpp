/*
 * Formats a size as text, so 3 by 4.5 gives {3, 4.5}.
 */
#include "platform/gfx/Size.h"

#include "platform/core/Format.h"

namespace platform {

std::string Size::description() const {
  return format("{%g, %g}", width, height);
}

}  // namespace platform
