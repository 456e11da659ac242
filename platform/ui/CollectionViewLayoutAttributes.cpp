/*
 * Makes, copies and compares the attributes that carry an element's placement from the layout to
 * the collection view. Instances come from the class object, which fills in the identity of the
 * element; the layout then sets the geometry. Position is held as centre and size, and the frame
 * is derived from them.
 */
#include "platform/ui/CollectionViewLayoutAttributes.h"

#include <typeinfo>

namespace platform {

const CollectionViewLayoutAttributesClass& CollectionViewLayoutAttributesClass::shared() {
  static const CollectionViewLayoutAttributesClass metadata;
  return metadata;
}

bool CollectionViewLayoutAttributesClass::isSubclassOf(
    const CollectionViewLayoutAttributesClass& other) const {
  for (const CollectionViewLayoutAttributesClass* c = this; c; c = c->superclass())
    if (c == &other) return true;
  return false;
}

std::shared_ptr<CollectionViewLayoutAttributes> CollectionViewLayoutAttributesClass::make() const {
  return std::make_shared<CollectionViewLayoutAttributes>();
}

std::shared_ptr<CollectionViewLayoutAttributes> CollectionViewLayoutAttributesClass::makeForCell(
    const IndexPath& indexPath) const {
  // make is virtual, so a subclass's class object gets its own type here while the identity is
  // filled in in one place.
  auto attributes = make();
  attributes->indexPath_ = indexPath;
  attributes->category_ = CollectionElementCategory::Cell;
  return attributes;
}

std::shared_ptr<CollectionViewLayoutAttributes>
CollectionViewLayoutAttributesClass::makeForSupplementaryView(std::string_view kind,
                                                              const IndexPath& indexPath) const {
  auto attributes = make();
  attributes->indexPath_ = indexPath;
  attributes->category_ = CollectionElementCategory::SupplementaryView;
  attributes->kind_ = kind;
  return attributes;
}

// A centre of (160, 25) with size 50 by 50 gives the frame (135, 0, 50, 50).
Rect CollectionViewLayoutAttributes::frame() const {
  return {center_.x - size_.width / 2, center_.y - size_.height / 2, size_.width, size_.height};
}

void CollectionViewLayoutAttributes::setFrame(const Rect& frame) {
  // Size and centre both come from the standardized rectangle, so frame() gives back that form
  // rather than the one passed in.
  const Rect f = frame.standardized();
  size_ = f.size;
  center_ = {f.midX(), f.midY()};
}

// Names the base type, so a subclass must override this or its copies lose their class and added
// fields.
std::shared_ptr<CollectionViewLayoutAttributes> CollectionViewLayoutAttributes::copy() const {
  return std::make_shared<CollectionViewLayoutAttributes>(*this);
}

// The type check comes first, so base and subclass attributes are unequal even with the same
// values. Only the fields here are compared; a subclass with more must add its own.
bool CollectionViewLayoutAttributes::isEqual(const CollectionViewLayoutAttributes& other) const {
  return typeid(*this) == typeid(other) && indexPath_ == other.indexPath_ &&
         category_ == other.category_ && kind_ == other.kind_ && center_ == other.center_ &&
         size_ == other.size_ && alpha_ == other.alpha_ && zIndex_ == other.zIndex_ &&
         hidden_ == other.hidden_;
}

std::string CollectionViewLayoutAttributes::description() const {
  std::string text = "<" + std::string(metadata().name()) + " " + indexPath_.description();
  if (!kind_.empty()) text += " " + kind_;
  return text + " " + frame().description() + ">";
}

}  // namespace platform
