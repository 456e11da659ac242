#pragma once

#include <memory>
#include <string>

#include "loom/LMCell.h"
#include "loom/LMDrawRectBlockView.h"
#include "platform/ui/TableViewCell.h"

class LMDrawRectBlockCellClass : public LMCellClass {
 public:
  static const LMDrawRectBlockCellClass& shared();
  std::string_view name() const override { return "LMDrawRectBlockCell"; }
  const ViewClass* superclass() const override { return &TableViewCellClass::shared(); }
  std::shared_ptr<platform::TableViewCell> makeCell(platform::TableViewCellStyle style,
                                                    std::string reuseIdentifier) const override;
  // The block's answer for the table's bounds.
  std::optional<float> heightForObject(const LMObjectPtr& object, platform::IndexPath indexPath,
                                       platform::TableView& tableView) const override;
};

// A cell whose whole content is an LMDrawRectBlockView drawn by the object's block; always of
// the default style, without labels or image. Made with
// View::make<LMDrawRectBlockCell>(frame, style, reuseIdentifier).
class LMDrawRectBlockCell : public platform::TableViewCell, public LMCell {
 public:
  LMDrawRectBlockCell(platform::TableViewCellStyle style, std::string reuseIdentifier);

  const platform::ViewClass& metadata() const override {
    return LMDrawRectBlockCellClass::shared();
  }
  void setUp(const platform::Rect& frame) override;
  bool shouldUpdateCellWithObject(const LMObjectPtr& object) override;

  const std::shared_ptr<LMDrawRectBlockView>& blockView() const { return blockView_; }

 private:
  std::shared_ptr<LMDrawRectBlockView> blockView_;
};
