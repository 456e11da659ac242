#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class ShadedCellClass : public platform::TableViewCellClass {
 public:
  static const ShadedCellClass& shared();
  std::string_view name() const override { return "ShadedCell"; }
  const platform::ViewClass* superclass() const override {
    return &platform::TableViewCellClass::shared();
  }
  std::shared_ptr<platform::TableViewCell> makeCell(platform::TableViewCellStyle style,
                                                    std::string reuseIdentifier) const override;
};

// A row whose background takes the app's shaded colour while it is highlighted or selected,
// and the app's background colour otherwise. Subclasses extend applyShadedStyle and
// applyUnshadedStyle to restyle their content.
class ShadedCell : public platform::TableViewCell {
 public:
  using TableViewCell::TableViewCell;
  const platform::ViewClass& metadata() const override { return ShadedCellClass::shared(); }
  void setUp(const platform::Rect& frame) override;

  void setHighlighted(bool highlighted, bool animated = false) override;
  void setSelected(bool selected, bool animated = false) override;

  // Over 0.25 s when animated.
  void applyShadeStyle(bool shaded, bool animated);
  virtual void applyShadedStyle();
  virtual void applyUnshadedStyle();
};
