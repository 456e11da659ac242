#pragma once

#include <memory>
#include <optional>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Gradient.h"
#include "platform/gfx/Path.h"
#include "platform/gfx/Point.h"
#include "platform/gfx/Rect.h"
#include "platform/gfx/Size.h"

namespace platform {

class Image;

// How drawing combines with what is already there. The values are the drawing API's numbers.
enum class BlendMode {
  Normal = 0,
  // The product of source and destination colours.
  Multiply = 1,
  // Keeps the destination, scaled by the source's alpha, where the drawing covers it.
  DestinationIn = 22,
};

// Sampling of images and patterns that are scaled. The values are the drawing API's numbers.
enum class InterpolationQuality { Default = 0, None = 1, Low = 2, High = 3, Medium = 4 };

// Whether a linear gradient also paints beyond its start and end points (with the end colours).
struct GradientDrawingOptions {
  bool drawsBeforeStart = false;
  bool drawsAfterEnd = false;
};

// A drawing context with the mobile platform's semantics, on Cairo.
//
// - User space is in points with the y axis pointing down and the origin at the top left of the
//   bitmap; the current transformation matrix (CTM) maps it to device pixels. A CTM that
//   cannot be inverted (a scale by zero) draws nothing until the state is restored.
// - The graphics state (CTM, clip, colours, line width, alpha, blend mode, shadow, antialiasing,
//   interpolation, pattern phase) is saved and restored as a stack. The path is not part of it.
// - Path building transforms points by the CTM at the time each is added; filling, stroking and
//   clipping consume the path.
// - A shadow (offset and blur in points of the bitmap, unaffected by the CTM; a positive height
//   moves it down) is drawn beneath every drawing operation while it is set.
// - drawImage puts the image's first row at the rectangle's maximum y (the drawing API's y-up
//   convention): in this y-down space it comes out upside down unless the CTM flips it. Image's
//   own drawInRect draws upright.
// - Pattern colours tile their image from the origin of the user space in force when the
//   drawing happens, moved by the pattern phase.
//
// A context is used from one thread at a time.
class GraphicsContext {
 public:
  // A bitmap of ceil(size × scale) pixels, transparent (black when opaque), whose user space
  // spans size points. Null for an empty size or a scale that is not positive.
  static std::shared_ptr<GraphicsContext> createBitmap(Size size, bool opaque, float scale);

  ~GraphicsContext();
  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;

  // In points.
  Size size() const;
  float scale() const;
  bool isOpaque() const;

  void saveGState();
  // Does nothing when there is no saved state.
  void restoreGState();

  void translateCTM(float tx, float ty);
  void scaleCTM(float sx, float sy);
  // Angle in radians; positive turns the x axis towards the y axis.
  void rotateCTM(float angle);
  // The transform applies before the current CTM.
  void concatCTM(const AffineTransform& transform);
  // User space to device pixels.
  AffineTransform ctm() const;

  void setFillColor(const Color& color);
  void setStrokeColor(const Color& color);
  void setLineWidth(float width);
  // Multiplies the alpha of everything drawn (0 to 1).
  void setAlpha(float alpha);
  void setBlendMode(BlendMode mode);
  void setShouldAntialias(bool antialias);
  void setInterpolationQuality(InterpolationQuality quality);
  // A shadow in black with alpha 1/3.
  void setShadow(Size offset, float blur);
  // No colour turns the shadow off.
  void setShadow(Size offset, float blur, const std::optional<Color>& color);
  void setPatternPhase(Size phase);

  void beginPath();
  void moveTo(Point point);
  void addLineTo(Point point);
  void addCurveTo(Point control1, Point control2, Point end);
  // See Path::addArc.
  void addArc(Point center, float radius, float startAngle, float endAngle, bool clockwise);
  // See Path::addArcToPoint.
  void addArcToPoint(Point tangentPoint1, Point tangentPoint2, float radius);
  void addRect(const Rect& rect);
  void addEllipseInRect(const Rect& rect);
  void addPath(const Path& path);
  void closePath();
  bool isPathEmpty() const;
  // In user space; none without a path.
  std::optional<Point> currentPoint() const;

  // Nonzero winding rule.
  void fillPath();
  void strokePath();
  // These leave the current path alone.
  void fillRect(const Rect& rect);
  void clearRect(const Rect& rect);
  // Replaces the current path by the oval and fills it.
  void fillEllipseInRect(const Rect& rect);

  // Intersects the clip with the current path (nonzero winding) and consumes the path.
  void clip();
  void clipToRect(const Rect& rect);
  // Intersects the clip with the image drawn into rect as by drawImage: its alpha where it has
  // alpha, else its brightness. Nothing outside rect remains.
  void clipToMask(const Rect& rect, const Image& mask);
  // In user space; the bitmap's bounds when nothing clips.
  Rect clipBoundingBox() const;

  // Fills the clip with the gradient from start (location 0) to end (location 1).
  void drawLinearGradient(const Gradient& gradient, Point start, Point end,
                          GradientDrawingOptions options = {});
  // The whole bitmap of the image scaled into rect, first row at rect's maximum y. Ignores the
  // image's cap insets.
  void drawImage(const Rect& rect, const Image& image);

  // Drawing up to the matching end goes into a transparent layer that is then composited as
  // one drawing with the alpha, blend mode, shadow and mask clip in force at the begin (inside,
  // those start afresh; the clip and CTM carry on). Restoring past the begin is ignored; an end
  // without a begin does nothing.
  void beginTransparencyLayer();
  void endTransparencyLayer();

  // A copy of the bitmap; null for a context that is not backed by a bitmap.
  std::shared_ptr<const Image> makeImage() const;

  // The library objects behind the context, for platform/gfx, platform/text and platform/ui
  // (internal/GraphicsContextNative.h).
  class Native;
  Native& native() const { return *native_; }
  explicit GraphicsContext(std::unique_ptr<Native> native);

 private:
  std::unique_ptr<Native> native_;
};

}  // namespace platform
