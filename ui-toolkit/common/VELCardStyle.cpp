/*
 * Adapts the grouped cell background to the toolkit's colours and adds dividers that can be inset.
 * The inset switch enters both the cache key and the background tag, so images and views made for
 * one setting are not taken for the other, and applyDividerPath() reads the same switch when it
 * draws.
 */
#include "ui-toolkit/common/VELCardStyle.h"

#include "ui-toolkit/common/VELResources.h"

using platform::Color;
using platform::EdgeInsets;

namespace {

// The base class's keys must leave this bit clear, or inset and uninset images would share a key.
constexpr int kInsetDividersKeyBit = 16;
constexpr int kUninsetDividersTagBit = 16;

}  // namespace

VELCardStyle::VELCardStyle() {
  const auto resources = VELResources::sharedInstance();
  setBorderRadius(1.5f);
  setShadowWidth(1);
  setShadowColor(Color::white(0, 0.1f));
  setBorderColor(Color::white(0, 0.05f));
  setHighlightedInnerGradientColors(resources->gradientColorsForHighlight());
  setDividerColor(Color::pattern(resources->cellDividerImage()));
}

void VELCardStyle::setUsesDarkTheme(bool usesDarkTheme) {
  // An unchanged theme returns early, so the images already made stay in use.
  if (usesDarkTheme == usesDarkTheme_) return;
  usesDarkTheme_ = usesDarkTheme;
  const auto resources = VELResources::sharedInstance();
  setInnerBackgroundColor(Color::white(usesDarkTheme ? 0 : 1));
  setHighlightedInnerGradientColors(usesDarkTheme ? resources->gradientColorsForDarkHighlight()
                                                  : resources->gradientColorsForHighlight());
}

EdgeInsets VELCardStyle::dividerInsets() {
  return VELResources::sharedInstance()->cardContentPadding();
}

float VELCardStyle::shadowAndBorderWidth(const VELCardStyle& style) {
  // With the shadow width of 1 set in the constructor this is 2.
  return style.shadowWidth() + 1;
}

int VELCardStyle::cacheKeyForFirst(bool first, bool last, bool highlighted,
                                   bool drawDivider) const {
  return LMGroupedCellBackground::cacheKeyForFirst(first, last, highlighted, drawDivider) |
         (shouldInsetCellDividers_ ? kInsetDividersKeyBit : 0);
}

// The flag works the other way round from the cache key: inset dividers, the default, keep the
// base tag and uninset ones add 16. A base tag of 3 stays 3 when inset and becomes 19 when not.
int VELCardStyle::backgroundTagForFirst(bool first, bool last, bool drawDivider) const {
  return LMGroupedCellBackground::backgroundTagForFirst(first, last, drawDivider) +
         (shouldInsetCellDividers_ ? 0 : kUninsetDividersTagBit);
}

// Always on the half point, whatever the screen: the divider image is a hairline pattern.
void VELCardStyle::applyDividerPath(platform::GraphicsContext& context,
                                    const platform::Rect& rect) const {
  // For a rect from x 0 to 100 with side insets of 10, the line runs from 10.5 to 89.5; without
  // insets it runs from 0.5 to 99.5.
  const EdgeInsets insets = shouldInsetCellDividers_ ? dividerInsets() : EdgeInsets{};
  const float y = rect.maxY() + 0.5f;
  context.beginPath();
  context.moveTo({rect.minX() + 0.5f + insets.left, y});
  context.addLineTo({rect.maxX() - 0.5f - insets.right, y});
  context.closePath();
}
