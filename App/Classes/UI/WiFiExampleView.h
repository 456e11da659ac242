#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// A picture of a Wi-Fi settings row with an example SSID written over it, showing the user what
// the device's hotspot looks like. Made with View::make<WiFiExampleView>({}, ssid).
class WiFiExampleView : public platform::View {
 public:
  // The widest the SSID is drawn.
  static constexpr float kMaxLabelWidth = 220;

  explicit WiFiExampleView(std::string exampleSSID) : exampleSSID_(std::move(exampleSSID)) {}
  void setUp(const platform::Rect& frame) override;
  void layoutSubviews() override;
  // The picture's size, whatever is asked.
  platform::Size sizeThatFits(platform::Size size) const override;

  const std::shared_ptr<platform::ImageView>& backgroundImageView() const {
    return wifiExampleBackground_;
  }
  const std::shared_ptr<platform::Label>& exampleSSIDLabel() const { return exampleSSIDLabel_; }

 private:
  std::string exampleSSID_;
  std::shared_ptr<platform::ImageView> wifiExampleBackground_;
  std::shared_ptr<platform::Label> exampleSSIDLabel_;
};
