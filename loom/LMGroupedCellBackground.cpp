/*
 * Draws card-style row backgrounds and hands them to table cells. willDisplayCell works out the
 * row's position in its section, compares a tag with the one on the cell's present background, and
 * otherwise installs a normal and a highlighted image view. Their images come from imageForFirst,
 * which calls drawImage once per cache key. drawImage paints in layers: shadow, panel, border,
 * divider. The colour and shadow width setters empty the cache that imageForFirst fills, so later
 * requests draw anew.
 */
#include "loom/LMGroupedCellBackground.h"

#include <cmath>

#include "loom/LMCore.h"
#include "loom/LMGroupedCellAppearance.h"
#include "platform/gfx/Gradient.h"
#include "platform/ui/ImageView.h"

using platform::Color;
using platform::GraphicsContext;
using platform::Point;
using platform::Rect;

LMGroupedCellBackground::LMGroupedCellBackground()
    : innerBackgroundColor_(Color::white(1)),
      highlightedInnerGradientColors_{Color::rgba(53 / 255.0f, 141 / 255.0f, 245 / 255.0f),
                                      Color::rgba(16 / 255.0f, 93 / 255.0f, 230 / 255.0f)},
      shadowColor_(Color::white(0, 0.3f)),
      borderColor_(Color::white(0, 0.07f)),
      dividerColor_(Color::rgba(0.9f, 0.9f, 0.9f, 1)) {}

float LMGroupedCellBackground::minPixelOffset() {
  return LMMainScreenIsHighResolution() ? 0.5f : 1.0f;
}

int LMGroupedCellBackground::cacheKeyForFirst(bool first, bool last, bool highlighted,
                                              bool drawDivider) const {
  // Each flag has its own bit, so the 16 combinations cannot collide: a highlighted single row
  // with a divider gives 1 + 2 + 4 + 8 = 15.
  return (first ? 1 : 0) | (last ? 2 : 0) | (highlighted ? 4 : 0) | (drawDivider ? 8 : 0);
}

int LMGroupedCellBackground::backgroundTagForFirst(bool first, bool last, bool drawDivider) const {
  // The constant 4 keeps the tag from ever being 0. The divider bit is inverted, set when there is
  // no divider: a first row with one gives 4 + 2 = 6, without one 14. Highlighting is left out
  // because both images are installed together.
  return 4 | (first ? 2 : 0) | (last ? 1 : 0) | (drawDivider ? 0 : 8);
}

void LMGroupedCellBackground::setInnerBackgroundColor(const Color& color) {
  // An equal value returns early so that the drawn images are kept. Clearing the cache drops only
  // its own references; image views already installed hold on to theirs.
  if (color == innerBackgroundColor_) return;
  innerBackgroundColor_ = color;
  invalidateCache();
}

void LMGroupedCellBackground::setHighlightedInnerGradientColors(const std::vector<Color>& colors) {
  if (colors == highlightedInnerGradientColors_) return;
  highlightedInnerGradientColors_ = colors;
  invalidateCache();
}

void LMGroupedCellBackground::setShadowWidth(float width) {
  if (width == shadowWidth_) return;
  shadowWidth_ = width;
  invalidateCache();
}

void LMGroupedCellBackground::setShadowColor(const Color& color) {
  if (color == shadowColor_) return;
  shadowColor_ = color;
  invalidateCache();
}

void LMGroupedCellBackground::setBorderColor(const Color& color) {
  if (color == borderColor_) return;
  borderColor_ = color;
  invalidateCache();
}

void LMGroupedCellBackground::setDividerColor(const Color& color) {
  if (color == dividerColor_) return;
  dividerColor_ = color;
  invalidateCache();
}

