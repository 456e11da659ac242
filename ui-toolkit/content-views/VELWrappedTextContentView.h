/*
 * Turns the text row into a wrapping one by changing only its line counts; measuring comes from
 * the base class, and the view reports the class object through metadata().
 */
#pragma once

#include "ui-toolkit/content-views/VELTextContentView.h"

class VELWrappedTextContentViewClass : public VELTextContentViewClass {
 public:
  static const VELWrappedTextContentViewClass& shared();
  std::string_view name() const override { return "VELWrappedTextContentView"; }
  const ViewClass* superclass() const override { return &VELTextContentViewClass::shared(); }
  std::shared_ptr<platform::View> makeContentView() const override;
  /* Zero lifts the line limit: three lines of 19.2 measure 57.6, rounded up to 58, and make a row
     of 88 with 30 of padding. */
  std::int32_t numberOfTextLines() const override { return 0; }
  std::int32_t numberOfDetailTextLines() const override { return 0; }
};

class VELWrappedTextContentView : public VELTextContentView {
 public:
  const platform::ViewClass& metadata() const override {
    return VELWrappedTextContentViewClass::shared();
  }
  void layoutSubviews() override;
};
