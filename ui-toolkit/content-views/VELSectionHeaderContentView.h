/*
 * Declares the section heading's view and its class object, as a variation on the text row that
 * changes the minimum font size, the interaction and what accessibility reports.
 */
#pragma once

#include "ui-toolkit/content-views/VELTextContentView.h"

class VELSectionHeaderContentViewClass : public VELTextContentViewClass {
 public:
  static const VELSectionHeaderContentViewClass& shared();
  std::string_view name() const override { return "VELSectionHeaderContentView"; }
  const ViewClass* superclass() const override { return &VELTextContentViewClass::shared(); }
  std::shared_ptr<platform::View> makeContentView() const override;
  float minimumTextFontSize() const override;
};

// A section's heading: not interactive, read as a header.
class VELSectionHeaderContentView : public VELTextContentView {
 public:
  // Subclasses must override this with their own class object, as layoutSubviews compares it to
  // decide whether to mirror.
  const platform::ViewClass& metadata() const override {
    return VELSectionHeaderContentViewClass::shared();
  }
  void layoutSubviews() override;
  void updateStyleWithEnabled(bool enabled) override;
  std::optional<std::string> contentAccessibilityLabel() override;
  std::uint64_t contentAccessibilityTraits() const override;

 protected:
  void didSetUp() override;
};
