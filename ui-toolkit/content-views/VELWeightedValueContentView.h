#pragma once

#include <cstdint>
#include <utility>

#include "ui-toolkit/content-views/VELTextContentView.h"

class VELWeightedValueContentViewObject;

// The widths and heights of the two texts of a weighted row, and the font sizes they take.
struct VELWeightedValueTextSizes {
  platform::Size textSize;
  platform::Size detailTextSize;
  float actualTextFontSize = 0;
  float actualDetailTextFontSize = 0;
};

class VELWeightedValueContentViewClass : public VELTextContentViewClass {
 public:
  // Which text may take more than its share when it measures narrower than the other's.
  enum ViewToExpand : std::int32_t { ExpandNone = 0, ExpandDetailText = 1, ExpandText = 2 };

  static const VELWeightedValueContentViewClass& shared();
  std::string_view name() const override { return "VELWeightedValueContentView"; }
  const ViewClass* superclass() const override { return &VELTextContentViewClass::shared(); }
  std::shared_ptr<platform::View> makeContentView() const override;

  virtual float leftTextWeight() const { return 1; }
  virtual float rightTextWeight() const { return 1; }
  virtual std::int32_t viewToExpandIfNecessary() const { return ExpandNone; }

  // The width's shares by weight (left, right); the rounding remainder goes right.
  std::pair<float, float> calculateMaxWidths(const LMObject* object, float width) const;
  std::pair<float, float> calculateTextWidths(const LMObject* object, float width) const;
  VELWeightedValueTextSizes calculateTextSizes(const LMObject* object, float width) const;

  // The taller text, padded, and at least a touch target; 0 when both texts are empty.
  std::optional<float> heightForObject(const LMObjectPtr& object, float width) const override;

 private:
  std::pair<float, float> weights(const LMObject* object) const;
};

// Title at the left, value right-aligned at the right.
class VELWeightedValueContentView : public VELTextContentView {
 public:
  const platform::ViewClass& metadata() const override {
    return VELWeightedValueContentViewClass::shared();
  }
  void layoutSubviews() override;

 protected:
  void didSetUp() override;
};
