#pragma once

#include "platform/gfx/Rect.h"

class VELSideViewItem;

// Frames of one item row; an empty rectangle for a part the item lacks.
struct VELSideViewItemLayoutSpec {
  platform::Rect titleFrame;
  platform::Rect subtitleFrame;
  platform::Rect iconFrame;
  platform::Rect accessoryFrame;
};

// Row heights and frames of the item list.
class VELSideViewItemLayoutSource {
 public:
  static constexpr float kItemHeight = 48;
  virtual ~VELSideViewItemLayoutSource() = default;
  virtual float heightForItem(const VELSideViewItem& /*item*/, float /*width*/) const {
    return kItemHeight;
  }
  virtual VELSideViewItemLayoutSpec layoutSpecForItem(const VELSideViewItem& item,
                                                      const platform::Rect& bounds) const;
};
