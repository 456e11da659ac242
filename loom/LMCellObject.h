/*
 * Declares a ready-made row object for callers who don't want to write a model class of their own.
 * The table factory reads the cell class through the protocol, while the class object supports
 * mappings and reuse identifiers.
 */
#pragma once

#include <any>
#include <memory>

#include "loom/LMCellObjectProtocol.h"
#include "loom/LMObject.h"

// A row object that names its cell class and carries any caller data.
class LMCellObject : public LMObject, public LMCellObjectProtocol {
 public:
  explicit LMCellObject(const platform::TableViewCellClass* cellClass = nullptr,
                        std::any userInfo = {});
  static std::shared_ptr<LMCellObject> objectWithCellClass(
      const platform::TableViewCellClass* cellClass, std::any userInfo = {});

  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }

  const platform::TableViewCellClass* cellClass() const override { return cellClass_; }
  void setCellClass(const platform::TableViewCellClass* cellClass) { cellClass_ = cellClass; }
  const std::any& userInfo() const { return userInfo_; }
  void setUserInfo(std::any userInfo) { userInfo_ = std::move(userInfo); }

 private:
  // Not owned, so the cell class must outlive this object; null leaves the choice to a factory's
  // mappings.
  const platform::TableViewCellClass* cellClass_;
  std::any userInfo_;
};
