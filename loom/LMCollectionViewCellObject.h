/*
 * Declares a ready-made collection item that needs no model class of its own. The collection
 * factory reads its cell class through the protocol, and its class object lets mappings and reuse
 * identifiers tell it from other objects.
 */
#pragma once

#include <any>
#include <memory>

#include "loom/LMCollectionViewCellObjectProtocol.h"
#include "loom/LMObject.h"

// A collection item object that names its cell class and carries any caller data.
class LMCollectionViewCellObject : public LMObject, public LMCollectionViewCellObjectProtocol {
 public:
  explicit LMCollectionViewCellObject(const platform::CollectionViewCellClass* cellClass = nullptr,
                                      std::any userInfo = {});
  static std::shared_ptr<LMCollectionViewCellObject> objectWithCellClass(
      const platform::CollectionViewCellClass* cellClass, std::any userInfo = {});

  static const LMClass& classObject();
  // A derived class that doesn't override this counts as LMCollectionViewCellObject in mappings
  // and reuse identifiers.
  const LMClass& objectClass() const override { return classObject(); }

  const platform::CollectionViewCellClass* collectionViewCellClass() const override {
    return cellClass_;
  }
  void setCollectionViewCellClass(const platform::CollectionViewCellClass* cellClass) {
    cellClass_ = cellClass;
  }
  const std::any& userInfo() const { return userInfo_; }
  void setUserInfo(std::any userInfo) { userInfo_ = std::move(userInfo); }

 private:
  // Not owned, so it must outlive this object. Null names no class.
  const platform::CollectionViewCellClass* cellClass_;
  std::any userInfo_;
};
