#pragma once

#include <memory>
#include <string_view>

#include "platform/ui/CollectionReusableView.h"

namespace platform {

class CollectionViewCellClass : public CollectionReusableViewClass {
 public:
  static const CollectionViewCellClass& shared();
  std::string_view name() const override { return "CollectionViewCell"; }
  const ViewClass* superclass() const override { return &CollectionReusableViewClass::shared(); }
  std::shared_ptr<CollectionReusableView> makeView(const Rect& frame) const override;
};

// The view of an item: a content view for the item's subviews over an optional background view,
// and a selected background view shown while the cell is selected or highlighted.
class CollectionViewCell : public CollectionReusableView {
 public:
  const ViewClass& metadata() const override { return CollectionViewCellClass::shared(); }

  const std::shared_ptr<View>& contentView() const { return contentView_; }
  const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
  void setSelectedBackgroundView(std::shared_ptr<View> view);

  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted);

  // Neither selected nor highlighted.
  void prepareForReuse() override;
  // Makes the content view; subclasses add their subviews to it after calling this.
  void setUp(const Rect& frame) override;

 private:
  void replaceBackground(std::shared_ptr<View>& slot, std::shared_ptr<View> view);
  void showSelectedBackground();

  std::shared_ptr<View> contentView_;
  std::shared_ptr<View> backgroundView_;
  std::shared_ptr<View> selectedBackgroundView_;
  bool selected_ = false;
  bool highlighted_ = false;
};

}  // namespace platform
