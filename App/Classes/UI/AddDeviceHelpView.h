#pragma once

#include <memory>

#include "App/Classes/UI/OrderedListItemView.h"
#include "App/Classes/UI/WiFiExampleView.h"
#include "platform/ui/ScrollView.h"

// The two steps of adding a device (join its hotspot, come back), with a picture of the
// hotspot's Wi-Fi row between them; centred when they fit, scrolling when they do not.
class AddDeviceHelpView : public platform::ScrollView {
 public:
  void setUp(const platform::Rect& frame) override;
  void layoutSubviews() override;

  const std::shared_ptr<OrderedListItemView>& step1View() const { return step1View_; }
  const std::shared_ptr<OrderedListItemView>& step2View() const { return step2View_; }
  const std::shared_ptr<WiFiExampleView>& wifiExampleView() const { return wifiExampleView_; }

 private:
  std::shared_ptr<OrderedListItemView> step1View_;
  std::shared_ptr<OrderedListItemView> step2View_;
  std::shared_ptr<WiFiExampleView> wifiExampleView_;
};
