#pragma once

// A collection cell that can show its swipe-to-delete button; the collection view opens and
// closes them all together.
class VELCollectionViewEditableCell {
 public:
  virtual ~VELCollectionViewEditableCell() = default;
  virtual void setEditing(bool editing, bool animated) = 0;
};
