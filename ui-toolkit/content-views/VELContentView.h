#pragma once

#include <memory>
#include <optional>

#include "loom/LMObject.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewClass.h"

// The body of a list row, hosted by a table or collection cell that hands it its object.
class VELContentView {
 public:
  virtual ~VELContentView() = default;

  virtual void updateViewWithObject(const LMObjectPtr& object) = 0;
  virtual void prepareForReuse() = 0;
  virtual bool isSelected() const = 0;
  virtual void setSelected(bool selected) = 0;
  virtual bool isHighlighted() const = 0;
  virtual void setHighlighted(bool highlighted) = 0;
};

// The class operations of content views: the cell makes its view through these.
class VELContentViewClass : public platform::ViewClass {
 public:
  // A new view of this class; it is a VELContentView.
  virtual std::shared_ptr<platform::View> makeContentView() const = 0;
  // The view's height for the object at the width; empty when the class doesn't say.
  virtual std::optional<float> heightForObject(const LMObjectPtr& /*object*/,
                                               float /*width*/) const {
    return std::nullopt;
  }
};

// The content view side of a view made by a VELContentViewClass; null for other views.
inline VELContentView* VELContentViewOf(platform::View& view) {
  return dynamic_cast<VELContentView*>(&view);
}
