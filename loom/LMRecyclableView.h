#pragma once

#include <optional>
#include <string>

#include "loom/LMRecyclable.h"
#include "platform/ui/View.h"

// A plain view that carries its reuse identifier. It always starts with the zero frame, whatever
// frame it was made with: make it with View::make<LMRecyclableView>({}, identifier).
class LMRecyclableView : public platform::View, public LMRecyclable {
 public:
  explicit LMRecyclableView(std::optional<std::string> reuseIdentifier = std::nullopt)
      : reuseIdentifier_(std::move(reuseIdentifier)) {}

  void setUp(const platform::Rect& frame) override;

  std::optional<std::string> reuseIdentifier() const override { return reuseIdentifier_; }
  void setReuseIdentifier(std::optional<std::string> identifier) override {
    reuseIdentifier_ = std::move(identifier);
  }

 private:
  std::optional<std::string> reuseIdentifier_;
};
