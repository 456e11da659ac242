#pragma once

#include <memory>

#include "App/Classes/UI/OrderedListItemView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

// How to connect a device: a picture, an introduction, three numbered steps and a link to the
// help centre, centred on the page when they fit and scrolling when they do not.
class ConnectDeviceHelpView : public platform::ScrollView {
 public:
  void setUp(const platform::Rect& frame) override;
  void layoutSubviews() override;

  const std::shared_ptr<platform::ImageView>& connectImageView() const { return connectImageView_; }
  const std::shared_ptr<platform::Label>& introLabel() const { return introLabel_; }
  const std::shared_ptr<OrderedListItemView>& step1View() const { return step1View_; }
  const std::shared_ptr<OrderedListItemView>& step2View() const { return step2View_; }
  const std::shared_ptr<OrderedListItemView>& step3View() const { return step3View_; }
  const std::shared_ptr<platform::Button>& helpCenterButton() const { return helpCenterButton_; }

 private:
  std::shared_ptr<platform::ImageView> connectImageView_;
  std::shared_ptr<platform::Label> introLabel_;
  std::shared_ptr<OrderedListItemView> step1View_;
  std::shared_ptr<OrderedListItemView> step2View_;
  std::shared_ptr<OrderedListItemView> step3View_;
  std::shared_ptr<platform::Button> helpCenterButton_;
};
