/*
 * Declares the sidebar cell and the metadata object that stands for its type at run time. A cell
 * object points at the metadata, whose makeCell builds the matching cell, and the cell's
 * metadata() leads back to the same shared instance.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "loom/LMTextCell.h"

class VELSidebarCellClass : public LMTextCellClass {
 public:
  static const VELSidebarCellClass& shared();
  std::string_view name() const override { return "VELSidebarCell"; }
  // Links to the base cell's metadata, so the chain must match the C++ inheritance below.
  const ViewClass* superclass() const override { return &LMTextCellClass::shared(); }
  std::shared_ptr<platform::TableViewCell> makeCell(platform::TableViewCellStyle style,
                                                    std::string reuseIdentifier) const override;
  // Ignores its arguments: every row gets the same height.
  std::optional<float> heightForObject(const LMObjectPtr& object, platform::IndexPath indexPath,
                                       platform::TableView& tableView) const override;
};

// A dark sidebar row: icon on the left, bold light title, highlighted icon while selected.
class VELSidebarCell : public LMTextCell {
 public:
  using LMTextCell::LMTextCell;
  const platform::ViewClass& metadata() const override { return VELSidebarCellClass::shared(); }
  void setUp(const platform::Rect& frame) override;
  void layoutSubviews() override;
  void prepareForReuse() override;
  bool shouldUpdateCellWithObject(const LMObjectPtr& object) override;
};
