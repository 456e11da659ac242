/*
 * Shows a large spinner in the middle of a white view with a centred text above and another below.
 * The texts are created without content and measured on each layout pass, so text set later needs
 * a new pass to be given room.
 */
#include "App/Classes/UI/LoadingView.h"

#include <algorithm>

#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/ManualLayoutUtils.h"
#include "App/Classes/UI/ReadOnlyTextView.h"
#include "App/Classes/UI/SizeThatFitsWidth.h"

namespace {

std::shared_ptr<platform::TextView> makeCentredTextView(float fontSize) {
  auto textView = MakeReadOnlyTextView(platform::Font::systemFont(fontSize));
  textView->setTextAlignment(platform::TextAlignment::Center);
  return textView;
}

}  // namespace

void LoadingView::setUp(const platform::Rect& frame) {
  View::setUp(frame);
  setBackgroundColor(platform::Color::white(1));
  spinner_ = View::make<SpinnerView>({}, SpinnerLayer::kTypeLarge);
  spinner_->sizeToFit();
  addSubview(spinner_);
  topTextView_ = makeCentredTextView(22);
  addSubview(topTextView_);
  bottomTextView_ = makeCentredTextView(17);
  addSubview(bottomTextView_);
}

void LoadingView::layoutSubviews() {
  const platform::Rect bounds = this->bounds();
  // Asked for on each layout pass, as setUp only creates the spinner.
  spinner_->startAnimating();
  // Placed before the texts, which are positioned from its frame: the upper one grows upwards and
  // the lower one downwards, so the spinner stays put whatever their length.
  spinner_->setCenter({bounds.midX(), bounds.midY()});
  const float textWidth = std::min(AppMaxContentWidth(), bounds.size.width);
  topTextView_->setFrame(ManualLayoutUtils::makeRectOfSizeCenteredAboveRect(
      plx_sizeThatFitsMaxWidth(*topTextView_, textWidth), spinner_->frame(), AppVerticalSpacing()));
  bottomTextView_->setFrame(ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(
      plx_sizeThatFitsMaxWidth(*bottomTextView_, textWidth), spinner_->frame(),
      AppVerticalSpacing()));
}
