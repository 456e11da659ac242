#pragma once

#include <optional>

#include "loom/LMObject.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

// A table cell that takes its content from a model object.
class LMCell {
 public:
  virtual ~LMCell() = default;

  // Shows the object; the answer says whether anything changed (callers may ignore it).
  virtual bool shouldUpdateCellWithObject(const LMObjectPtr& object) = 0;
};

// The class operations of LMCell classes; each answers empty when the class doesn't implement it.
class LMCellClass : public platform::TableViewCellClass {
 public:
  // True: cells are reused only for objects of one class (the object class joins the reuse
  // identifier).
  virtual std::optional<bool> shouldAppendObjectClassToReuseIdentifier() const {
    return std::nullopt;
  }
  // The row height for the object; 0 or less keeps the table's row height.
  virtual std::optional<float> heightForObject(const LMObjectPtr& /*object*/,
                                               platform::IndexPath /*indexPath*/,
                                               platform::TableView& /*tableView*/) const {
    return std::nullopt;
  }
};
