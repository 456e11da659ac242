/*
 * Paints a laid-out frame line by line, pairing lines and origins by index, so both lists need the
 * same length.
 */
#include "platform/text/Frame.h"

namespace platform {

void Frame::draw(GraphicsContext& context) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    lines_[i].draw(context, {rect_.minX() + origins_[i].x, rect_.minY() + origins_[i].y});
  }
}

}  // namespace platform
