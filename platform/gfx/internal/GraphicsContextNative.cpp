/*
 * Draws through Cairo while keeping a state stack of its own for what Cairo does not hold, such as
 * shadows, masks and CTMs that cannot be inverted. Operations reach render as a Drawing: the plain
 * case paints straight onto the context, while a shadow, a mask or destination-in sends it through
 * shadowLayer or groupLayer into a layer that composite puts down. The state stack and Cairo's
 * save stack must move in step, as save, restore, beginLayer and endLayer see to. A finished
 * transparency layer is itself a Drawing, so the state outside it applies to the group as a whole.
 */
#include "platform/gfx/internal/GraphicsContextNative.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/gfx/Image.h"
#include "platform/gfx/internal/AlphaBlur.h"
#include "platform/gfx/internal/ImageNative.h"

namespace platform {

namespace {

// Below this a CTM counts as a collapse to a line or a point.
constexpr double kSmallestDeterminant = 1e-12;

cairo_matrix_t cairoMatrix(const AffineTransform& t) {
  cairo_matrix_t matrix;
  cairo_matrix_init(&matrix, t.a, t.b, t.c, t.d, t.tx, t.ty);
  return matrix;
}

// The products are taken in double so that large entries do not overflow. A scale of 1e-7 on both
// axes has a determinant of 1e-14 and is refused.
bool isUsable(const AffineTransform& t) {
  const double determinant = static_cast<double>(t.a) * t.d - static_cast<double>(t.b) * t.c;
  return std::isfinite(determinant) && std::fabs(determinant) > kSmallestDeterminant &&
         std::isfinite(t.tx) && std::isfinite(t.ty);
}

cairo_operator_t cairoOperator(BlendMode mode) {
  switch (mode) {
    case BlendMode::Multiply:
      return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::DestinationIn:
      return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::Normal:
      break;
  }
  return CAIRO_OPERATOR_OVER;
}

double unit(float value) {
  return std::clamp(static_cast<double>(value), 0.0, 1.0);
}

Rect rectFromExtents(double x1, double y1, double x2, double y2) {
  return {static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2 - x1),
          static_cast<float>(y2 - y1)};
}

// The size is truncated to whole pixels, so callers pass rectangles with whole-number edges. The
// surface starts out clear; the result is null when Cairo cannot create it.
CairoSurfacePtr createSurface(cairo_format_t format, const Rect& pixels) {
  return adoptSurface(cairo_image_surface_create(format, static_cast<int>(pixels.width()),
                                                 static_cast<int>(pixels.height())));
}

}  // namespace

GraphicsContext::Native::Native(CairoPtr cr, int pixelWidth, int pixelHeight, float baseScale,
                                bool opaque)
    : cr_(std::move(cr)),
      pixelWidth_(pixelWidth),
      pixelHeight_(pixelHeight),
      baseScale_(baseScale),
      opaque_(opaque) {
  // The CTM is read back from cr so that State and Cairo agree from the start.
  cairo_matrix_t matrix;
  cairo_get_matrix(cr_.get(), &matrix);
  State initial;
  initial.ctm = {static_cast<float>(matrix.xx), static_cast<float>(matrix.yx),
                 static_cast<float>(matrix.xy), static_cast<float>(matrix.yy),
                 static_cast<float>(matrix.x0), static_cast<float>(matrix.y0)};
  states_.push_back(std::move(initial));
}

// Inside a layer this is still the surface cr was created for, not the group being drawn. The
// caller gets no reference of its own.
cairo_surface_t* GraphicsContext::Native::bitmap() const {
  cairo_surface_t* target = cairo_get_target(cr_.get());
  return cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE ? target : nullptr;
}

void GraphicsContext::Native::save() {
  cairo_save(cr_.get());
  State copy = states_.back();
  // A copied mark would make restore refuse to undo this save inside a layer.
  copy.beginsLayer = false;
  states_.push_back(std::move(copy));
}

void GraphicsContext::Native::restore() {
  // The bottom state has to stay, since state() reads the back of the stack. A layer's first state
  // is left to endLayer, which pops the Cairo group along with it.
  if (states_.size() <= 1 || states_.back().beginsLayer) return;
  states_.pop_back();
  cairo_restore(cr_.get());
}

void GraphicsContext::Native::setCTM(const AffineTransform& ctm) {
  State& s = state();
  // While degenerate is set Cairo keeps its previous matrix and render draws nothing; the next
  // usable CTM ends that.
  s.ctm = ctm;
  // Cairo stops for good on a matrix it cannot invert, so such a CTM stays on our side.
  s.degenerate = !isUsable(ctm);
  if (s.degenerate) return;
  const cairo_matrix_t matrix = cairoMatrix(ctm);
  cairo_set_matrix(cr_.get(), &matrix);
}

