/*
 * Holds the checked state, an element ID and a weak link to one delegate on top of a text row's
 * content. The state outlives the view showing it, so a recycled row can be bound again and read
 * it back.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ui-toolkit/content-views/VELCheckboxContentViewDelegate.h"
#include "ui-toolkit/content-views/VELTextContentViewObject.h"

// A row with a check mark; a changed state is told to the delegate (the view showing it).
class VELCheckboxContentViewObject : public VELTextContentViewObject {
 public:
  using VELTextContentViewObject::VELTextContentViewObject;
  static std::shared_ptr<VELCheckboxContentViewObject> objectWithText(
      std::optional<std::string> text, bool checked, std::int32_t elementID);
  static std::shared_ptr<VELCheckboxContentViewObject> objectWithText(
      std::optional<std::string> text, std::optional<std::string> detailText, bool checked,
      std::int32_t elementID);

  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }
  const VELContentViewClass& contentViewClass() const override;

  bool isChecked() const { return checked_; }
  // An unchanged value tells nobody.
  void setChecked(bool checked);
  std::int32_t elementID() const { return elementID_; }
  // Unlike the checked state, a new ID is not announced.
  void setElementID(std::int32_t elementID) { elementID_ = elementID; }
  std::shared_ptr<VELCheckboxContentViewDelegate> delegate() const { return delegate_.lock(); }
  // Replaces the previous delegate; an empty pointer detaches it.
  void setDelegate(std::weak_ptr<VELCheckboxContentViewDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

 private:
  // Objects made through the inherited constructors start unchecked with ID 0.
  bool checked_ = false;
  std::int32_t elementID_ = 0;
  // Weak because the bound view holds this object strongly.
  std::weak_ptr<VELCheckboxContentViewDelegate> delegate_;
};
