#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/View.h"

namespace platform {

class CollectionReusableView;
class CollectionViewLayoutAttributes;

// The class of a view a collection view makes for a reuse identifier: subclasses answer their
// own metadata, which makes instances of them.
class CollectionReusableViewClass : public ViewClass {
 public:
  static const CollectionReusableViewClass& shared();
  std::string_view name() const override { return "CollectionReusableView"; }
  const ViewClass* superclass() const override { return &ViewClass::shared(); }

  // A new view of this class (View::make).
  virtual std::shared_ptr<CollectionReusableView> makeView(const Rect& frame) const;
};

// A view that a collection view shows for one element, takes back when the element leaves and
// hands out again for another element with the same reuse identifier.
class CollectionReusableView : public View {
 public:
  const ViewClass& metadata() const override { return CollectionReusableViewClass::shared(); }

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  // Called before the view is handed out again.
  virtual void prepareForReuse() {}
  // Called after the collection view placed the view by the attributes.
  virtual void applyLayoutAttributes(const CollectionViewLayoutAttributes& /*attributes*/) {}

  // Collection view use.
  void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }

 private:
  std::string reuseIdentifier_;
};

}  // namespace platform