void LMGroupedCellBackground::willDisplayCell(platform::TableView& tableView,
                                              platform::TableViewCell& cell,
                                              platform::IndexPath indexPath) {
  const auto source = tableView.dataSource();
  // Without a data source the count is 0, so no row passes for the last one.
  const auto rows = source ? source->numberOfRowsInSection(tableView, indexPath.section) : 0;
  const bool first = indexPath.row == 0;
  const bool last = indexPath.row + 1 == rows;
  bool divider = true;
  // Cells that don't implement the interface, or give no answer, get a divider.
  if (const auto* appearance = dynamic_cast<const LMGroupedCellAppearance*>(&cell)) {
    divider = appearance->drawsCellDivider().value_or(true);
  }
  const int tag = backgroundTagForFirst(first, last, divider);
  if (cell.backgroundView() && cell.backgroundView()->tag() == tag) return;

  // The image views are made anew for this cell, while the images they show come from the shared
  // cache.
  auto background = platform::View::make<platform::ImageView>(cell.bounds());
  background->setImage(imageForFirst(first, last, false, divider));
  background->setTag(tag);
  auto selected = platform::View::make<platform::ImageView>(cell.bounds());
  selected->setImage(imageForFirst(first, last, true, divider));
  cell.setBackgroundView(std::move(background));
  cell.setSelectedBackgroundView(std::move(selected));
}

std::shared_ptr<const platform::Image> LMGroupedCellBackground::imageForFirst(bool first, bool last,
                                                                              bool highlighted,
                                                                              bool drawDivider) {
  // Indexing creates an empty slot for a new key. The reference stays valid during drawImage,
  // which is const and leaves the map alone.
  auto& slot = cachedImages_[cacheKeyForFirst(first, last, highlighted, drawDivider)];
  if (!slot) slot = drawImage(first, last, highlighted, drawDivider);
  return slot;
}

// The outline of a section of one row: all four corners rounded. The top edge sits a point
// below the rectangle and the bottom a point above, so that the border's hairline stays inside.
void LMGroupedCellBackground::applySinglePath(GraphicsContext& context, const Rect& rect) const {
  const float o = minPixelOffset();
  const float r = borderRadius_;
  context.beginPath();
  // Starting halfway up the left side gives the first corner a straight run to begin from. Each
  // arc call names the corner and a point on the next side, and rounds between the two with radius
  // r, so the sides must be long enough to hold the curves.
  context.moveTo({rect.minX() + o, rect.midY() - o});
  context.addArcToPoint({rect.minX() + o, rect.minY() - o + 1},
                        {rect.midX() + o, rect.minY() - o + 1}, r);
  context.addArcToPoint({rect.maxX() - o, rect.minY() - o + 1}, {rect.maxX() - o, rect.midY() - o},
                        r);
  context.addLineTo({rect.maxX() - o, rect.midY() - o});
  context.addArcToPoint({rect.maxX() - o, rect.maxY() + o - 1},
                        {rect.midX() + o, rect.maxY() + o - 1}, r);
  context.addArcToPoint({rect.minX() + o, rect.maxY() + o - 1}, {rect.minX() + o, rect.midY() - o},
                        r);
  context.addLineTo({rect.minX() + o, rect.midY() - o});
  context.closePath();
}

// Rounded at the top, open at the bottom.
void LMGroupedCellBackground::applyTopPath(GraphicsContext& context, const Rect& rect) const {
  const float o = minPixelOffset();
  const float r = borderRadius_;
  context.beginPath();
  context.moveTo({rect.minX() + o, rect.maxY() + o});
  context.addLineTo({rect.minX() + o, rect.midY() - o});
  context.addArcToPoint({rect.minX() + o, rect.minY() - o + 1},
                        {rect.midX() + o, rect.minY() - o + 1}, r);
  context.addArcToPoint({rect.maxX() - o, rect.minY() - o + 1}, {rect.maxX() - o, rect.midY() - o},
                        r);
  context.addLineTo({rect.maxX() - o, rect.maxY() + o});
  // Closing adds a bottom segment, but drawImage passes a rectangle that puts it outside the
  // image: with an offset of 0.5 it lies at y = 45 in an image 44 high, so a stroke one point wide
  // doesn't show.
  context.closePath();
}

