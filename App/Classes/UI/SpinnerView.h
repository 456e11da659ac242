#pragma once

#include <cstdint>
#include <memory>

#include "App/Classes/UI/SpinnerLayer.h"
#include "platform/ui/View.h"

// The app's waiting spinner: hosts a SpinnerLayer of the type and sizes itself to its images.
// Made with View::make<SpinnerView>({}, type).
class SpinnerView : public platform::View {
 public:
  explicit SpinnerView(std::int64_t type = SpinnerLayer::kTypeLarge) : type_(type) {}

  void setUp(const platform::Rect& frame) override;
  // The spinner's preferred size, whatever is asked.
  platform::Size sizeThatFits(platform::Size size) const override;
  void layoutSubviews() override;

  void startAnimating() { spinnerLayer_->startAnimating(); }
  void stopAnimating() { spinnerLayer_->stopAnimating(); }
  bool isAnimating() const { return spinnerLayer_->isAnimating(); }
  const std::shared_ptr<SpinnerLayer>& spinnerLayer() const { return spinnerLayer_; }

 private:
  std::int64_t type_;
  std::shared_ptr<SpinnerLayer> spinnerLayer_;
};
