/*
 * Declares the collection cell that shows one side-view item, plus the class object that gives its
 * name, its superclass and a factory for new cells. An item enters through updateCellWithItem,
 * while the overrides tie the cell to the collection view's setup, selection, layout and reuse
 * steps. Views and item are held by shared pointers, so they stay alive at least as long as the
 * cell refers to them.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/CollectionViewCell.h"
#include "ui-toolkit/common/VELRTLLayout.h"

class VELSideViewItemCellClass : public platform::CollectionViewCellClass {
 public:
  static const VELSideViewItemCellClass& shared();
  std::string_view name() const override { return "VELSideViewItemCell"; }
  const ViewClass* superclass() const override {
    return &platform::CollectionViewCellClass::shared();
  }
  std::shared_ptr<platform::CollectionReusableView> makeView(
      const platform::Rect& frame) const override;
};

class VELSideViewItem;
namespace platform {
class ImageView;
class Label;
}  // namespace platform

// A row of the item list: icon, title and the item's accessory.
// Mirrored as a whole where the user's language runs right to left.
class VELSideViewItemCell : public platform::CollectionViewCell, public VELRTLLayout {
 public:
  bool vel_shouldRelayoutSubviewsForRTL() const override { return VELUserInterfaceIsRightToLeft(); }
  const platform::ViewClass& metadata() const override {
    return VELSideViewItemCellClass::shared();
  }
  const std::shared_ptr<platform::ImageView>& iconView() const { return iconView_; }
  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  // Made while the item has a subtitle.
  const std::shared_ptr<platform::Label>& subtitleLabel() const { return subtitleLabel_; }
  const std::shared_ptr<VELSideViewItem>& item() const { return item_; }
  // Takes the pointer by value, so the cell can keep its own share of the item.
  void updateCellWithItem(std::shared_ptr<VELSideViewItem> item);

  void setUp(const platform::Rect& frame) override;
  void setSelected(bool selected) override;
  void setHighlighted(bool highlighted) override;
  void layoutSubviews() override;
  void prepareForReuse() override;

 private:
  void updateHighlight();
  // An empty optional stands for an item without a subtitle, which differs from a subtitle with no
  // characters.
  void updateSubtitle(const std::optional<std::string>& subtitle);

  std::shared_ptr<platform::ImageView> iconView_;
  std::shared_ptr<platform::Label> titleLabel_;
  // Starts out null, so users of subtitleLabel() must test it first.
  std::shared_ptr<platform::Label> subtitleLabel_;
  std::shared_ptr<platform::View> accessoryView_;
  std::shared_ptr<VELSideViewItem> item_;
};
