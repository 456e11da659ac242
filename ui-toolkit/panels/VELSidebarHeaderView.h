#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// The sidebar's title area: a divider below it in the dark appearance (0), a background image
// above it in the light one (1). Made with View::make<VELSidebarHeaderView>(frame, appearance).
class VELSidebarHeaderView : public platform::View {
 public:
  explicit VELSidebarHeaderView(std::uint32_t appearance = 0) : appearance_(appearance) {}
  void setUp(const platform::Rect& frame) override;

  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::ImageView>& backgroundView() const { return backgroundView_; }
  const std::shared_ptr<platform::View>& dividerView() const { return dividerView_; }
  const std::string& text() const { return text_; }
  void setText(std::string text);
  // Sizes the background to the image's height (0 without one).
  void setHeaderBackgroundImage(std::shared_ptr<const platform::Image> image);
  bool borderlessHeader() const { return borderlessHeader_; }
  void setBorderlessHeader(bool borderless);

 private:
  std::uint32_t appearance_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::ImageView> backgroundView_;
  std::shared_ptr<platform::View> dividerView_;
  bool borderlessHeader_ = false;
  std::string text_;
};
