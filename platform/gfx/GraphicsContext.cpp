/*
 * Draws paths, rectangles, gradients and images with Cairo, under a graphics state held by
 * native_. Setters for colours, width and the like only write into that state, while path calls
 * work on Cairo's current path. Fills, strokes, gradients and images are wrapped as callbacks for
 * native_->render, which supplies the cairo_t and the alpha to paint with; clearing and clipping
 * use Cairo directly. A mask clip is kept in the state as a surface in device pixels, beside
 * Cairo's own clip. Calls that add to the path return early while state().degenerate is set.
 */
#include "platform/gfx/GraphicsContext.h"

#include <cmath>
#include <functional>

#include "platform/gfx/Image.h"
#include "platform/gfx/internal/GraphicsContextNative.h"
#include "platform/gfx/internal/ImageNative.h"
#include "platform/gfx/internal/PaintBitmap.h"

namespace platform {

namespace {

// A bitmap side larger than this cannot be drawn into.
constexpr float kMaxBitmapSide = 32767;
// Pixel sizes a hair above a whole number come from float noise, not from the caller.
constexpr float kPixelSizeTolerance = 1e-3f;

using Drawing = GraphicsContext::Native::Drawing;

int pixelExtent(float points, float scale) {
  // 20.6 pixels become 21, but 30.0005 stays 30 because the tolerance is taken off before rounding
  // up.
  return static_cast<int>(std::ceil(points * scale - kPixelSizeTolerance));
}

// Replays the elements from index first onwards, which lets extendPath leave out the move it put
// in front. Cairo transforms the points by cr's matrix as they are added.
void appendPath(cairo_t* cr, const Path& path, std::size_t first) {
  const auto& elements = path.elements();
  for (std::size_t i = first; i < elements.size(); ++i) {
    const auto& p = elements[i].points;
    switch (elements[i].type) {
      case Path::ElementType::MoveTo:
        cairo_move_to(cr, p[0].x, p[0].y);
        break;
      case Path::ElementType::LineTo:
        cairo_line_to(cr, p[0].x, p[0].y);
        break;
      case Path::ElementType::CurveTo:
        cairo_curve_to(cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
        break;
      case Path::ElementType::CloseSubpath:
        cairo_close_path(cr);
        break;
    }
  }
}

// Builds on cr's path with Path's geometry, continuing from cr's current point.
void extendPath(cairo_t* cr, const std::function<void(Path&)>& build) {
  Path path;
  const bool continues = cairo_has_current_point(cr);
  if (continues) {
    double x, y;
    cairo_get_current_point(cr, &x, &y);
    // Path needs to know where the pen is, so that an arc, for instance, can be joined to what
    // came before. The point is read in user space, the same space that build works in.
    path.moveTo({static_cast<float>(x), static_cast<float>(y)});
  }
  build(path);
  // When the path continues, element 0 is the move added above. Replaying it would start a new
  // subpath in Cairo and cut the new geometry off from the existing one.
  appendPath(cr, path, continues ? 1 : 0);
}

void addRectangle(cairo_t* cr, const Rect& rect) {
  cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
}

// The image's coverage as alpha: its own alpha, or the brightness of an image without one.
CairoSurfacePtr maskSource(const Image& image) {
  cairo_surface_t* bitmap = image.native().surface.get();
  // The image's own surface is shared here, not copied, so callers must only read from the result.
  if (image.hasAlpha()) return image.native().surface;
  const int width = cairo_image_surface_get_width(bitmap);
  const int height = cairo_image_surface_get_height(bitmap);
  CairoSurfacePtr mask = adoptSurface(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
  if (!mask) return nullptr;
  // Cairo may hold back drawing, so the surface is flushed before its bytes are read directly. The
  // matching call after the loop tells Cairo that the mask's bytes were changed behind its back.
  cairo_surface_flush(bitmap);
  const unsigned char* from = cairo_image_surface_get_data(bitmap);
  unsigned char* to = cairo_image_surface_get_data(mask.get());
  const int fromStride = cairo_image_surface_get_stride(bitmap);
  const int toStride = cairo_image_surface_get_stride(mask.get());
  for (int y = 0; y < height; ++y) {
    // Rows are found by stride, not by width, since Cairo may pad them. The two surfaces have
    // different strides because one holds four bytes per pixel and the other one byte.
    const auto* row = reinterpret_cast<const std::uint32_t*>(from + y * fromStride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t pixel = row[x];
      const unsigned red = (pixel >> 16) & 0xff, green = (pixel >> 8) & 0xff, blue = pixel & 0xff;
      // The weights add up to 1000, so white stays 255, and the added 500 rounds to nearest. Pure
      // green gives (255 * 587 + 500) / 1000 = 150.
      to[y * toStride + x] =
          static_cast<unsigned char>((red * 299 + green * 587 + blue * 114 + 500) / 1000);
    }
  }
  cairo_surface_mark_dirty(mask.get());
  return mask;
}

}  // namespace

GraphicsContext::GraphicsContext(std::unique_ptr<Native> native) : native_(std::move(native)) {}

// Defined here, where Native is a complete type; the header only declares it, and unique_ptr needs
// the full type to delete it.
GraphicsContext::~GraphicsContext() = default;

std::shared_ptr<GraphicsContext> GraphicsContext::createBitmap(Size size, bool opaque,
                                                               float scale) {
  // Written as negated comparisons so that NaN is refused along with zero and negative values.
  if (!(scale > 0) || !(size.width > 0) || !(size.height > 0)) return nullptr;
  // Checked in floating point before pixelExtent converts to int, where a value out of range would
  // be undefined.
  if (size.width * scale > kMaxBitmapSide || size.height * scale > kMaxBitmapSide) return nullptr;
  const int width = pixelExtent(size.width, scale);
  const int height = pixelExtent(size.height, scale);
  const CairoSurfacePtr surface = adoptSurface(
      cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height));
  if (!surface) return nullptr;
  CairoPtr cr(cairo_create(surface.get()));
  // Makes one unit of user space one point, so callers draw in points whatever the pixel density.
  cairo_scale(cr.get(), scale, scale);
  return makeGraphicsContext(std::move(cr), width, height, scale, opaque);
}

Size GraphicsContext::size() const {
  // Derived from the whole pixels, so it can exceed the size asked for: 10.3 points at scale 2
  // take 21 pixels and read back as 10.5.
  return {static_cast<float>(native_->pixelWidth()) / native_->baseScale(),
          static_cast<float>(native_->pixelHeight()) / native_->baseScale()};
}

float GraphicsContext::scale() const {
  return native_->baseScale();
}

bool GraphicsContext::isOpaque() const {
  return native_->isOpaque();
}

void GraphicsContext::saveGState() {
  native_->save();
}

void GraphicsContext::restoreGState() {
  native_->restore();
}

void GraphicsContext::translateCTM(float tx, float ty) {
  concatCTM(AffineTransform::translation(tx, ty));
}

void GraphicsContext::scaleCTM(float sx, float sy) {
  concatCTM(AffineTransform::scale(sx, sy));
}

void GraphicsContext::rotateCTM(float angle) {
  concatCTM(AffineTransform::rotation(angle));
}

void GraphicsContext::concatCTM(const AffineTransform& transform) {
  // The new transform is the left operand, so it acts on user points first. With a CTM that scales
  // by 2, translateCTM(10, 0) moves the origin by 20 pixels. The result goes through setCTM
  // instead of being written to the state here.
  native_->setCTM(transform.concatenating(native_->state().ctm));
}

AffineTransform GraphicsContext::ctm() const {
  return native_->state().ctm;
}

void GraphicsContext::setFillColor(const Color& color) {
  native_->state().fillColor = color;
}

void GraphicsContext::setStrokeColor(const Color& color) {
  native_->state().strokeColor = color;
}

void GraphicsContext::setLineWidth(float width) {
  native_->state().lineWidth = width;
}

void GraphicsContext::setAlpha(float alpha) {
  native_->state().alpha = std::clamp(alpha, 0.0f, 1.0f);
}

void GraphicsContext::setBlendMode(BlendMode mode) {
  native_->state().blendMode = mode;
}

void GraphicsContext::setShouldAntialias(bool antialias) {
  native_->state().antialias = antialias;
}

void GraphicsContext::setInterpolationQuality(InterpolationQuality quality) {
  native_->state().interpolation = quality;
}

void GraphicsContext::setShadow(Size offset, float blur) {
  setShadow(offset, blur, Color::black().withAlpha(1.0f / 3));
}

void GraphicsContext::setShadow(Size offset, float blur, const std::optional<Color>& color) {
  auto& shadow = native_->state().shadow;
  if (!color) {
    shadow.reset();
    return;
  }
  // A pattern has no RGBA components, so its shadow falls back to black with the pattern's alpha.
  // A negative blur is raised to 0.
  const Color::Rgba rgba = color->rgbaComponents().value_or(Color::Rgba{0, 0, 0, color->alpha()});
  shadow = Native::Shadow{offset, std::max(0.0f, blur), rgba};
}

void GraphicsContext::setPatternPhase(Size phase) {
  native_->state().patternPhase = phase;
}

void GraphicsContext::beginPath() {
  cairo_new_path(native_->cairo());
}

void GraphicsContext::moveTo(Point point) {
  if (native_->state().degenerate) return;
  cairo_move_to(native_->cairo(), point.x, point.y);
}

void GraphicsContext::addLineTo(Point point) {
  cairo_t* cr = native_->cairo();
  // Without a current point Cairo would treat the line as a move and start a path; here the call
  // is ignored instead. addCurveTo has the same check, as Cairo would otherwise begin at the first
  // control point.
  if (native_->state().degenerate || !cairo_has_current_point(cr)) return;
  cairo_line_to(cr, point.x, point.y);
}

void GraphicsContext::addCurveTo(Point control1, Point control2, Point end) {
  cairo_t* cr = native_->cairo();
  if (native_->state().degenerate || !cairo_has_current_point(cr)) return;
  cairo_curve_to(cr, control1.x, control1.y, control2.x, control2.y, end.x, end.y);
}

void GraphicsContext::addArc(Point center, float radius, float startAngle, float endAngle,
                             bool clockwise) {
  if (native_->state().degenerate) return;
  extendPath(native_->cairo(),
             [&](Path& path) { path.addArc(center, radius, startAngle, endAngle, clockwise); });
}

void GraphicsContext::addArcToPoint(Point tangentPoint1, Point tangentPoint2, float radius) {
  if (native_->state().degenerate) return;
  extendPath(native_->cairo(),
             [&](Path& path) { path.addArcToPoint(tangentPoint1, tangentPoint2, radius); });
}

void GraphicsContext::addRect(const Rect& rect) {
  if (native_->state().degenerate) return;
  extendPath(native_->cairo(), [&](Path& path) { path.addRect(rect); });
}

void GraphicsContext::addEllipseInRect(const Rect& rect) {
  if (native_->state().degenerate) return;
  extendPath(native_->cairo(), [&](Path& path) { path.addEllipse(rect); });
}

void GraphicsContext::addPath(const Path& path) {
  if (native_->state().degenerate) return;
  appendPath(native_->cairo(), path, 0);
}

void GraphicsContext::closePath() {
  if (native_->state().degenerate) return;
  cairo_close_path(native_->cairo());
}

bool GraphicsContext::isPathEmpty() const {
  // Emptiness is judged by the current point, so a lone moveTo already makes the path non-empty.
  return !cairo_has_current_point(native_->cairo());
}

std::optional<Point> GraphicsContext::currentPoint() const {
  cairo_t* cr = native_->cairo();
  if (!cairo_has_current_point(cr)) return std::nullopt;
  double x, y;
  // Cairo maps the stored device point back through the present matrix. A point added at (10, 0)
  // reads as (5, 0) after a further scale by 2.
  cairo_get_current_point(cr, &x, &y);
  return Point{static_cast<float>(x), static_cast<float>(y)};
}

void GraphicsContext::fillPath() {
  const Color color = native_->state().fillColor;
  // The callback captures locals by reference, so it must run before render returns. It has to
  // paint on the cr it is given, not on native_->cairo(), since render chooses the target.
  native_->render({Drawing::Coverage::Path, {}, [&](cairo_t* cr, double alpha) {
                     native_->paintPath(cr, color, alpha, false);
                   }});
}

void GraphicsContext::strokePath() {
  const Color color = native_->state().strokeColor;
  native_->render({Drawing::Coverage::Stroke, {}, [&](cairo_t* cr, double alpha) {
                     native_->paintPath(cr, color, alpha, true);
                   }});
}

void GraphicsContext::fillRect(const Rect& rect) {
  if (rect.isEmpty()) return;
  // A rectangle with negative width or height is turned into the same area with positive ones
  // before it is handed on.
  const Rect area = rect.standardized();
  const Color color = native_->state().fillColor;
  native_->render({Drawing::Coverage::Area, area, [&](cairo_t* cr, double alpha) {
                     addRectangle(cr, area);
                     native_->paintPath(cr, color, alpha, false);
                   }});
}

void GraphicsContext::clearRect(const Rect& rect) {
  const auto& state = native_->state();
  if (rect.isEmpty() || state.degenerate) return;
  cairo_t* cr = native_->cairo();
  // Cairo's save and restore do not cover the path, so the caller's path is kept separately while
  // the rectangle is built.
  PathKeeper keeper(cr);
  cairo_save(cr);
  cairo_set_antialias(cr, state.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  addRectangle(cr, rect.standardized());
  // Clearing takes away the destination's alpha where the rectangle covers it.
  cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  if (state.mask) {
    // The rectangle becomes a clip under the CTM first; only then is the matrix reset, because the
    // mask lies in device pixels. Where the mask is 0.25, a quarter of the destination is taken
    // away.
    cairo_clip(cr);
    cairo_identity_matrix(cr);
    cairo_mask_surface(cr, state.mask.get(), 0, 0);
  } else {
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

void GraphicsContext::fillEllipseInRect(const Rect& rect) {
  beginPath();
  addEllipseInRect(rect);
  fillPath();
}

void GraphicsContext::clip() {
  cairo_t* cr = native_->cairo();
  const auto& state = native_->state();
  if (state.degenerate) {
    // The path is consumed even though the clip stays as it is, so a later path does not start
    // with leftovers.
    cairo_new_path(cr);
    return;
  }
  cairo_set_antialias(cr, state.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_clip(cr);
}

void GraphicsContext::clipToRect(const Rect& rect) {
  if (native_->state().degenerate) return;
  cairo_t* cr = native_->cairo();
  PathKeeper keeper(cr);
  // A null rectangle becomes an empty one, which leaves nothing to draw into. The keeper above is
  // needed because clip() consumes the path.
  addRectangle(cr, rect.isNull() ? Rect::zero() : rect.standardized());
  clip();
}

void GraphicsContext::clipToMask(const Rect& rect, const Image& mask) {
  auto& state = native_->state();
  if (state.degenerate) return;
  const Rect area = rect.isNull() ? Rect::zero() : rect.standardized();
  const CairoSurfacePtr coverage = area.isEmpty() ? nullptr : maskSource(mask);
  // The new mask covers the whole bitmap and starts fully transparent. If rect is empty or the
  // coverage cannot be made, it stays that way and nothing shows through.
  CairoSurfacePtr combined = adoptSurface(
      cairo_image_surface_create(CAIRO_FORMAT_A8, native_->pixelWidth(), native_->pixelHeight()));
  if (coverage && combined) {
    CairoPtr cr(cairo_create(combined.get()));
    const cairo_matrix_t matrix{state.ctm.a, state.ctm.b,  state.ctm.c,
                                state.ctm.d, state.ctm.tx, state.ctm.ty};
    cairo_set_matrix(cr.get(), &matrix);
    cairo_set_antialias(cr.get(), state.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    // Uses the same CTM, area and filter as drawImage, so the mask falls where the drawn image
    // would, first row at the maximum y.
    paintBitmap(cr.get(), coverage.get(), area, false, native_->filter(), 1);
    if (state.mask) {
      // The earlier mask is already in device pixels, so the CTM must not apply to it. DEST_IN
      // multiplies the two coverages, so 0.5 over 0.5 leaves 0.25; the earlier surface is only
      // read.
      cairo_identity_matrix(cr.get());
      cairo_set_operator(cr.get(), CAIRO_OPERATOR_DEST_IN);
      cairo_set_source_surface(cr.get(), state.mask.get(), 0, 0);
      cairo_paint(cr.get());
    }
  }
  if (combined) cairo_surface_flush(combined.get());
  state.mask = std::move(combined);
  clipToRect(area);
}

Rect GraphicsContext::clipBoundingBox() const {
  if (native_->state().degenerate) return Rect::null();
  double x1, y1, x2, y2;
  // Cairo gives the extents in user space, so under a rotation the box can be larger than the clip
  // itself. Partial coverage in the mask does not shrink it.
  cairo_clip_extents(native_->cairo(), &x1, &y1, &x2, &y2);
  return {static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2 - x1),
          static_cast<float>(y2 - y1)};
}

namespace {

// Clips cr to the side of the line through `through`, perpendicular to direction, that the
// direction points away from (keepAhead false) or towards (keepAhead true).
void clipHalfPlane(cairo_t* cr, Point through, double dx, double dy, bool keepAhead) {
  double x1, y1, x2, y2;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  // Makes the quadrilateral big enough to pass every edge of the clip. For a clip from (0, 0) to
  // (100, 100) and a line through (10, 0), this is 2 * (141.4 + 10 + 134.5), about 572.
  const double reach =
      2 * (std::hypot(x2 - x1, y2 - y1) + std::hypot(through.x - x1, through.y - y1) +
           std::hypot(through.x - x2, through.y - y2));
  const double length = std::hypot(dx, dy);
  // The direction must not be zero, or this divides by 0; drawLinearGradient returns early when
  // start equals end.
  const double ux = dx / length * reach, uy = dy / length * reach;
  const double sign = keepAhead ? 1 : -1;
  cairo_new_path(cr);
  // The first two corners lie on the line, the other two are pushed to the kept side. Through (10,
  // 0) with direction (1, 0) and keepAhead false, x runs from 10 - reach to 10.
  cairo_move_to(cr, through.x - uy, through.y + ux);
  cairo_line_to(cr, through.x + uy, through.y - ux);
  cairo_line_to(cr, through.x + uy + sign * ux, through.y - ux + sign * uy);
  cairo_line_to(cr, through.x - uy + sign * ux, through.y + ux + sign * uy);
  cairo_close_path(cr);
  cairo_clip(cr);
}

}  // namespace

void GraphicsContext::drawLinearGradient(const Gradient& gradient, Point start, Point end,
                                         GradientDrawingOptions options) {
  if (gradient.stops().empty() || start == end) return;
  native_->render({Drawing::Coverage::Clip, {}, [&](cairo_t* cr, double alpha) {
                     CairoPatternPtr pattern(
                         cairo_pattern_create_linear(start.x, start.y, end.x, end.y));
                     for (const Gradient::Stop& stop : gradient.stops()) {
                       const Color::Rgba& c = stop.color;
                       // Color keeps components outside 0 to 1 as given, so they are limited here
                       // before Cairo gets them.
                       cairo_pattern_add_color_stop_rgba(
                           pattern.get(), stop.location, std::clamp(c.red, 0.0f, 1.0f),
                           std::clamp(c.green, 0.0f, 1.0f), std::clamp(c.blue, 0.0f, 1.0f),
                           std::clamp(c.alpha, 0.0f, 1.0f));
                     }
                     const bool before = options.drawsBeforeStart;
                     const bool after = options.drawsAfterEnd;
                     // Cairo has one extend mode for both ends. PAD carries the end colours on in
                     // both directions, so when only one side is wanted, the half-plane clip below
                     // cuts off the other. With neither, NONE paints just the band between start
                     // and end.
                     cairo_pattern_set_extend(
                         pattern.get(), before || after ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
                     // Keeps the half-plane clip and the source from outlasting this drawing on
                     // cr.
                     cairo_save(cr);
                     const double dx = end.x - start.x, dy = end.y - start.y;
                     if (before && !after) clipHalfPlane(cr, end, dx, dy, false);
                     if (after && !before) clipHalfPlane(cr, start, dx, dy, true);
                     cairo_set_source(cr, pattern.get());
                     cairo_paint_with_alpha(cr, alpha);
                     cairo_restore(cr);
                   }});
}

void GraphicsContext::drawImage(const Rect& rect, const Image& image) {
  if (rect.isEmpty()) return;
  const Rect area = rect.standardized();
  native_->render({Drawing::Coverage::Area, area, [&](cairo_t* cr, double alpha) {
                     paintBitmap(cr, image.native().surface.get(), area, false, native_->filter(),
                                 alpha);
                   }});
}

void GraphicsContext::beginTransparencyLayer() {
  native_->beginLayer();
}

void GraphicsContext::endTransparencyLayer() {
  native_->endLayer();
}

std::shared_ptr<const Image> GraphicsContext::makeImage() const {
  cairo_surface_t* bitmap = native_->bitmap();
  if (!bitmap) return nullptr;
  // Pending drawing has to reach the pixels before they are copied. The copy keeps the image
  // unchanged when drawing on this context goes on.
  cairo_surface_flush(bitmap);
  CairoSurfacePtr copy = adoptSurface(cairo_image_surface_create(
      cairo_image_surface_get_format(bitmap), cairo_image_surface_get_width(bitmap),
      cairo_image_surface_get_height(bitmap)));
  if (!copy) return nullptr;
  {
    CairoPtr cr(cairo_create(copy.get()));
    // SOURCE replaces the pixels outright, alpha included, instead of blending them over the new
    // surface.
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr.get(), bitmap, 0, 0);
    cairo_paint(cr.get());
  }
  cairo_surface_flush(copy.get());
  // Qualified because this member function hides the free function of the same name. Passing the
  // base scale on lets the image keep its size in points.
  return platform::makeImage(std::move(copy), native_->baseScale());
}

}  // namespace platform
