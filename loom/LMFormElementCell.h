#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "loom/LMCell.h"
#include "loom/LMFormElement.h"
#include "platform/ui/Control.h"
#include "platform/ui/TableViewCell.h"

// The metadata of a form cell class: its name, and cells made with View::make<Cell>.
template <class Cell>
class LMFormElementCellClassOf : public LMCellClass {
 public:
  explicit LMFormElementCellClassOf(const char* name) : name_(name) {}
  std::string_view name() const override { return name_; }
  const ViewClass* superclass() const override { return &TableViewCellClass::shared(); }
  std::shared_ptr<platform::TableViewCell> makeCell(platform::TableViewCellStyle style,
                                                    std::string reuseIdentifier) const override {
    return platform::View::make<Cell>({0, 0, 320, platform::TableViewCell::kDefaultHeight}, style,
                                      std::move(reuseIdentifier));
  }

 private:
  const char* name_;
};

// A cell showing one form element with a control: the control takes its value from the element
// on update and writes every change back into it. Giving the cell the element it already shows
// changes nothing.
class LMFormElementCell : public platform::TableViewCell, public LMCell {
 public:
  using TableViewCell::TableViewCell;

  void setUp(const platform::Rect& frame) override;
  void prepareForReuse() override;
  // Keeps a new element and takes its identifier as the tag; false for the element shown or an
  // object that is no form element.
  bool shouldUpdateCellWithObject(const LMObjectPtr& object) override;

  const std::shared_ptr<LMFormElement>& element() const { return element_; }

 protected:
  // The room the image takes beside the label: its width and a margin, when there is one.
  float imageAllowance() const;
  // The label keeps its x, y and height.
  void setLabelWidth(float width);
  // Calls the cell's member on the control's events while the cell lives.
  template <class Cell>
  void onControlEvents(platform::Control& control, std::uint32_t events, void (Cell::*handler)()) {
    control.addHandler(
        [weak = weak_from_this(), handler](platform::Control&) {
          if (const auto self = std::static_pointer_cast<Cell>(weak.lock())) ((*self).*handler)();
        },
        events);
  }

 private:
  std::shared_ptr<LMFormElement> element_;
};
