/*
 * Computes the frames of one item row from its content and bounds, without moving any view or
 * keeping state between calls. The horizontal split comes first: the icon decides where the text
 * starts, the accessory takes its share from the right, and the title gets the rest. Text is
 * measured after that, and the measured heights then decide the vertical placing.
 */
#include "ui-toolkit/side-view/VELSideViewItemLayoutSource.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/text/StringDrawing.h"
#include "platform/text/TextAttributes.h"
#include "ui-toolkit/panels/VELPanelResources.h"
#include "ui-toolkit/side-view/VELSideViewItem.h"

namespace {

constexpr float kMargin = 16;
constexpr float kIconTitleX = 72;
constexpr float kIconSide = 24;
constexpr float kSubtitleGap = 4;

// One line of text measured within size, rounded to the nearest point and kept within height.
float lineHeight(const std::string& text, const platform::Font& font, platform::Size size) {
  platform::TextAttributes attributes;
  attributes.set(platform::kFontAttributeName, font);
  const auto measured =
      platform::boundingRectWithSize(text, size, platform::StringDrawingOptions::None, attributes);
  // A measured height of 20.4 becomes 20, and 60 in a row 48 high is cut to 48.
  return std::min(std::round(measured.size.height), size.height);
}

}  // namespace

VELSideViewItemLayoutSpec VELSideViewItemLayoutSource::layoutSpecForItem(
    const VELSideViewItem& item, const platform::Rect& bounds) const {
  const float x = bounds.origin.x;
  const float w = bounds.size.width;
  const float h = bounds.size.height;
  VELSideViewItemLayoutSpec spec;
  const float titleX = x + (item.icon() ? kIconTitleX : kMargin);
  spec.iconFrame = {kMargin, std::floor((h - kIconSide) / 2), kIconSide, kIconSide};
  float titleWidth = w - (titleX + kMargin);
  if (const auto& accessory = item.accessoryView()) {
    const auto size = accessory->frame().size;
    // Must happen before the title is measured. With bounds 264 wide at x 0, an icon and an
    // accessory 24 wide, the title shrinks from 176 to 136 and the accessory starts at 72 + 136 +
    // 16 = 224, ending 16 before the right edge.
    titleWidth -= size.width + kMargin;
    const float accessoryHeight = std::min(size.height, h);
    spec.accessoryFrame = {titleX + titleWidth + kMargin, std::floor((h - accessoryHeight) / 2),
                           size.width, accessoryHeight};
  }
  const float titleHeight = lineHeight(
      item.title(), VELPanelResources::panelFontForSideViewItemCellTitle(), {titleWidth, h});
  float titleY = std::floor((h - titleHeight) / 2);
  if (const auto& subtitle = item.subtitle()) {
    const float subtitleHeight =
        lineHeight(*subtitle, VELPanelResources::panelFontForSideViewItemCellSubtitle(), {w, h});
    // Centres title, gap and subtitle as one block, replacing the title-only position. Heights of
    // 20 and 16 in a 48-high row give 48 - 40 = 8, so the title starts at 4 and the subtitle at
    // 28.
    titleY = std::floor((h - (subtitleHeight + titleHeight + kSubtitleGap)) / 2);
    spec.subtitleFrame = {titleX, titleY + titleHeight + kSubtitleGap, titleWidth, subtitleHeight};
  }
  spec.titleFrame = {titleX, titleY, titleWidth, titleHeight};
  return spec;
}
