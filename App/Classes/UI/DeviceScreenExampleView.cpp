/*
 * Shows a sample TV screen: a background picture with, depending on the type, a code label or a
 * loading indicator over it. The type is fixed at construction and setUp creates only the overlay
 * it calls for, so layoutSubviews tests the pointers rather than the type. Overlay positions are
 * shares of the picture's size.
 */
#include "App/Classes/UI/DeviceScreenExampleView.h"

#include <cmath>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "platform/core/Assert.h"
#include "ui-toolkit/common/VELIdiom.h"

namespace {

constexpr float kCodeRightInsetShare = 0.1f;
constexpr float kCodeTopShare = 0.4f;
// The loading indicator sits in the middle of the picture's upper seven eighths.
constexpr float kPictureShare = 0.875f;

}  // namespace

// Leaves the code empty, so the type that shows one has to use the other constructor.
DeviceScreenExampleView::DeviceScreenExampleView(std::int64_t type) : type_(type) {
  PLATFORM_ASSERT(type != kTypeCode, "The code must be provided for this type");
}

DeviceScreenExampleView::DeviceScreenExampleView(std::int64_t type, std::optional<std::string> code)
    : type_(type), code_(std::move(code)) {}

void DeviceScreenExampleView::setUp(const platform::Rect& /*frame*/) {
  // Loaded before View::setUp() because the picture's size, not the frame passed in, becomes the
  // view's frame.
  const auto picture = AppImageNamed("tv_screen");
  View::setUp({{0, 0}, picture ? picture->size() : platform::Size{}});
  setBackgroundColor(AppBackgroundColor());
  backgroundImageView_ = View::make<platform::ImageView>();
  backgroundImageView_->setImage(picture);
  backgroundImageView_->sizeToFit();
  addSubview(backgroundImageView_);
  if (type_ == kTypeCode) {
    codeLabel_ = View::make<platform::Label>();
    codeLabel_->setText(code_.value_or(""));
    codeLabel_->setFont(
        *platform::Font::withName("HelveticaNeue-Light", VELIsPadIdiom() ? 100 : 55));
    codeLabel_->setTextColor(AppAccentColor());
    codeLabel_->setBackgroundColor(platform::Color::clear());
    codeLabel_->sizeToFit();
    backgroundImageView_->addSubview(codeLabel_);
  } else if (type_ == kTypeLoadingIndicator) {
    loadingImageView_ = View::make<platform::ImageView>();
    loadingImageView_->setImage(AppImageNamed("tv_screen_loading_indicator"));
    loadingImageView_->sizeToFit();
    backgroundImageView_->addSubview(loadingImageView_);
  }
}

void DeviceScreenExampleView::layoutSubviews() {
  backgroundImageView_->setFrame(bounds());
  const platform::Size picture = backgroundImageView_->bounds().size;
  if (loadingImageView_) {
    // For a 300 by 160 picture the centre is (150, 70): 160 * 0.875 is 140, and half of that is
    // 70.
    loadingImageView_->setCenter(
        {std::round(picture.width * 0.5f), std::round(picture.height * kPictureShare * 0.5f)});
  }
  if (codeLabel_) {
    const platform::Size label = codeLabel_->frame().size;
    // The right edge is held, so a longer code grows leftwards: in a picture 300 wide, a label 100
    // wide starts at 300 - 100 - 30 = 170.
    codeLabel_->setFrame(
        {picture.width - label.width - std::round(picture.width * kCodeRightInsetShare),
         std::round(picture.height * kCodeTopShare), label.width, label.height});
  }
}

platform::Size DeviceScreenExampleView::sizeThatFits(platform::Size /*size*/) const {
  return backgroundImageView_->frame().size;
}
