#pragma once

#include <memory>

#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Size.h"

namespace platform {

class Image;

// The current drawing context of the calling thread: a stack of image contexts (begun and ended
// here) and of contexts pushed by views while they draw.
class GraphicsContextStack {
 public:
  GraphicsContextStack() = delete;

  // Pushes a new bitmap context (GraphicsContext::createBitmap). A scale of 0 or less means the
  // main screen's. An empty size pushes no context, but still takes one endImageContext.
  static void beginImageContext(Size size, bool opaque, float scale);
  // The current context's bitmap; null when the current context has none.
  static std::shared_ptr<const Image> imageFromCurrentImageContext();
  // Pops the current context when beginImageContext pushed it; otherwise does nothing.
  static void endImageContext();

  static void pushContext(std::shared_ptr<GraphicsContext> context);
  // Pops the current context, whatever pushed it.
  static void popContext();
  // Null when the stack is empty.
  static std::shared_ptr<GraphicsContext> currentContext();

  // The scale of the main screen (pixels per point), 1 until the screen sets it; any thread.
  static float mainScreenScale();
  static void setMainScreenScale(float scale);
};

}  // namespace platform
