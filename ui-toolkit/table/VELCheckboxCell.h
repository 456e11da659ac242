/*
 * Declares a checkable table row as three cooperating parts: an object that holds the state, a
 * class object that measures and makes cells, and a cell that displays the state. The cell owns
 * its object while the object refers back to the cell weakly, so neither keeps the other alive in
 * a cycle. Changes made through setChecked travel to the cell over the delegate interface.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "loom/LMSubtitleCellObject.h"
#include "ui-toolkit/table/VELTextCell.h"

// Declared ahead because the delegate interface names the object type before its definition.
class VELCheckboxCellObject;

class VELCheckboxCellDelegate {
 public:
  virtual ~VELCheckboxCellDelegate() = default;
  // Called after the object has stored the new value, and only when the value really changed.
  virtual void checkboxObjectDidUpdateChecked(VELCheckboxCellObject& object, bool checked) = 0;
};

// A row that can be checked; the cell showing it follows changes at once.
class VELCheckboxCellObject : public LMSubtitleCellObject {
 public:
  static std::shared_ptr<VELCheckboxCellObject> objectWithText(std::optional<std::string> text,
                                                               bool checked,
                                                               std::int32_t elementID);
  static std::shared_ptr<VELCheckboxCellObject> objectWithText(
      std::optional<std::string> text, std::optional<std::string> detailText, bool checked,
      std::int32_t elementID);

  bool checked() const { return checked_; }
  // Goes through the delegate, so a cell on screen redraws before this returns; with no delegate
  // only the value changes.
  void setChecked(bool checked);
  std::int32_t elementID() const { return elementID_; }
  void setElementID(std::int32_t elementID) { elementID_ = elementID; }
  const std::optional<std::string>& accessibilityIdentifier() const { return identifier_; }
  // Only stores the value. The cell copies it when it takes the object on, so a later change shows
  // up at its next update.
  void setAccessibilityIdentifier(std::optional<std::string> id) { identifier_ = std::move(id); }
  // Null when no cell is attached or the attached one has been destroyed.
  std::shared_ptr<VELCheckboxCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<VELCheckboxCellDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

 private:
  using LMSubtitleCellObject::LMSubtitleCellObject;

  bool checked_ = false;
  std::int32_t elementID_ = 0;
  std::optional<std::string> identifier_;
  std::weak_ptr<VELCheckboxCellDelegate> delegate_;
};

class VELCheckboxCellClass : public VELTextCellClass {
 public:
  static const VELCheckboxCellClass& shared();
  std::string_view name() const override { return "VELCheckboxCell"; }
  const ViewClass* superclass() const override { return &VELTextCellClass::shared(); }
  std::shared_ptr<platform::TableViewCell> makeCell(platform::TableViewCellStyle style,
                                                    std::string reuseIdentifier) const override;
  std::int32_t numberOfTextLines() const override { return 0; }
  std::int32_t numberOfDetailTextLines() const override { return 0; }
  // Less the check mark's width.
  platform::Rect contentBoundsWithTableView(platform::TableView& tableView,
                                            platform::IndexPath indexPath) const override;
  // A clear image of the check mark's size, for unchecked rows.
  static std::shared_ptr<const platform::Image> emptyCheckImage();
};

// A text row with a check mark as its accessory.
class VELCheckboxCell : public VELTextCell, public VELCheckboxCellDelegate {
 public:
  using VELTextCell::VELTextCell;
  const platform::ViewClass& metadata() const override { return VELCheckboxCellClass::shared(); }

  bool shouldUpdateCellWithObject(const LMObjectPtr& object) override;
  void prepareForReuse() override;
  void updateCheckmarkWithChecked(bool checked);
  void checkboxObjectDidUpdateChecked(VELCheckboxCellObject& object, bool checked) override;

 private:
  // Null after prepareForReuse and when the row's object is of another type; while set, this cell
  // is the delegate it was given.
  std::shared_ptr<VELCheckboxCellObject> object_;
};
