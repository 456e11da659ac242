#pragma once

#include "loom/LMGroupedCellBackground.h"
#include "platform/gfx/EdgeInsets.h"

// The toolkit's card background: the grouped cell background in the toolkit's colours, light or
// dark, with dividers that may be inset by the card's content padding.
class VELCardStyle : public LMGroupedCellBackground {
 public:
  VELCardStyle();

  bool usesDarkTheme() const { return usesDarkTheme_; }
  // Re-colours the panel and the highlight; the base class drops images of the old colours.
  void setUsesDarkTheme(bool usesDarkTheme);
  // Part of the cache key and the tag, so switching it keeps the cache.
  bool shouldInsetCellDividers() const { return shouldInsetCellDividers_; }
  void setShouldInsetCellDividers(bool inset) { shouldInsetCellDividers_ = inset; }

  // The card content padding.
  static platform::EdgeInsets dividerInsets();
  // Shadow plus the one-point border.
  static float shadowAndBorderWidth(const VELCardStyle& style);

  int cacheKeyForFirst(bool first, bool last, bool highlighted, bool drawDivider) const override;
  int backgroundTagForFirst(bool first, bool last, bool drawDivider) const override;

 protected:
  void applyDividerPath(platform::GraphicsContext& context,
                        const platform::Rect& rect) const override;

 private:
  bool usesDarkTheme_ = false;
  bool shouldInsetCellDividers_ = true;
};
