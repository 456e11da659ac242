/*
 * Pairs a sidebar cell with the class object that describes it. The metadata names the cell, links
 * to LMTextCellClass as its parent, creates instances and fixes the row height, and a cell hands
 * back that same shared object from metadata(). The cell itself extends LMTextCell's styling,
 * layout, reuse and binding, calling the base version first in all four.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "loom/LMTextCell.h"

class VELFennickSidebarCellClass : public LMTextCellClass {
 public:
  static const VELFennickSidebarCellClass& shared();
  std::string_view name() const override { return "VELFennickSidebarCell"; }
  const ViewClass* superclass() const override { return &LMTextCellClass::shared(); }
  std::shared_ptr<platform::TableViewCell> makeCell(platform::TableViewCellStyle style,
                                                    std::string reuseIdentifier) const override;
  std::optional<float> heightForObject(const LMObjectPtr& object, platform::IndexPath indexPath,
                                       platform::TableView& tableView) const override;
};

// The light sidebar row: small icon, title that turns blue while selected, no selection fill.
class VELFennickSidebarCell : public LMTextCell {
 public:
  using LMTextCell::LMTextCell;
  const platform::ViewClass& metadata() const override {
    return VELFennickSidebarCellClass::shared();
  }
  void setUp(const platform::Rect& frame) override;
  void layoutSubviews() override;
  void prepareForReuse() override;
  bool shouldUpdateCellWithObject(const LMObjectPtr& object) override;
};
