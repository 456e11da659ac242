/*
 * Derives new images by redrawing existing ones off screen. Both operations hand a drawing step to
 * one helper, which opens the context, flips it, takes the picture and closes it again. The result
 * is null when there is no source image or no context to draw in.
 */
#include "ui-toolkit/common/VELUtilities.h"

#include "platform/gfx/GraphicsContextStack.h"

using namespace platform;

namespace {

// Runs the drawing in a new image context of the image's size at the screen's scale, its y
// axis flipped so that images drawn by the context come out upright.
template <class Draw>
std::shared_ptr<const Image> drawFlipped(const Image& image, const Draw& draw) {
  const Size size = image.size();
  GraphicsContextStack::beginImageContext(size, false, 0);
  std::shared_ptr<const Image> result;
  if (const auto context = GraphicsContextStack::currentContext()) {
    // Together the two calls map y to height - y: in an image 20 high, 0 goes to 20 and 20 to 0.
    context->translateCTM(0, size.height);
    context->scaleCTM(1, -1);
    draw(*context, Rect{{0, 0}, size});
    result = GraphicsContextStack::imageFromCurrentImageContext();
  }
  // Balances beginImageContext even when no context was current, so the stack is left as it was
  // found.
  GraphicsContextStack::endImageContext();
  return result;
}

bool hasPositiveCap(const EdgeInsets& insets) {
  return insets.top > 0 || insets.left > 0 || insets.bottom > 0 || insets.right > 0;
}

}  // namespace

std::shared_ptr<const Image> VELUtilities::imageByApplyingAlpha(
    float alpha, const std::shared_ptr<const Image>& image) {
  if (!image) return nullptr;
  return drawFlipped(*image, [&](GraphicsContext& context, const Rect& rect) {
    context.setBlendMode(BlendMode::Normal);
    context.setAlpha(alpha);
    context.drawImage(rect, *image);
  });
}

std::shared_ptr<const Image> vel_imageWithBlendMode(const std::shared_ptr<const Image>& image,
                                                    BlendMode mode, const Color& color) {
  if (!image) return nullptr;
  auto tinted = drawFlipped(*image, [&](GraphicsContext& context, const Rect& rect) {
    context.setShouldAntialias(true);
    context.setInterpolationQuality(InterpolationQuality::High);
    // Limits the fills below to the image's shape; without it they would colour the whole
    // rectangle.
    context.clipToMask(rect, *image);
    context.drawImage(rect, *image);
    context.setBlendMode(mode);
    float colorAlpha = 1;
    Color fill = color;
    // The colour is multiplied in at full strength and its alpha applied afterwards to the result:
    // at alpha 0.5 an opaque pixel ends half transparent. A pattern colour is used as it is.
    if (mode == BlendMode::Multiply && color.form() != Color::Form::Pattern) {
      colorAlpha = color.alpha();
      fill = color.withAlpha(1);
    }
    context.setFillColor(fill);
    context.fillRect(rect);
    if (mode == BlendMode::Multiply && colorAlpha != 1) {
      context.setBlendMode(BlendMode::DestinationIn);
      context.setFillColor(Color::white(1, colorAlpha));
      context.fillRect(rect);
    }
  });
  // The redrawn image does not take over the source's stretching, so it is set again here.
  if (tinted && hasPositiveCap(image->capInsets())) {
    tinted = tinted->resizable(image->capInsets(), image->resizingMode());
  }
  return tinted;
}
