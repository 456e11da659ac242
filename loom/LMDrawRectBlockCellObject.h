#pragma once

#include <any>
#include <functional>
#include <memory>

#include "loom/LMCellObject.h"
#include "platform/gfx/Rect.h"

// A row drawn by a block. The block gets the rectangle to draw, the object it was given and the
// cell (null when it is only asked for the row height) and answers the row height.
class LMDrawRectBlockCellObject : public LMCellObject {
 public:
  using Block =
      std::function<float(const platform::Rect&, const std::any& object, platform::TableViewCell*)>;

  LMDrawRectBlockCellObject(Block block, std::any object);
  static std::shared_ptr<LMDrawRectBlockCellObject> objectWithBlock(Block block, std::any object);

  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }

  const Block& block() const { return block_; }
  void setBlock(Block block) { block_ = std::move(block); }
  const std::any& object() const { return object_; }
  void setObject(std::any object) { object_ = std::move(object); }

 private:
  Block block_;
  std::any object_;
};
