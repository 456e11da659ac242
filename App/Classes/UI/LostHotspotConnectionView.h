#pragma once

#include <memory>
#include <string>

#include "App/Classes/UI/OrderedListItemView.h"
#include "App/Classes/UI/WiFiExampleView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"

// Tells the user how to re-join the device's hotspot: a title, an explanation, and two steps
// around a picture of the hotspot's Wi-Fi row. Made with
// View::make<LostHotspotConnectionView>(frame, hotspotSSID).
class LostHotspotConnectionView : public platform::ScrollView {
 public:
  explicit LostHotspotConnectionView(std::string hotspotSSID)
      : hotspotSSID_(std::move(hotspotSSID)) {}
  void setUp(const platform::Rect& frame) override;
  void layoutSubviews() override;

  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::TextView>& explanationTextView() const {
    return explanationTextView_;
  }
  const std::shared_ptr<OrderedListItemView>& step1View() const { return step1View_; }
  const std::shared_ptr<OrderedListItemView>& step2View() const { return step2View_; }
  const std::shared_ptr<WiFiExampleView>& wifiExampleView() const { return wifiExampleView_; }

 private:
  std::string hotspotSSID_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::TextView> explanationTextView_;
  std::shared_ptr<OrderedListItemView> step1View_;
  std::shared_ptr<OrderedListItemView> step2View_;
  std::shared_ptr<WiFiExampleView> wifiExampleView_;
};
