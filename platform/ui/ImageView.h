/*
 * Declares a view that keeps two shared, read-only images and a flag, and hands one of the images
 * to its layer whenever any of the three changes. Layout is answered from the normal image alone.
 */
#pragma once

#include <memory>

#include "platform/gfx/Image.h"
#include "platform/ui/View.h"

namespace platform {

class ImageViewClass : public ViewClass {
 public:
  static const ImageViewClass& shared();
  std::string_view name() const override { return "ImageView"; }
  const ViewClass* superclass() const override { return &ViewClass::shared(); }
};

// Shows an image as its layer's contents, placed by the content mode; takes no touches unless
// told to.
class ImageView : public View {
 public:
  ImageView() { setUserInteractionEnabled(false); }

  const ViewClass& metadata() const override { return ImageViewClass::shared(); }

  const std::shared_ptr<const Image>& image() const { return image_; }
  void setImage(std::shared_ptr<const Image> image);
  const std::shared_ptr<const Image>& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(std::shared_ptr<const Image> image);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);

  Size sizeThatFits(Size size) const override;
  // An empty size will do, because sizeThatFits ignores its argument.
  Size intrinsicContentSize() const override { return sizeThatFits({}); }

 private:
  void showCurrentImage();

  std::shared_ptr<const Image> image_;
  // May be null; a highlighted view then goes on showing image_.
  std::shared_ptr<const Image> highlightedImage_;
  bool highlighted_ = false;
};

}  // namespace platform
