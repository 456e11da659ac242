#pragma once

#include <memory>
#include <string>

#include "loom/LMCell.h"
#include "platform/ui/TableViewCell.h"

class LMRadioGroupCellClass : public LMCellClass {
 public:
  static const LMRadioGroupCellClass& shared();
  std::string_view name() const override { return "LMRadioGroupCell"; }
  const ViewClass* superclass() const override { return &TableViewCellClass::shared(); }
  std::shared_ptr<platform::TableViewCell> makeCell(platform::TableViewCellStyle style,
                                                    std::string reuseIdentifier) const override;
};

// The summary row of a radio group: its title and the text of the chosen member, leading to the
// member list. Made with View::make<LMRadioGroupCell>(frame, style, reuseIdentifier).
class LMRadioGroupCell : public platform::TableViewCell, public LMCell {
 public:
  using TableViewCell::TableViewCell;

  const platform::ViewClass& metadata() const override { return LMRadioGroupCellClass::shared(); }
  void setUp(const platform::Rect& frame) override;
  void prepareForReuse() override;
  bool shouldUpdateCellWithObject(const LMObjectPtr& object) override;
};
