#pragma once

#include <memory>

#include "App/Classes/UI/SpinnerView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

// A white waiting page: a turning spinner in the middle, an optional line of text above it and
// one below.
class LoadingView : public platform::View {
 public:
  void setUp(const platform::Rect& frame) override;
  void layoutSubviews() override;

  const std::shared_ptr<SpinnerView>& spinner() const { return spinner_; }
  const std::shared_ptr<platform::TextView>& topTextView() const { return topTextView_; }
  const std::shared_ptr<platform::TextView>& bottomTextView() const { return bottomTextView_; }

 private:
  std::shared_ptr<SpinnerView> spinner_;
  std::shared_ptr<platform::TextView> topTextView_;
  std::shared_ptr<platform::TextView> bottomTextView_;
};
