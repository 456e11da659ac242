#pragma once

#include <memory>
#include <string>

#include "loom/LMCell.h"
#include "platform/ui/TableViewCell.h"

class LMTextCellClass : public LMCellClass {
 public:
  static const LMTextCellClass& shared();
  std::string_view name() const override { return "LMTextCell"; }
  const ViewClass* superclass() const override { return &TableViewCellClass::shared(); }
  std::shared_ptr<platform::TableViewCell> makeCell(platform::TableViewCellStyle style,
                                                    std::string reuseIdentifier) const override;
};

// Shows a title cell object's title, image and subtitle in the cell's own labels and image view.
// Made with View::make<LMTextCell>(frame, style, reuseIdentifier).
class LMTextCell : public platform::TableViewCell, public LMCell {
 public:
  using TableViewCell::TableViewCell;

  const platform::ViewClass& metadata() const override { return LMTextCellClass::shared(); }
  void setUp(const platform::Rect& frame) override;
  void prepareForReuse() override;
  bool shouldUpdateCellWithObject(const LMObjectPtr& object) override;
};
