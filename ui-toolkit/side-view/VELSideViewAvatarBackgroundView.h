/*
 * Declares a view that remembers its picture and can swap it at once or with a fade.
 */
#pragma once

#include <memory>

#include "platform/gfx/Image.h"
#include "platform/ui/View.h"

// A profile's background picture, filling its frame.
class VELSideViewAvatarBackgroundView : public platform::View {
 public:
  void setUp(const platform::Rect& frame) override;

  const std::shared_ptr<const platform::Image>& image() const { return image_; }
  // Swaps without a fade, unlike the avatar view's setter with one argument.
  void setImage(std::shared_ptr<const platform::Image> image) { setImage(std::move(image), false); }
  void setImage(std::shared_ptr<const platform::Image> image, bool animated);

 private:
  std::shared_ptr<const platform::Image> image_;
};
