#pragma once

#include <cstdint>
#include <memory>

#include "loom/LMCellObjectProtocol.h"
#include "loom/LMObject.h"

// A row of a settings form with an identifier by which a model finds it.
class LMFormElement : public LMObject, public LMCellObjectProtocol {
 public:
  explicit LMFormElement(std::int32_t elementID) : elementID_(elementID) {}
  static std::shared_ptr<LMFormElement> elementWithID(std::int32_t elementID);

  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }
  const platform::TableViewCellClass* cellClass() const override { return nullptr; }

  std::int32_t elementID() const { return elementID_; }
  void setElementID(std::int32_t elementID) { elementID_ = elementID; }

 private:
  std::int32_t elementID_;
};
