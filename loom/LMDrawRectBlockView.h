/*
 * Declares a view that keeps a block, the object to pass to it and a weak link to the cell around
 * it. Drawing hands all three to the block together with the rectangle. The setters only store, so
 * whoever changes a value must also ask for a redraw.
 */
#pragma once

#include <any>
#include <memory>

#include "loom/LMDrawRectBlockCellObject.h"
#include "platform/ui/View.h"

class LMDrawRectBlockViewClass : public platform::ViewClass {
 public:
  static const LMDrawRectBlockViewClass& shared();
  std::string_view name() const override { return "LMDrawRectBlockView"; }
  const ViewClass* superclass() const override { return &ViewClass::shared(); }
  // Marks the class as having a drawRect of its own.
  bool drawsContent() const override { return true; }
};

// A clear view whose content is drawn by a block. Made with View::make<LMDrawRectBlockView>(frame).
class LMDrawRectBlockView : public platform::View {
 public:
  const platform::ViewClass& metadata() const override {
    return LMDrawRectBlockViewClass::shared();
  }
  void setUp(const platform::Rect& frame) override;
  void drawRect(const platform::Rect& rect) override;

  const LMDrawRectBlockCellObject::Block& block() const { return block_; }
  void setBlock(LMDrawRectBlockCellObject::Block block) { block_ = std::move(block); }
  const std::any& object() const { return object_; }
  void setObject(std::any object) { object_ = std::move(object); }
  // Null when no cell was set or it has been destroyed, so a block must allow for that while
  // drawing too.
  std::shared_ptr<platform::TableViewCell> cell() const { return cell_.lock(); }
  void setCell(std::weak_ptr<platform::TableViewCell> cell) { cell_ = std::move(cell); }

 private:
  LMDrawRectBlockCellObject::Block block_;
  std::any object_;
  std::weak_ptr<platform::TableViewCell> cell_;
};
