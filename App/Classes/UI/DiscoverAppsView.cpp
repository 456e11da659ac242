/*
 * Builds an icon, a title, a paragraph and a button, and arranges them anew on each layout pass to
 * suit the width. The paragraph is measured first, as its width limits the title and decides
 * whether the icon fits beside it. The title and the button are then placed from the paragraph's
 * final frame, so they follow it in both arrangements. A tap on the button opens the apps page.
 */
#include "App/Classes/UI/DiscoverAppsView.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "App/Classes/App/AppWebPages.h"
#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/ManualLayoutUtils.h"
#include "App/Classes/UI/ReadOnlyTextView.h"
#include "App/Classes/UI/SizeThatFitsWidth.h"
#include "internal/AppUISupport.h"

namespace {

constexpr float kIconGap = 8;
constexpr float kDiscoverTitleGap = 3;

}  // namespace

void DiscoverAppsView::setUp(const platform::Rect& frame) {
  View::setUp(frame);
  setBackgroundColor(AppBackgroundColor());
  plixImageView_ = View::make<platform::ImageView>();
  plixImageView_->setImage(AppImageNamed("plix_icon_large"));
  // Layout reads this size back and never measures the icon again, so another image needs another
  // sizeToFit(); the same holds for the button and its title.
  plixImageView_->sizeToFit();
  addSubview(plixImageView_);
  titleLabel_ = View::make<platform::Label>();
  titleLabel_->setText(AppLocalizedString("SAMPLE_PLIX_APPS_TEXT_1"));
  titleLabel_->setFont(AppTitleFont());
  titleLabel_->setTextColor(platform::Color::black());
  titleLabel_->setBackgroundColor(platform::Color::clear());
  // Sized on each layout pass: as wide as it needs, up to the text's width, on more lines when
  // it does not fit there.
  titleLabel_->setNumberOfLines(0);
  titleLabel_->setLineBreakMode(platform::LineBreakMode::WordWrap);
  titleLabel_->setTextAlignment(platform::TextAlignment::Center);
  addSubview(titleLabel_);
  textView_ =
      MakeReadOnlyTextView(AppLargeTextFont(), AppLocalizedString("SAMPLE_PLIX_APPS_TEXT_2"));
  textView_->setTextColor(platform::Color::black());
  textView_->setBackgroundColor(platform::Color::clear());
  addSubview(textView_);
  discoverAppsButton_ = VELButton::primaryActionButton();
  discoverAppsButton_->setTitle(AppLocalizedString("DISCOVER_APPS_BUTTON"),
                                platform::ControlStateNormal);
  discoverAppsButton_->sizeToFit();
  // The view holds the button and the button holds the handler, so a strong pointer here would
  // form a cycle and keep the view alive.
  const std::weak_ptr<View> weakSelf = weak_from_this();
  discoverAppsButton_->addHandler(
      [weakSelf](platform::Control&) {
        if (const auto self = weakSelf.lock())
          static_cast<DiscoverAppsView&>(*self).didTapDiscoverApps();
      },
      platform::ControlEventTouchUpInside);
  addSubview(discoverAppsButton_);
}

void DiscoverAppsView::layoutSubviews() {
  const platform::Rect bounds = this->bounds();
  const float centreX = std::round(bounds.size.width * 0.5f);
  const float centreY = std::round(bounds.size.height * 0.5f);
  const platform::Size text =
      plx_sizeThatFitsMaxWidth(*textView_, std::min(AppNarrowContentWidth(), bounds.size.width));
  // The title keeps within the margins of the text's lines and is centred over them, wrapping
  // when it does not fit, so that it never runs past the text however narrow the pane.
  const platform::EdgeInsets textInset = textView_->textContainerInset();
  // The line padding applies at both ends of a line, hence twice.
  const float lineWidth =
      text.width - textInset.left - textInset.right - 2 * platform::TextView::kLinePadding;
  const platform::Size title = titleLabel_->sizeThatFits({lineWidth, FLT_MAX});
  const platform::Size icon = plixImageView_->frame().size;
  // Centres title and text as one block, then steps past the title. With centreY 500, a title 30
  // high and a text 200 high, the block starts at 385 and textTop is 385 + 30 + 3 = 418.
  const float textTop =
      std::round(centreY - (title.height + text.height) * 0.5f) + title.height + kDiscoverTitleGap;

  // A text 300 wide and an icon 100 wide need 408: in a width of 768 they stand side by side, the
  // icon starting at 384 - 204 = 180, while in 320 the icon goes above. An exact fit also goes
  // above.
  const float besideWidth = text.width + icon.width + kIconGap;
  if (besideWidth < bounds.size.width) {
    plixImageView_->setFrame(ManualLayoutUtils::makeRectOfSizeVerticallyCenteredInRect(
        icon, bounds, centreX - std::round(besideWidth * 0.5f)));
    textView_->setFrame(ManualLayoutUtils::makeRectOfSizeRightAlignedAfterRect(
        text, plixImageView_->frame(), kIconGap, textTop));
  } else {
    textView_->setFrame(
        ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(text, bounds, textTop));
    // The title goes between the icon and the text, so its height is added to the gap.
    plixImageView_->setFrame(ManualLayoutUtils::makeRectOfSizeCenteredAboveRect(
        icon, textView_->frame(), AppVerticalSpacing() + title.height));
  }
  // Read only after both branches, since each sets the text's frame in its own way.
  const platform::Rect textFrame = textView_->frame();
  titleLabel_->setFrame(ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(
      title, textFrame, textFrame.minY() - title.height));
  discoverAppsButton_->setFrame(ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(
      discoverAppsButton_->frame().size, bounds,
      std::round(textView_->frame().maxY() + AppVerticalSpacing())));
}

void DiscoverAppsView::didTapDiscoverApps() {
  app_ui::openURL(AppWebPages::appsPageURL());
}
