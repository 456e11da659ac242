#pragma once

#include <memory>
#include <string_view>

#include "platform/ui/CollectionViewCell.h"

class VELSideViewManageProfilesCellClass : public platform::CollectionViewCellClass {
 public:
  static const VELSideViewManageProfilesCellClass& shared();
  std::string_view name() const override { return "VELSideViewManageProfilesCell"; }
  const ViewClass* superclass() const override {
    return &platform::CollectionViewCellClass::shared();
  }
  std::shared_ptr<platform::CollectionReusableView> makeView(
      const platform::Rect& frame) const override;
};

// The row after the profiles that opens the app's profile management.
class VELSideViewManageProfilesCell : public platform::CollectionViewCell {
 public:
  const platform::ViewClass& metadata() const override {
    return VELSideViewManageProfilesCellClass::shared();
  }
  void setUp(const platform::Rect& frame) override;
};
