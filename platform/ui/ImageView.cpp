/*
 * Each setter stores its value and then has the layer's contents chosen afresh, so image,
 * highlighted image and flag may be set in any order.
 */
#include "platform/ui/ImageView.h"

namespace platform {

const ImageViewClass& ImageViewClass::shared() {
  static const ImageViewClass metadata;
  return metadata;
}

void ImageView::setImage(std::shared_ptr<const Image> image) {
  image_ = std::move(image);
  showCurrentImage();
}

void ImageView::setHighlightedImage(std::shared_ptr<const Image> image) {
  highlightedImage_ = std::move(image);
  showCurrentImage();
}

void ImageView::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  showCurrentImage();
}

void ImageView::showCurrentImage() {
  layer().setContents(highlighted_ && highlightedImage_ ? highlightedImage_ : image_);
}

Size ImageView::sizeThatFits(Size /*size*/) const {
  // Measured from the normal image even while highlighted, so toggling the highlight never changes
  // the size.
  return image_ ? image_->size() : Size{0, 0};
}

}  // namespace platform
