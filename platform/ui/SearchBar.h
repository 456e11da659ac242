/*
 * Combines a text field and a cancel button into one search control and reports what happens to it
 * through SearchBarDelegate. Text and placeholder live in the field, so the bar has no second copy
 * to keep in step. The bar is itself, privately, the delegate interface of a text field, which is
 * how the field's begin, end and return callbacks can reach it. The accessors dereference field_
 * and cancelButton_ unchecked, so both must be set before they are called.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace platform {

class SearchBar;

// Optional questions and news about the search text.
class SearchBarDelegate {
 public:
  virtual ~SearchBarDelegate() = default;
  // The empty default differs from false: it means the delegate gave no answer, so a subclass
  // overrides only the questions it cares about.
  virtual std::optional<bool> searchBarShouldBeginEditing(SearchBar& /*bar*/) {
    return std::nullopt;
  }
  virtual void searchBarTextDidBeginEditing(SearchBar& /*bar*/) {}
  virtual void searchBarTextDidEndEditing(SearchBar& /*bar*/) {}
  virtual void searchBarTextDidChange(SearchBar& /*bar*/, const std::string& /*searchText*/) {}
  virtual void searchBarSearchButtonClicked(SearchBar& /*bar*/) {}
  virtual void searchBarCancelButtonClicked(SearchBar& /*bar*/) {}
};

class SearchBarClass : public ViewClass {
 public:
  static const SearchBarClass& shared();
  std::string_view name() const override { return "SearchBar"; }
  const ViewClass* superclass() const override { return &ViewClass::shared(); }
  bool drawsContent() const override { return true; }
};

// A rounded search field with a magnifier and a clear button while editing, on a grey bar,
// with an optional cancel button; the return key is the search button.
class SearchBar : public View, private TextFieldDelegate {
 public:
  static constexpr float kHeight = 44;
  static constexpr float kCancelButtonWidth = 60;

  static std::shared_ptr<SearchBar> make(const Rect& frame = {}) {
    return View::make<SearchBar>(frame);
  }

  const ViewClass& metadata() const override { return SearchBarClass::shared(); }

  std::string text() const { return field_->text(); }
  void setText(std::string_view text) { field_->setText(text); }
  const std::string& placeholder() const { return field_->placeholder(); }
  void setPlaceholder(std::string placeholder) { field_->setPlaceholder(std::move(placeholder)); }
  // Read from the button's hidden flag rather than a separate bool, so hiding the button through
  // cancelButton() changes this answer too.
  bool showsCancelButton() const { return !cancelButton_->isHidden(); }
  void setShowsCancelButton(bool shows);
  // Held weakly: the bar does not keep its delegate alive, so the caller must own it elsewhere.
  void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { delegate_ = std::move(delegate); }

  const std::shared_ptr<TextField>& textField() const { return field_; }
  const std::shared_ptr<Button>& cancelButton() const { return cancelButton_; }

  bool canBecomeFirstResponder() const override { return true; }
  // Focus is handed to the field, so the bar counts as first responder exactly while the field
  // does.
  bool becomeFirstResponder() override { return field_->becomeFirstResponder(); }
  bool resignFirstResponder() override { return field_->resignFirstResponder(); }
  bool isFirstResponder() const override { return field_->isFirstResponder(); }

  // Takes the offered width and ignores the offered height: 320 by 100 gives 320 by 44.
  Size sizeThatFits(Size size) const override { return {size.width, kHeight}; }
  void layoutSubviews() override;
  void drawRect(const Rect& rect) override;

 protected:
  void didSetUp() override;

 private:
  // These stay private, as the base is: code outside cannot use a bar as a text field delegate.
  std::optional<bool> textFieldShouldBeginEditing(TextField& field) override;
  void textFieldDidBeginEditing(TextField& field) override;
  void textFieldDidEndEditing(TextField& field) override;
  std::optional<bool> textFieldShouldReturn(TextField& field) override;

  std::shared_ptr<TextField> field_;
  std::shared_ptr<Button> cancelButton_;
  std::weak_ptr<SearchBarDelegate> delegate_;
};

}  // namespace platform