// Rounded at the bottom, open at the top.
void LMGroupedCellBackground::applyBottomPath(GraphicsContext& context, const Rect& rect) const {
  const float o = minPixelOffset();
  const float r = borderRadius_;
  context.beginPath();
  context.moveTo({rect.maxX() - o, rect.minY() - o});
  context.addLineTo({rect.maxX() - o, rect.midY() - o});
  context.addArcToPoint({rect.maxX() - o, rect.maxY() + o - 1},
                        {rect.midX() + o, rect.maxY() + o - 1}, r);
  context.addArcToPoint({rect.minX() + o, rect.maxY() + o - 1}, {rect.minX() + o, rect.midY() - o},
                        r);
  context.addLineTo({rect.minX() + o, rect.minY() - o});
  // The closing segment at the top falls outside the image in the same way, at y = -1 with an
  // offset of 0.5.
  context.closePath();
}

void LMGroupedCellBackground::applyLeftPath(GraphicsContext& context, const Rect& rect) const {
  const float o = minPixelOffset();
  context.beginPath();
  context.moveTo({rect.minX() + o, rect.minY() - o});
  context.addLineTo({rect.minX() + o, rect.maxY() + o});
  // Closing only retraces the same line, as the path has two points.
  context.closePath();
}

void LMGroupedCellBackground::applyRightPath(GraphicsContext& context, const Rect& rect) const {
  const float o = minPixelOffset();
  context.beginPath();
  context.moveTo({rect.maxX() - o, rect.minY() - o});
  context.addLineTo({rect.maxX() - o, rect.maxY() + o});
  context.closePath();
}

void LMGroupedCellBackground::applyDividerPath(GraphicsContext& context, const Rect& rect) const {
  const float o = minPixelOffset();
  context.beginPath();
  context.moveTo({rect.minX() + o, rect.maxY() + o});
  context.addLineTo({rect.maxX() - o, rect.maxY() + o});
  context.closePath();
}

// The panel to fill: rounded corners only at the ends of the section.
void LMGroupedCellBackground::applyPath(GraphicsContext& context, const Rect& rect, bool first,
                                        bool last) const {
  const float o = minPixelOffset();
  const float r = borderRadius_;
  context.beginPath();
  context.moveTo({rect.minX() + o, rect.midY() - o});
  if (first) {
    context.addArcToPoint({rect.minX() + o, rect.minY() - o + 1},
                          {rect.midX() + o, rect.minY() - o + 1}, r);
    context.addArcToPoint({rect.maxX() - o, rect.minY() - o + 1},
                          {rect.maxX() - o, rect.midY() - o}, r);
  } else {
    // Square corners run past the rectangle by the offset, so the fill reaches the edge shared
    // with the neighbouring row.
    context.addLineTo({rect.minX() + o, rect.minY() - o});
    context.addLineTo({rect.maxX() - o, rect.minY() - o});
  }
  context.addLineTo({rect.maxX() - o, rect.midY() - o});
  if (last) {
    context.addArcToPoint({rect.maxX() - o, rect.maxY() + o - 1},
                          {rect.midX() + o, rect.maxY() + o - 1}, r);
    context.addArcToPoint({rect.minX() + o, rect.maxY() + o - 1},
                          {rect.minX() + o, rect.midY() - o}, r);
  } else {
    context.addLineTo({rect.maxX() - o, rect.maxY() + o});
    context.addLineTo({rect.minX() + o, rect.maxY() + o});
  }
  context.addLineTo({rect.minX() + o, rect.midY() - o});
  context.closePath();
}

std::shared_ptr<const platform::Image> LMGroupedCellBackground::imageForHighlight() const {
  // The strip is one point wide and as tall as the card image. Used as a pattern colour it repeats
  // sideways, while one tile spans the whole height, so the gradient runs once from top to bottom.
  const auto context = GraphicsContext::createBitmap({1, kImageSize}, false, LMMainScreenScale());
  context->drawLinearGradient(platform::Gradient(highlightedInnerGradientColors_), {0, 0},
                              {1, kImageSize});
  return context->makeImage();
}

