/*
 * Pairs a text view with a class object that describes it. metadata() returns the one shared class
 * object, so comparing addresses is enough to tell the exact class of a view.
 */
#pragma once

#include <memory>

#include "ui-toolkit/content-views/VELTextContentView.h"

class SSOSingleAppSignOutContentViewClass : public VELTextContentViewClass {
 public:
  static const SSOSingleAppSignOutContentViewClass& shared();
  std::string_view name() const override { return "SSOSingleAppSignOutContentView"; }
  const ViewClass* superclass() const override { return &VELTextContentViewClass::shared(); }
  std::shared_ptr<platform::View> makeContentView() const override;
  platform::Font textFont() const override;
  // With the 16 point size from textFont(), this leaves the text a range of 16 down to 10.
  float minimumTextFontSize() const override { return 10; }
};

// The text of the row for signing out of this app, shrinking to fit.
class SSOSingleAppSignOutContentView : public VELTextContentView {
 public:
  const platform::ViewClass& metadata() const override {
    return SSOSingleAppSignOutContentViewClass::shared();
  }
  void layoutSubviews() override;
};
