/*
 * Declares the reusable header view for item sections, with the class object that supplies its
 * name, superclass and factory. The view's metadata() leads to that shared object, and makeView
 * leads back from the object to a new view.
 */
#pragma once

#include <memory>
#include <string_view>

#include "platform/ui/CollectionReusableView.h"

class VELSideViewItemSectionHeaderViewClass : public platform::CollectionReusableViewClass {
 public:
  static const VELSideViewItemSectionHeaderViewClass& shared();
  std::string_view name() const override { return "VELSideViewItemSectionHeaderView"; }
  const ViewClass* superclass() const override {
    return &platform::CollectionReusableViewClass::shared();
  }
  std::shared_ptr<platform::CollectionReusableView> makeView(
      const platform::Rect& frame) const override;
};

#include <string>

namespace platform {
class Label;
}

// The title above a section of the item list.
class VELSideViewItemSectionHeaderView : public platform::CollectionReusableView {
 public:
  const platform::ViewClass& metadata() const override {
    return VELSideViewItemSectionHeaderViewClass::shared();
  }
  // Refers to the label's own text, so the result reflects the latest setTitle and depends on the
  // label staying alive.
  const std::string& title() const;
  void setTitle(std::string title);

  void setUp(const platform::Rect& frame) override;
  void layoutSubviews() override;
  void prepareForReuse() override;

  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::View>& divider() const { return divider_; }

 private:
  std::shared_ptr<platform::Label> titleLabel_;
  // Kept as a member because layoutSubviews has to resize it to the header's current width.
  std::shared_ptr<platform::View> divider_;
};
