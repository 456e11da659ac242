/*
 * Declares a card cell variant with its metadata, a shared object that names the card cell's
 * metadata as its superclass and makes cells of the variant; a cell leads back to that object
 * through metadata().
 */
#pragma once

#include <memory>
#include <string>

#include "ui-toolkit/table/VELCardTableViewCell.h"

class VELTransparentTableViewCellClass : public VELCardTableViewCellClass {
 public:
  static const VELTransparentTableViewCellClass& shared();
  std::string_view name() const override { return "VELTransparentTableViewCell"; }
  // Keep in step with the C++ base class, which supplies whatever isn't overridden here.
  const ViewClass* superclass() const override { return &VELCardTableViewCellClass::shared(); }
  std::shared_ptr<platform::TableViewCell> makeCell(platform::TableViewCellStyle style,
                                                    std::string reuseIdentifier) const override;
};

// A card row without the card: it shows the table's background behind its content view.
class VELTransparentTableViewCell : public VELCardTableViewCell, public VELTransparentCell {
 public:
  using VELCardTableViewCell::VELCardTableViewCell;
  const platform::ViewClass& metadata() const override {
    return VELTransparentTableViewCellClass::shared();
  }
  void setUp(const platform::Rect& frame) override;
};
