#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "platform/gfx/Rect.h"
#include "platform/ui/View.h"

// Gives an overlay's frame from its current frame and the frame of the screen's main view.
using VELUIOverlayLayoutBlock = std::function<platform::Rect(const platform::Rect& overlayFrame,
                                                             const platform::Rect& viewFrame)>;

// The record of one view laid over the navigation controller's screens. Two records are equal
// when they hold the very same view, whatever their layout blocks.
class VELUIOverlay {
 public:
  VELUIOverlay() = default;
  VELUIOverlay(std::shared_ptr<platform::View> view, VELUIOverlayLayoutBlock layoutBlock)
      : view_(std::move(view)), layoutBlock_(std::move(layoutBlock)) {}

  const std::shared_ptr<platform::View>& view() const { return view_; }
  void setView(std::shared_ptr<platform::View> view) { view_ = std::move(view); }
  const VELUIOverlayLayoutBlock& layoutBlock() const { return layoutBlock_; }
  void setLayoutBlock(VELUIOverlayLayoutBlock layoutBlock) {
    layoutBlock_ = std::move(layoutBlock);
  }

  bool operator==(const VELUIOverlay& other) const { return view_ == other.view_; }
  std::size_t hash() const { return std::hash<const platform::View*>{}(view_.get()); }

 private:
  std::shared_ptr<platform::View> view_;
  VELUIOverlayLayoutBlock layoutBlock_;
};
