#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

class TextEntryCellClass : public platform::TableViewCellClass {
 public:
  static const TextEntryCellClass& shared();
  std::string_view name() const override { return "TextEntryCell"; }
  const platform::ViewClass* superclass() const override {
    return &platform::TableViewCellClass::shared();
  }
  std::shared_ptr<platform::TableViewCell> makeCell(platform::TableViewCellStyle style,
                                                    std::string reuseIdentifier) const override;
};

// A row filled by a text field (10 points in from the left, right and top, 26 high); selecting
// the row starts editing. Always of the default style, whatever is asked.
class TextEntryCell : public platform::TableViewCell {
 public:
  TextEntryCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
  const platform::ViewClass& metadata() const override { return TextEntryCellClass::shared(); }
  void setUp(const platform::Rect& frame) override;
  void layoutSubviews() override;
  void setSelected(bool selected, bool animated = false) override;

  const std::shared_ptr<platform::TextField>& textField() const { return textField_; }
  void setTextField(std::shared_ptr<platform::TextField> field);

 private:
  void setupView();

  std::shared_ptr<platform::TextField> textField_;
};