std::shared_ptr<const platform::Image> LMGroupedCellBackground::drawImage(bool first, bool last,
                                                                          bool highlighted,
                                                                          bool drawDivider) const {
  const auto context =
      GraphicsContext::createBitmap({kImageSize, kImageSize}, false, LMMainScreenScale());
  auto& c = *context;
  c.clearRect({0, 0, kImageSize, kImageSize});
  const Color fill = highlighted ? Color::pattern(imageForHighlight()) : innerBackgroundColor_;
  const float o = minPixelOffset();
  const float r = borderRadius_;

  // The panel leaves room for the shadow at the sides, and above or below only at an end of the
  // section. With a shadow width of 4 it is 36 wide; it spans y 0 to 44 in a middle row, 4 to 44
  // in a first row and 4 to 40 in a single row.
  Rect panel(shadowWidth_, 0, kImageSize - 2 * shadowWidth_, kImageSize);
  if (first)
    panel = Rect(panel.minX(), panel.minY() + shadowWidth_, panel.width(),
                 panel.height() - shadowWidth_);
  if (last) panel = Rect(panel.minX(), panel.minY(), panel.width(), panel.height() - shadowWidth_);

  if (shadowWidth_ > 0 && !highlighted) {
    // Where the card goes on into the next row, the shadow's ends run out of the image.
    Rect shadowed = panel;
    // Moving the top up by r needs r more height to keep the bottom in place. With a radius of 5,
    // a middle row's shape runs from -5 to 49 after both steps.
    if (!first)
      shadowed =
          Rect(shadowed.minX(), shadowed.minY() - r, shadowed.width(), shadowed.height() + r);
    if (!last)
      shadowed = Rect(shadowed.minX(), shadowed.minY(), shadowed.width(), shadowed.height() + r);
    // Saving the state confines the shadow to this fill; otherwise the panel, border and divider
    // below would cast one too.
    c.saveGState();
    applyPath(c, shadowed, first, last);
    c.setFillColor(fill);
    c.setShadow(shadowOffset_, shadowWidth_, shadowColor_);
    c.fillPath();
    c.restoreGState();
  }

  // This fill covers the panel's exact shape without a shadow, and is the only fill a highlighted
  // image gets.
  c.saveGState();
  applyPath(c, panel, first, last);
  c.setFillColor(fill);
  c.fillPath();
  c.restoreGState();

  if (!highlighted) {
    c.saveGState();
    c.setLineWidth(1);
    c.setStrokeColor(borderColor_);
    // The negative inset widens the rectangle by the offset that the path methods take off again
    // at the sides: with a panel at x = 4 and an offset of 0.5, the border starts at 3.5 and its
    // left line lies at 4.
    const Rect border = panel.insetBy(-o, -o);
    if (first && last) {
      applySinglePath(c, border);
      c.strokePath();
    } else if (first) {
      applyTopPath(c, border);
      c.strokePath();
    } else if (last) {
      applyBottomPath(c, border);
      c.strokePath();
    } else {
      // A middle row gets two separate side lines, so that no border crosses the card between
      // rows.
      applyLeftPath(c, border);
      c.strokePath();
      applyRightPath(c, border);
      c.strokePath();
    }
    c.restoreGState();
  }

  // Highlighted images get the divider too, unlike the border.
  if (!last && drawDivider) {
    c.saveGState();
    c.setLineWidth(1);
    c.setStrokeColor(dividerColor_);
    // Taking one point off the height keeps the line inside the image: with an offset of 0.5 it
    // lies at y = 43.5, and its width of 1 covers 43 to 44.
    applyDividerPath(c, Rect(panel.minX(), panel.minY(), panel.width(), panel.height() - 1));
    c.strokePath();
    c.restoreGState();
  }

  const auto image = c.makeImage();
  // Each cap is half the side rounded down, 22 for an image of 44, so the corners, border and
  // shadow keep their size when the image is stretched to a cell.
  const float capV = std::floor(image->size().height * 0.5f);
  const float capH = std::floor(image->size().width * 0.5f);
  return image->resizable({capV, capH, capV, capH});
}