void GraphicsContext::Native::beginLayer() {
  // Alpha, blend mode, shadow and mask are reset because endLayer applies the outer ones to the
  // finished group. Kept inside as well, an alpha of 0.5 would act twice and give 0.25.
  State inside = state();
  inside.alpha = 1;
  inside.blendMode = BlendMode::Normal;
  inside.shadow.reset();
  inside.mask.reset();
  inside.beginsLayer = true;
  cairo_push_group(cr_.get());
  states_.push_back(std::move(inside));
}

void GraphicsContext::Native::endLayer() {
  // Unwind saves left open inside the layer, then the layer itself.
  auto layerStart =
      std::find_if(states_.rbegin(), states_.rend(), [](const State& s) { return s.beginsLayer; });
  if (layerStart == states_.rend()) return;
  // Each save left open has a cairo_save to undo before the group can be popped. The layer's own
  // state has none, as cairo_push_group saves by itself.
  for (auto open = states_.rbegin(); open != layerStart; ++open) cairo_restore(cr_.get());
  // The base of a reverse iterator is one past its element, so prev gives the layer's own state.
  // With layer state 2 and an open save 3, both go and state 1 is current for render below.
  states_.erase(std::prev(layerStart.base()), states_.end());
  CairoPatternPtr layer(cairo_pop_group(cr_.get()));
  render({Drawing::Coverage::Clip, {}, [&](cairo_t* cr, double alpha) {
            cairo_set_source(cr, layer.get());
            cairo_paint_with_alpha(cr, alpha);
          }});
}

cairo_filter_t GraphicsContext::Native::filter() const {
  switch (state().interpolation) {
    case InterpolationQuality::None:
      return CAIRO_FILTER_NEAREST;
    case InterpolationQuality::Low:
      return CAIRO_FILTER_BILINEAR;
    case InterpolationQuality::High:
      return CAIRO_FILTER_BEST;
    case InterpolationQuality::Default:
    case InterpolationQuality::Medium:
      break;
  }
  return CAIRO_FILTER_GOOD;
}

// A color without RGBA components must have a pattern image. The alpha argument reaches only the
// RGBA case; paintPath fades patterns itself.
void GraphicsContext::Native::setSource(cairo_t* cr, const Color& color, double alpha) const {
  if (const auto rgba = color.rgbaComponents()) {
    cairo_set_source_rgba(cr, unit(rgba->red), unit(rgba->green), unit(rgba->blue),
                          unit(rgba->alpha) * alpha);
    return;
  }
  const Image& image = *color.patternImage();
  CairoPatternPtr pattern(cairo_pattern_create_for_surface(image.native().surface.get()));
  cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pattern.get(), filter());
  // User space to pattern pixels: the phase moves the tiling's origin.
  cairo_matrix_t matrix;
  cairo_matrix_init_scale(&matrix, image.scale(), image.scale());
  // With an image scale of 2 and a phase width of 10, user x = 10 falls on pattern pixel 0 and x =
  // 11 on pixel 2.
  cairo_matrix_translate(&matrix, -state().patternPhase.width, -state().patternPhase.height);
  cairo_pattern_set_matrix(pattern.get(), &matrix);
  cairo_set_source(cr, pattern.get());
}

