/*
 * Builds a bar of fixed height with an icon, a title and a close button, and passes its taps on to
 * a delegate held weakly. setUp creates the subviews and the tap handling, so it has to run before
 * layout and before an icon can arrive. setApp stores the app, starts the icon download and asks
 * for layout; the title is composed during layout, from the stored app. The download and tap
 * closures also hold the view weakly, so they do nothing once it is gone.
 */
#include "App/Classes/UI/CallbackHeaderView.h"

#include <cmath>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/ManualLayoutUtils.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "ui-toolkit/common/VELResources.h"

namespace {

// Counted from the end of a square as wide as the bar is high, in which the icon sits, not from
// the icon's own edge.
constexpr float kHeaderTitleGap = 10;

// Leaves touches on the close button to the button.
class OutsideViewFilter : public platform::GestureRecognizerDelegate {
 public:
  explicit OutsideViewFilter(std::weak_ptr<platform::View> excluded)
      : excluded_(std::move(excluded)) {}
  std::optional<bool> gestureRecognizerShouldReceiveTouch(
      platform::GestureRecognizer& /*recognizer*/, const platform::Touch& touch) override {
    // The touch is converted to the excluded view's own coordinates before the test. Once that
    // view is gone there is nothing to leave out, and touches anywhere are accepted.
    const auto excluded = excluded_.lock();
    return !excluded || !excluded->pointInside(touch.locationInView(excluded.get()));
  }

 private:
  std::weak_ptr<platform::View> excluded_;
};

// Falls back to 1 without a main screen, which also selects the smaller default icon.
float mainScreenScale() {
  const auto screen = platform::Screen::main();
  return screen ? screen->scale() : 1;
}

}  // namespace

std::string CallbackHeaderView::iconURLForApp(const std::shared_ptr<VSHApp>& app,
                                              float screenScale) {
  if (app) {
    if (auto url = app->appIconURLWithSize({kIconSide, kIconSide})) return *url;
  }
  // Reached with no app as well as with an app that has no icon URL. A scale of 3 takes the 2x
  // icon too, as only exactly 1 takes the other.
  return screenScale == 1 ? kDefaultIconURL : kDefaultIconURL2x;
}

void CallbackHeaderView::setUp(const platform::Rect& frame) {
  // The height asked for is ignored: a frame of 320 by 100 becomes 320 by 39.
  View::setUp({frame.origin, {frame.size.width, kHeight}});
  setBackgroundColor(platform::Color::black());
  setAutoresizingMask(platform::AutoresizingFlexibleWidth);
  title_ = View::make<platform::Label>();
  title_->setTextColor(platform::Color::white(1));
  title_->setBackgroundColor(platform::Color::clear());
  addSubview(title_);
  iconView_ = View::make<platform::ImageView>();
  addSubview(iconView_);
  cancelButton_ = platform::Button::make(platform::ButtonType::Custom);
  cancelButton_->setImage(
      VELResources::sharedInstance()->imageWithResourceName("ic_nav_close", "VeltraKitWeb.bundle"),
      platform::ControlStateNormal);
  // This view owns the button and the recognizer, which keep their handlers; a strong reference in
  // those would form a cycle and the view would never be freed.
  const std::weak_ptr<View> weakSelf = weak_from_this();
  cancelButton_->addHandler(
      [weakSelf](platform::Control&) {
        if (const auto self = weakSelf.lock())
          static_cast<CallbackHeaderView&>(*self).didTapCancelButton();
      },
      platform::ControlEventTouchUpInside);
  addSubview(cancelButton_);
  tapGesture_ = std::make_shared<platform::TapGestureRecognizer>();
  tapGesture_->addAction([weakSelf](platform::GestureRecognizer& recognizer) {
    if (recognizer.state() != platform::kGestureRecognizerStateRecognized) return;
    if (const auto self = weakSelf.lock())
      static_cast<CallbackHeaderView&>(*self).didTapHeaderView();
  });
  // The recognizer covers the whole bar, so without the filter a tap on the close button could
  // count as a tap on the bar too.
  tapGestureFilter_ = std::make_shared<OutsideViewFilter>(cancelButton_);
  tapGesture_->setDelegate(tapGestureFilter_);
  addGestureRecognizer(tapGesture_);
}

void CallbackHeaderView::setApp(std::shared_ptr<VSHApp> app) {
  app_ = std::move(app);
  fetchIcon(iconURLForApp(app_, mainScreenScale()));
  setNeedsLayout();
}

void CallbackHeaderView::fetchIcon(const std::string& url) {
  // Without this, a slow download for the previous app could finish last and put its icon over the
  // newer one.
  if (imageFetcher_) imageFetcher_->stopFetching();
  imageFetcher_ = VXTHTTPFetcher::fetcherWithURLString(url);
  if (!imageFetcher_) return;
  imageFetcher_->setShouldFetchInBackground(true);
  const std::weak_ptr<View> weakSelf = weak_from_this();
  imageFetcher_->beginFetchWithCompletionHandler(
      [weakSelf](const std::optional<VXTHTTPFetcher::Data>& data,
                 const std::optional<platform::Error>& /*error*/) {
        const auto self = std::static_pointer_cast<CallbackHeaderView>(weakSelf.lock());
        // On a failed download, or data that makes no image, the icon view keeps what it has.
        if (!self || !data) return;
        if (auto image = platform::Image::withData(*data, mainScreenScale()))
          self->iconView_->setImage(std::move(image));
      });
}

std::string CallbackHeaderView::titleText() const {
  const std::string name =
      app_ ? app_->localizedName() : AppLocalizedString("CALLBACK_HEADER_DEFAULT_APP_NAME");
  return AppLocalizedFormat("CALLBACK_HEADER_LABEL_FORMAT", name);
}

void CallbackHeaderView::layoutSubviews() {
  const platform::Rect bounds = this->bounds();
  const float h = bounds.size.height;
  const float w = bounds.size.width;
  // A square at the right end: in a bar of 320 by 39 it starts at 320 - 39 = 281.
  cancelButton_->setFrame(
      ManualLayoutUtils::makeRectOfSizeVerticallyCenteredInRect({h, h}, bounds, w - h));
  if (const auto image = cancelButton_->imageForState(platform::ControlStateNormal)) {
    // The insets leave an area of just the image's size in the middle: an image 15 points high in
    // a button of 39 gets 12 above and below.
    const float vertical = (h - image->size().height) * 0.5f;
    const float horizontal = (h - image->size().width) * 0.5f;
    cancelButton_->setImageEdgeInsets({vertical, horizontal, vertical, horizontal});
  }
  // The left margin equals the space above and below the icon: (39 - 29) * 0.5 = 5.
  iconView_->setFrame(ManualLayoutUtils::makeRectOfSizeVerticallyCenteredInRect(
      {kIconSide, kIconSide}, bounds, std::round(h - kIconSide) * 0.5f));
  // Set before the label is measured below, since its fitting size depends on the text.
  title_->setText(titleText());
  const float room = cancelButton_->frame().minX() - iconView_->frame().maxX();
  title_->setFrame(ManualLayoutUtils::makeRectOfSizeVerticallyCenteredInRect(
      title_->sizeThatFits({room, h}), bounds, h + kHeaderTitleGap));
}

// Does nothing when no delegate is set or it no longer exists; the same holds for
// didTapHeaderView.
void CallbackHeaderView::didTapCancelButton() {
  if (const auto listener = delegate_.lock()) listener->didTapCancelInXCallbackHeaderView(*this);
}

void CallbackHeaderView::didTapHeaderView() {
  if (const auto listener = delegate_.lock()) listener->didTapXCallbackHeaderView(*this);
}
