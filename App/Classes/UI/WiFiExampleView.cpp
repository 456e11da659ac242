/*
 * Lays an SSID label over a picture, with sizes settled in setUp() and positions in
 * layoutSubviews(). The text comes from the constructor, so it is there when setUp() builds the
 * label.
 */
#include "App/Classes/UI/WiFiExampleView.h"

#include <algorithm>

#include "App/Classes/UI/AppResources.h"

namespace {

// Where the label's top left corner sits, measured from that of the picture.
constexpr platform::Point kLabelOrigin{18, 22};

}  // namespace

void WiFiExampleView::setUp(const platform::Rect& frame) {
  View::setUp(frame);
  wifiExampleBackground_ = View::make<platform::ImageView>();
  wifiExampleBackground_->setImage(AppImageNamed("wifi_example"));
  wifiExampleBackground_->sizeToFit();
  addSubview(wifiExampleBackground_);
  exampleSSIDLabel_ = View::make<platform::Label>();
  exampleSSIDLabel_->setText(exampleSSID_);
  exampleSSIDLabel_->setFont(platform::Font::boldSystemFont(17));
  exampleSSIDLabel_->setTextColor(platform::Color::black());
  exampleSSIDLabel_->setBackgroundColor(platform::Color::clear());
  exampleSSIDLabel_->sizeToFit();
  const platform::Size label = exampleSSIDLabel_->frame().size;
  // Caps the width but keeps the measured height: a label 300 wide becomes 220, one 150 wide
  // stays.
  exampleSSIDLabel_->setFrame({{0, 0}, {std::min(label.width, kMaxLabelWidth), label.height}});
  addSubview(exampleSSIDLabel_);
}

void WiFiExampleView::layoutSubviews() {
  wifiExampleBackground_->setFrame(bounds());
  // Only moves the label; the size is still the capped one from setUp().
  exampleSSIDLabel_->setFrame({kLabelOrigin, exampleSSIDLabel_->frame().size});
}

platform::Size WiFiExampleView::sizeThatFits(platform::Size /*size*/) const {
  return wifiExampleBackground_->frame().size;
}
