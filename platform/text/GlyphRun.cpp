/*
 * Takes a run's measurements from its shaped glyphs and looks up its delegate among its
 * attributes, where a missing entry gives null.
 */
#include "platform/text/GlyphRun.h"

namespace platform {

TypographicBounds GlyphRun::typographicBounds() const {
  return {shaped_.width(), shaped_.ascent, shaped_.descent, shaped_.leading};
}

std::shared_ptr<const RunDelegate> GlyphRun::runDelegate() const {
  const auto* delegate =
      attributes_.get<std::shared_ptr<const RunDelegate>>(kRunDelegateAttributeName);
  return delegate ? *delegate : nullptr;
}

}  // namespace platform
