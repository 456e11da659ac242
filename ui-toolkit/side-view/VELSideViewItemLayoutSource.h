#pragma once

class VELSideViewItem;

// Row heights of the item list.
class VELSideViewItemLayoutSource {
 public:
  static constexpr float kItemHeight = 48;
  virtual ~VELSideViewItemLayoutSource() = default;
  virtual float heightForItem(const VELSideViewItem& /*item*/, float /*width*/) const {
    return kItemHeight;
  }
};