void GraphicsContext::Native::paintPath(cairo_t* cr, const Color& color, double alpha,
                                        bool stroke) const {
  const auto draw = stroke ? cairo_stroke : cairo_fill;
  const double patternAlpha = alpha * unit(color.alpha());
  // A translucent pattern is painted at full strength into a group, which is then faded as a
  // whole. Popping the group also undoes the OVER set inside it, so the final paint uses the
  // operator cr came with.
  if (color.form() == Color::Form::Pattern && patternAlpha < 1) {
    cairo_push_group(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    setSource(cr, color, 1);
    draw(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, patternAlpha);
    return;
  }
  setSource(cr, color, alpha);
  draw(cr);
}

// Cairo reports clip extents in user space, so the identity matrix is set for the query to get
// device pixels.
Rect GraphicsContext::Native::deviceClipExtents() const {
  cairo_t* cr = cr_.get();
  double x1, y1, x2, y2;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  cairo_restore(cr);
  return rectFromExtents(x1, y1, x2, y2);
}

// Stroke extents depend on the line width, so prepare must have run on cr. Cairo answers in user
// space, and the CTM takes the box to device pixels.
Rect GraphicsContext::Native::deviceBounds(const Drawing& drawing) const {
  cairo_t* cr = cr_.get();
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  switch (drawing.coverage) {
    case Drawing::Coverage::Path:
      cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
      break;
    case Drawing::Coverage::Stroke:
      cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
      break;
    case Drawing::Coverage::Area:
      return drawing.rect.applying(state().ctm);
    case Drawing::Coverage::Clip:
      return deviceClipExtents();
  }
  return rectFromExtents(x1, y1, x2, y2).applying(state().ctm);
}

// Copies the settings from State to cr just before painting. shadowLayer calls it for its own cr
// too, so that the shape matches what the context would draw.
void GraphicsContext::Native::prepare(cairo_t* cr) const {
  const State& s = state();
  cairo_set_antialias(cr, s.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, std::max(0.0f, s.lineWidth));
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

void GraphicsContext::Native::render(const Drawing& drawing) {
  cairo_t* cr = cr_.get();
  const State& s = state();
  const bool usesPath =
      drawing.coverage == Drawing::Coverage::Path || drawing.coverage == Drawing::Coverage::Stroke;
  // The path is dropped even though nothing draws, so that the next operation does not inherit it.
  if (s.degenerate) {
    if (usesPath) cairo_new_path(cr);
    return;
  }
  prepare(cr);
  // Operations with their own geometry leave the path being built alone.
  std::optional<PathKeeper> keeper;
  if (!usesPath) keeper.emplace(cr);
  const bool shadowed = s.shadow && s.shadow->color.alpha > 0;
  // Destination-in takes the long way because Cairo's operator also clears the destination outside
  // the shape; composite can clip it.
  if (!shadowed && !s.mask && s.blendMode != BlendMode::DestinationIn) {
    cairo_set_operator(cr, cairoOperator(s.blendMode));
    drawing.paint(cr, s.alpha);
  } else {
    // Painting consumes the path, but shadowLayer replays it and composite may clip to it, so a
    // copy is taken first.
    CairoPathPtr path(usesPath ? cairo_copy_path(cr) : nullptr);
    if (shadowed) {
      if (const CairoPatternPtr layer = shadowLayer(drawing, path.get())) {
        composite(layer.get(), true, drawing, path.get());
      }
    } else {
      const CairoPatternPtr layer = groupLayer(drawing);
      composite(layer.get(), false, drawing, path.get());
    }
  }
  if (usesPath) cairo_new_path(cr);
}

// Paints at alpha 1 with OVER, since composite applies the state's alpha, blend mode and mask to
// the finished group.
CairoPatternPtr GraphicsContext::Native::groupLayer(const Drawing& drawing) {
  cairo_t* cr = cr_.get();
  cairo_push_group(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  drawing.paint(cr, 1);
  return CairoPatternPtr(cairo_pop_group(cr));
}

// The drawing with its shadow beneath, in device pixels. The drawing is rendered unclipped
// around the clip so that parts outside it still cast their shadow into it.
CairoPatternPtr GraphicsContext::Native::shadowLayer(const Drawing& drawing, cairo_path_t* path) {
  const State& s = state();
  const Shadow& shadow = *s.shadow;
  const float dx = shadow.offset.width * baseScale_;
  const float dy = shadow.offset.height * baseScale_;
  // Sigma is half the blur, and the margin covers three sigma and a pixel more: a blur of 8 at
  // baseScale 2 gives sigma 8 and margin 25.
  const float sigma = shadow.blur * baseScale_ / 2;
  const float margin = std::ceil(3 * sigma) + 1;

  const Rect clip = deviceClipExtents();
  // Limits the work to what can affect the clip. For a clip from 0 to 100, dx = 10 and margin 25,
  // the drawing matters from -35 to 125.
  const Rect reach = clip.unionWith(clip.offsetBy(-dx, -dy)).insetBy(-margin, -margin);
  const Rect source = deviceBounds(drawing).intersection(reach).integral();
  if (source.isEmpty()) return nullptr;
  const Rect result =
      source.unionWith(source.offsetBy(dx, dy)).insetBy(-margin, -margin).intersection(clip);
  if (result.isEmpty()) return nullptr;
  const Rect output = result.integral();

  const CairoSurfacePtr shape = createSurface(CAIRO_FORMAT_ARGB32, source);
  // The blur needs clear room on every side to spread into. The margin is a whole number, so the
  // padded size stays whole too.
  const Rect padded = source.insetBy(-margin, -margin);
  const CairoSurfacePtr blurred = createSurface(CAIRO_FORMAT_A8, padded);
  const CairoSurfacePtr layer = createSurface(CAIRO_FORMAT_ARGB32, output);
  if (!shape || !blurred || !layer) return nullptr;

  {
    CairoPtr cr(cairo_create(shape.get()));
    // The translation comes after the CTM, moving the source's minimum corner to pixel (0, 0). The
    // path is in user space and is appended once this matrix is set.
    const cairo_matrix_t matrix = cairoMatrix(
        s.ctm.concatenating(AffineTransform::translation(-source.minX(), -source.minY())));
    cairo_set_matrix(cr.get(), &matrix);
    prepare(cr.get());
    if (path) cairo_append_path(cr.get(), path);
    drawing.paint(cr.get(), 1);
  }
  cairo_surface_flush(shape.get());
  {
    CairoPtr cr(cairo_create(blurred.get()));
    // An A8 target keeps just the alpha of the shape, which is all a shadow needs.
    cairo_set_source_surface(cr.get(), shape.get(), margin, margin);
    cairo_paint(cr.get());
  }
  cairo_surface_flush(blurred.get());
  blurAlpha(cairo_image_surface_get_data(blurred.get()), static_cast<int>(padded.width()),
            static_cast<int>(padded.height()), cairo_image_surface_get_stride(blurred.get()),
            sigma);
  // blurAlpha writes the pixels behind Cairo's back: the flush before it finishes pending drawing,
  // and this call tells Cairo that the contents changed.
  cairo_surface_mark_dirty(blurred.get());
  {
    CairoPtr cr(cairo_create(layer.get()));
    cairo_set_source_rgba(cr.get(), unit(shadow.color.red), unit(shadow.color.green),
                          unit(shadow.color.blue), unit(shadow.color.alpha));
    // The shadow goes down first and the shape over it. With source at 50, padded and output at 25
    // and dx = 10, the blurred surface lands at 10 and the shape at 25.
    cairo_mask_surface(cr.get(), blurred.get(), padded.minX() + dx - output.minX(),
                       padded.minY() + dy - output.minY());
    cairo_set_source_surface(cr.get(), shape.get(), source.minX() - output.minX(),
                             source.minY() - output.minY());
    cairo_paint(cr.get());
  }
  CairoPatternPtr pattern(cairo_pattern_create_for_surface(layer.get()));
  cairo_matrix_t placement;
  // A pattern matrix maps from device to layer pixels, hence the negative offsets. The pattern
  // holds its own reference to the surface, which therefore outlives this function.
  cairo_matrix_init_translate(&placement, -output.minX(), -output.minY());
  cairo_pattern_set_matrix(pattern.get(), &placement);
  return pattern;
}

void GraphicsContext::Native::composite(cairo_pattern_t* layer, bool deviceSpace,
                                        const Drawing& drawing, cairo_path_t* path) {
  cairo_t* cr = cr_.get();
  const State& s = state();
  cairo_save(cr);
  if (s.blendMode == BlendMode::DestinationIn) {
    // Bounded to what the drawing covers; outside it the destination stays.
    cairo_new_path(cr);
    // The path and the rectangle are in user space, so the clip is set before the matrix becomes
    // the identity.
    if (drawing.coverage == Drawing::Coverage::Path && path) {
      cairo_append_path(cr, path);
      cairo_clip(cr);
    } else if (drawing.coverage == Drawing::Coverage::Area) {
      cairo_rectangle(cr, drawing.rect.minX(), drawing.rect.minY(), drawing.rect.width(),
                      drawing.rect.height());
      cairo_clip(cr);
    }
  }
  // A group pattern belongs to the user space it was made in; the rest is in device pixels.
  if (!deviceSpace) cairo_set_source(cr, layer);
  // Cairo ties a source to the matrix in force when it is set, so the order around this line
  // matters. The mask needs the identity in both cases.
  cairo_identity_matrix(cr);
  if (deviceSpace) cairo_set_source(cr, layer);
  cairo_set_operator(cr, cairoOperator(s.blendMode));
  if (s.mask) {
    // cairo_mask_surface takes no alpha, so the layer is faded in a group first. Popping it brings
    // back the blend operator for the masking.
    if (s.alpha < 1) {
      cairo_push_group(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
      cairo_paint_with_alpha(cr, unit(s.alpha));
      cairo_pop_group_to_source(cr);
    }
    cairo_mask_surface(cr, s.mask.get(), 0, 0);
  } else {
    cairo_paint_with_alpha(cr, unit(s.alpha));
  }
  cairo_restore(cr);
}

// cr moves into the Native, which destroys it at the end of its life. The scale becomes baseScale
// and so also sizes shadows.
std::shared_ptr<GraphicsContext> makeGraphicsContext(CairoPtr cr, int pixelWidth, int pixelHeight,
                                                     float scale, bool opaque) {
  return std::make_shared<GraphicsContext>(std::make_unique<GraphicsContext::Native>(
      std::move(cr), pixelWidth, pixelHeight, scale, opaque));
}

}  // namespace platform
