#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Rect.h"
#include "platform/gfx/Size.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

// Draws the backgrounds of grouped table cells as cards: a rounded panel with a soft shadow, a
// hairline border and dividers between rows, normal and highlighted. One small stretchable image
// per combination of position and state is drawn once and cached; a table delegate installs them
// from willDisplayCell. Main thread only.
class LMGroupedCellBackground {
 public:
  // The side of the square images, in points.
  static constexpr float kImageSize = 44;

  LMGroupedCellBackground();
  virtual ~LMGroupedCellBackground() = default;

  // Half a point on high-resolution screens, else one: where hairlines sit.
  static float minPixelOffset();
  // Subclasses that draw more variants extend the key and the tag.
  virtual int cacheKeyForFirst(bool first, bool last, bool highlighted, bool drawDivider) const;
  virtual int backgroundTagForFirst(bool first, bool last, bool drawDivider) const;

  // Gives the cell the background and selected background of its position, unless it already
  // shows those (reused at the same kind of position).
  void willDisplayCell(platform::TableView& tableView, platform::TableViewCell& cell,
                       platform::IndexPath indexPath);

  std::shared_ptr<const platform::Image> imageForFirst(bool first, bool last, bool highlighted,
                                                       bool drawDivider = true);

  // The setters of colours and the shadow width empty the image cache when the value changes;
  // radius and shadow offset apply to images drawn from then on.
  const platform::Color& innerBackgroundColor() const { return innerBackgroundColor_; }
  void setInnerBackgroundColor(const platform::Color& color);
  const std::vector<platform::Color>& highlightedInnerGradientColors() const {
    return highlightedInnerGradientColors_;
  }
  void setHighlightedInnerGradientColors(const std::vector<platform::Color>& colors);
  float shadowWidth() const { return shadowWidth_; }
  void setShadowWidth(float width);
  platform::Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(platform::Size offset) { shadowOffset_ = offset; }
  const platform::Color& shadowColor() const { return shadowColor_; }
  void setShadowColor(const platform::Color& color);
  const platform::Color& borderColor() const { return borderColor_; }
  void setBorderColor(const platform::Color& color);
  const platform::Color& dividerColor() const { return dividerColor_; }
  void setDividerColor(const platform::Color& color);
  float borderRadius() const { return borderRadius_; }
  void setBorderRadius(float radius) { borderRadius_ = radius; }

  std::size_t cachedImageCount() const { return cachedImages_.size(); }

 protected:
  // Closed outlines for the rectangle; see the .cpp for their shapes.
  void applySinglePath(platform::GraphicsContext& context, const platform::Rect& rect) const;
  void applyTopPath(platform::GraphicsContext& context, const platform::Rect& rect) const;
  void applyBottomPath(platform::GraphicsContext& context, const platform::Rect& rect) const;
  void applyLeftPath(platform::GraphicsContext& context, const platform::Rect& rect) const;
  void applyRightPath(platform::GraphicsContext& context, const platform::Rect& rect) const;
  virtual void applyDividerPath(platform::GraphicsContext& context,
                                const platform::Rect& rect) const;
  void applyPath(platform::GraphicsContext& context, const platform::Rect& rect, bool first,
                 bool last) const;
  std::shared_ptr<const platform::Image> imageForHighlight() const;

 private:
  std::shared_ptr<const platform::Image> drawImage(bool first, bool last, bool highlighted,
                                                   bool drawDivider) const;
  void invalidateCache() { cachedImages_.clear(); }

  platform::Color innerBackgroundColor_;
  std::vector<platform::Color> highlightedInnerGradientColors_;
  float shadowWidth_ = 4;
  platform::Size shadowOffset_{0, 1};
  platform::Color shadowColor_;
  platform::Color borderColor_;
  platform::Color dividerColor_;
  float borderRadius_ = 5;
  std::map<int, std::shared_ptr<const platform::Image>> cachedImages_;
};
