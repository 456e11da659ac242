#pragma once

// The Cairo side of a GraphicsContext, for platform/gfx, platform/text and platform/ui.
//
// Code that draws with Cairo directly (text, the compositor) hands a Drawing to render(), which
// applies the context's alpha, blend mode, shadow and mask clip exactly as for the context's own
// operations. cairo() is for queries and path building; painting on it directly bypasses that
// state.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/internal/CairoPtr.h"

namespace platform {

class GraphicsContext::Native {
 public:
  struct Shadow {
    Size offset;
    float blur = 0;
    Color::Rgba color;
  };

  struct State {
    AffineTransform ctm;
    // The CTM cannot be inverted: nothing draws.
    bool degenerate = false;
    Color fillColor;
    Color strokeColor;
    float lineWidth = 1;
    float alpha = 1;
    BlendMode blendMode = BlendMode::Normal;
    bool antialias = true;
    InterpolationQuality interpolation = InterpolationQuality::Default;
    std::optional<Shadow> shadow;
    Size patternPhase;
    // An A8 surface over the whole device (pixel per pixel), the product of the mask clips.
    CairoSurfacePtr mask;
    // The first state of a transparency layer: restore stops here.
    bool beginsLayer = false;
  };

  // One drawing operation.
  struct Drawing {
    // What the paint covers, for bounds, shadows and the bounded destination-in mode:
    // Path  the interior of cr's current path, which paint fills and consumes;
    // Stroke  the stroke of cr's current path, which paint strokes and consumes;
    // Area  rect (user space), which paint must not leave;
    // Clip  the whole clip.
    enum class Coverage { Path, Stroke, Area, Clip };
    Coverage coverage = Coverage::Clip;
    Rect rect;
    // Paints onto cr, whose CTM, path, antialiasing and line width are the context's, with the
    // operator cr has; alpha multiplies what it paints.
    std::function<void(cairo_t* cr, double alpha)> paint;
  };

  // A context drawing through cr onto a device of pixelWidth × pixelHeight; baseScale is the
  // number of device pixels per point of the shadow offset and blur. cr's matrix is the
  // starting CTM.
  Native(CairoPtr cr, int pixelWidth, int pixelHeight, float baseScale, bool opaque);

  cairo_t* cairo() const { return cr_.get(); }
  // The bitmap drawn into; null when the context draws onto something else.
  cairo_surface_t* bitmap() const;
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  float baseScale() const { return baseScale_; }
  bool isOpaque() const { return opaque_; }

  const State& state() const { return states_.back(); }
  State& state() { return states_.back(); }
  void save();
  void restore();
  void setCTM(const AffineTransform& ctm);
  void beginLayer();
  void endLayer();

  void render(const Drawing& drawing);
  // The colour (a pattern included) as cr's source, with its alpha multiplied by alpha.
  void setSource(cairo_t* cr, const Color& color, double alpha) const;
  // Fills or strokes cr's current path with the colour, alpha multiplied, consuming the path.
  void paintPath(cairo_t* cr, const Color& color, double alpha, bool stroke) const;
  // The filter for images and patterns under the current interpolation quality.
  cairo_filter_t filter() const;
  // In device pixels.
  Rect deviceClipExtents() const;

 private:
  Rect deviceBounds(const Drawing& drawing) const;
  void prepare(cairo_t* cr) const;
  CairoPatternPtr groupLayer(const Drawing& drawing);
  CairoPatternPtr shadowLayer(const Drawing& drawing, cairo_path_t* path);
  void composite(cairo_pattern_t* layer, bool deviceSpace, const Drawing& drawing,
                 cairo_path_t* path);

  CairoPtr cr_;
  int pixelWidth_;
  int pixelHeight_;
  float baseScale_;
  bool opaque_;
  std::vector<State> states_;
};

// A context drawing through cr (its matrix, clip and target as they are) onto a device of
// pixelWidth × pixelHeight, whose size in points is those divided by scale.
std::shared_ptr<GraphicsContext> makeGraphicsContext(CairoPtr cr, int pixelWidth, int pixelHeight,
                                                     float scale, bool opaque);

}  // namespace platform
