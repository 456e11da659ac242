/*
 * Holds the state of one text field in a form, apart from the cell that shows it. The cell copies
 * the placeholder, value, delegate and password flag into its field on update and writes edits
 * back through setValue, so the text outlives the cell's reuse.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "loom/LMFormElement.h"
#include "platform/ui/TextField.h"

// A text (or password) field of a form.
class LMTextInputFormElement : public LMFormElement {
 public:
  using LMFormElement::LMFormElement;
  // A missing placeholder or value is kept as such here; the cell shows it as an empty string.
  static std::shared_ptr<LMTextInputFormElement> textInputElementWithID(
      std::int32_t elementID, std::optional<std::string> placeholderText,
      std::optional<std::string> value, std::weak_ptr<platform::TextFieldDelegate> delegate = {});
  static std::shared_ptr<LMTextInputFormElement> passwordInputElementWithID(
      std::int32_t elementID, std::optional<std::string> placeholderText,
      std::optional<std::string> value, std::weak_ptr<platform::TextFieldDelegate> delegate = {});

  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }
  const platform::TableViewCellClass* cellClass() const override;

  const std::optional<std::string>& placeholderText() const { return placeholderText_; }
  void setPlaceholderText(std::optional<std::string> text) { placeholderText_ = std::move(text); }
  const std::optional<std::string>& value() const { return value_; }
  // Also called by the cell during editing. Calling it from elsewhere changes only the element; a
  // field already on screen keeps its text until its cell is updated again.
  void setValue(std::optional<std::string> value) { value_ = std::move(value); }
  bool isPassword() const { return isPassword_; }
  void setIsPassword(bool password) { isPassword_ = password; }
  std::weak_ptr<platform::TextFieldDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<platform::TextFieldDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

 private:
  std::optional<std::string> placeholderText_;
  std::optional<std::string> value_;
  bool isPassword_ = false;
  // Weak, so the element does not keep the delegate alive; its owner must do that.
  std::weak_ptr<platform::TextFieldDelegate> delegate_;
};
