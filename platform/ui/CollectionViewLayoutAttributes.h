#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gfx/Rect.h"
#include "platform/ui/IndexPath.h"

namespace platform {

class CollectionViewLayoutAttributes;

enum class CollectionElementCategory { Cell, SupplementaryView };

// What an attributes class answers as a class: its name and superclass, and new instances of
// itself. A layout that needs more per element subclasses both and answers its metadata from
// CollectionViewLayoutClass::layoutAttributesClass().
class CollectionViewLayoutAttributesClass {
 public:
  static const CollectionViewLayoutAttributesClass& shared();
  virtual ~CollectionViewLayoutAttributesClass() = default;

  virtual std::string_view name() const { return "CollectionViewLayoutAttributes"; }
  virtual const CollectionViewLayoutAttributesClass* superclass() const { return nullptr; }
  bool isSubclassOf(const CollectionViewLayoutAttributesClass& other) const;

  std::shared_ptr<CollectionViewLayoutAttributes> makeForCell(const IndexPath& indexPath) const;
  std::shared_ptr<CollectionViewLayoutAttributes> makeForSupplementaryView(
      std::string_view kind, const IndexPath& indexPath) const;

 protected:
  CollectionViewLayoutAttributesClass() = default;
  // A default instance of this class.
  virtual std::shared_ptr<CollectionViewLayoutAttributes> make() const;
};

// Where one element of a collection view goes and how it shows: the layout's answer, applied
// by the collection view to the element's view.
class CollectionViewLayoutAttributes {
 public:
  CollectionViewLayoutAttributes() = default;
  // Subclasses copy through copy(), which keeps the class.
  CollectionViewLayoutAttributes(const CollectionViewLayoutAttributes&) = default;
  CollectionViewLayoutAttributes& operator=(const CollectionViewLayoutAttributes&) = default;
  virtual ~CollectionViewLayoutAttributes() = default;

  virtual const CollectionViewLayoutAttributesClass& metadata() const {
    return CollectionViewLayoutAttributesClass::shared();
  }

  const IndexPath& indexPath() const { return indexPath_; }
  void setIndexPath(const IndexPath& indexPath) { indexPath_ = indexPath; }
  CollectionElementCategory representedElementCategory() const { return category_; }
  // The supplementary kind; empty for cells.
  const std::string& representedElementKind() const { return kind_; }

  Rect frame() const;
  void setFrame(const Rect& frame);
  Point center() const { return center_; }
  void setCenter(Point center) { center_ = center; }
  Size size() const { return size_; }
  void setSize(Size size) { size_ = size; }
  float alpha() const { return alpha_; }
  void setAlpha(float alpha) { alpha_ = alpha; }
  std::int32_t zIndex() const { return zIndex_; }
  void setZIndex(std::int32_t zIndex) { zIndex_ = zIndex; }
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }

  // A copy of the same class; subclasses copy their own fields too.
  virtual std::shared_ptr<CollectionViewLayoutAttributes> copy() const;
  // Same class and same values: an element whose attributes are equal is not updated again.
  virtual bool isEqual(const CollectionViewLayoutAttributes& other) const;
  std::string description() const;

 private:
  friend class CollectionViewLayoutAttributesClass;

  IndexPath indexPath_;
  CollectionElementCategory category_ = CollectionElementCategory::Cell;
  std::string kind_;
  Point center_;
  Size size_;
  float alpha_ = 1;
  std::int32_t zIndex_ = 0;
  bool hidden_ = false;
};

}  // namespace platform
