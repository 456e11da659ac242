/*
 * Draws a layer tree with cairo as it looks at the time of a render pass. renderLayer() moves into
 * the layer's space, lays down the shadow and hands over to composite(), which wraps drawBody() in
 * groups for opacity and mask; drawBody() comes back to renderLayer() through the sublayers. The
 * blurred shadow and the last shown contents are kept in the layer's render cache between frames.
 * renderLayerTreeInContext() joins the same path with the root's origin placed at the context's
 * origin.
 */
#include "LayerRenderer.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "LayerRenderCache.h"
#include "gfx/internal/AlphaBlur.h"
#include "gfx/internal/GraphicsContextNative.h"
#include "gfx/internal/ImageNative.h"
#include "platform/ui/Layer.h"

namespace platform {
namespace {

// Cairo takes its values in the order xx, yx, xy, yy, x0, y0, which is why a to d pass straight
// through; fromCairo() must read them back in the same order.
cairo_matrix_t toCairo(const AffineTransform& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  return m;
}

AffineTransform fromCairo(const cairo_matrix_t& m) {
  return {static_cast<float>(m.xx), static_cast<float>(m.yx), static_cast<float>(m.xy),
          static_cast<float>(m.yy), static_cast<float>(m.x0), static_cast<float>(m.y0)};
}

AffineTransform currentMatrix(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  return fromCairo(m);
}

// Cairo applies t before the matrix already set, so later drawing is in the space that t maps
// from.
void concat(cairo_t* cr, const AffineTransform& t) {
  const cairo_matrix_t m = toCairo(t);
  cairo_transform(cr, &m);
}

void roundedRect(cairo_t* cr, const Rect& r, float radius) {
  cairo_new_path(cr);
  // Limited to half the shorter side, so the arcs cannot overlap: radius 30 on a 100 by 20
  // rectangle becomes 10.
  radius = std::min({radius, r.width() / 2, r.height() / 2});
  if (radius <= 0) {
    cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
    return;
  }
  const double degrees = M_PI / 180;
  // The four arcs run from the top right corner round; cairo joins each to the end of the one
  // before with the straight edges.
  cairo_arc(cr, r.maxX() - radius, r.minY() + radius, radius, -90 * degrees, 0);
  cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, 90 * degrees);
  cairo_arc(cr, r.minX() + radius, r.maxY() - radius, radius, 90 * degrees, 180 * degrees);
  cairo_arc(cr, r.minX() + radius, r.minY() + radius, radius, 180 * degrees, 270 * degrees);
  cairo_close_path(cr);
}

void appendPath(cairo_t* cr, const Path& path) {
  // Starts afresh, so whatever path cr already had is dropped.
  cairo_new_path(cr);
  for (const Path::Element& e : path.elements()) {
    switch (e.type) {
      case Path::ElementType::MoveTo:
        cairo_move_to(cr, e.points[0].x, e.points[0].y);
        break;
      case Path::ElementType::LineTo:
        cairo_line_to(cr, e.points[0].x, e.points[0].y);
        break;
      case Path::ElementType::CurveTo:
        cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y,
                       e.points[2].x, e.points[2].y);
        break;
      case Path::ElementType::CloseSubpath:
        cairo_close_path(cr);
        break;
    }
  }
}

// Sets the colour as the source; false when it paints nothing.
bool setSource(cairo_t* cr, const Color& color, double alpha = 1) {
  if (color.form() == Color::Form::Pattern) {
    const auto& image = color.patternImage();
    if (!image) return false;
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image->native().surface.get());
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_matrix_t m;
    // A pattern matrix maps user space to pattern pixels, hence scale and not its inverse: for a
    // scale of 2, 10 points cover 20 pixels.
    cairo_matrix_init_scale(&m, image->scale(), image->scale());
    cairo_pattern_set_matrix(pattern, &m);
    cairo_set_source(cr, pattern);
    // The context holds its own reference to the pattern, so ours is released here.
    cairo_pattern_destroy(pattern);
    return true;
  }
  const Color::Rgba c = color.rgbaComponents().value_or(Color::Rgba{});
  // False lets callers skip building a path that would paint nothing.
  if (c.alpha * alpha <= 0) return false;
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * alpha);
  return true;
}

Rect gravityRect(const Rect& bounds, Size image, ContentsGravity gravity) {
  const float bw = bounds.width(), bh = bounds.height();
  float w = image.width, h = image.height;
  switch (gravity) {
    case ContentsGravity::Resize:
      return bounds;
    case ContentsGravity::ResizeAspect:
    case ContentsGravity::ResizeAspectFill: {
      if (w <= 0 || h <= 0) return bounds;
      const float sx = bw / w, sy = bh / h;
      // A 200 by 100 image in 100 by 100 bounds has ratios 0.5 and 1. ResizeAspect takes 0.5 and
      // gives 100 by 50 at y 25; ResizeAspectFill takes 1 and overhangs by 50 on the left and
      // right.
      const float s =
          gravity == ContentsGravity::ResizeAspect ? std::min(sx, sy) : std::max(sx, sy);
      w *= s;
      h *= s;
      return {bounds.minX() + (bw - w) / 2, bounds.minY() + (bh - h) / 2, w, h};
    }
    default:
      break;
  }
  // The remaining gravities keep the image's size. Both axes start centred, and the two switches
  // below then move x and y separately, so a corner is handled in both. The top is minY, as y
  // grows downwards.
  float x = bounds.minX() + (bw - w) / 2;
  float y = bounds.minY() + (bh - h) / 2;
  switch (gravity) {
    case ContentsGravity::Left:
    case ContentsGravity::TopLeft:
    case ContentsGravity::BottomLeft:
      x = bounds.minX();
      break;
    case ContentsGravity::Right:
    case ContentsGravity::TopRight:
    case ContentsGravity::BottomRight:
      x = bounds.maxX() - w;
      break;
    default:
      break;
  }
  switch (gravity) {
    case ContentsGravity::Top:
    case ContentsGravity::TopLeft:
    case ContentsGravity::TopRight:
      y = bounds.minY();
      break;
    case ContentsGravity::Bottom:
    case ContentsGravity::BottomLeft:
    case ContentsGravity::BottomRight:
      y = bounds.maxY() - h;
      break;
    default:
      break;
  }
  return {x, y, w, h};
}

// Targets other than image surfaces have no pixel width to ask for here and count as 1.
int targetWidth(cairo_t* cr) {
  cairo_surface_t* target = cairo_get_target(cr);
  return cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE
             ? std::max(1, cairo_image_surface_get_width(target))
             : 1;
}

int targetHeight(cairo_t* cr) {
  cairo_surface_t* target = cairo_get_target(cr);
  return cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE
             ? std::max(1, cairo_image_surface_get_height(target))
             : 1;
}

void drawImage(cairo_t* cr, const Image& image, const Rect& rect, double alpha) {
  if (rect.isEmpty() || alpha <= 0) return;
  if (image.isResizable()) {
    // Nine-slice drawing lives in gfx; it draws through a context sharing cr.
    cairo_save(cr);
    // CairoPtr gives up a reference when it goes, so it gets one of its own and cr survives the
    // temporary context.
    const auto context = makeGraphicsContext(CairoPtr(cairo_reference(cr)), targetWidth(cr),
                                             targetHeight(cr), 1, false);
    image.drawInRect(*context, rect, BlendMode::Normal, static_cast<float>(alpha));
    cairo_restore(cr);
    return;
  }
  cairo_surface_t* surface = image.native().surface.get();
  cairo_save(cr);
  // The paint below fills the whole clip, so without this the padded edges would spread beyond
  // rect.
  cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
  cairo_clip(cr);
  cairo_translate(cr, rect.minX(), rect.minY());
  // Source units are pixels, so an image 200 pixels wide in a rect of 100 is scaled by 0.5.
  cairo_scale(cr, rect.width() / image.pixelWidth(), rect.height() / image.pixelHeight());
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  // Filtering at the border then samples repeated edge pixels instead of transparent ones, which
  // would soften the edges.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

void drawContents(cairo_t* cr, Layer& layer, const LayerState& s) {
  // Contents set on the layer win over what it drew into its backing.
  const std::shared_ptr<const Image>& image = s.contents ? s.contents : layer.backing();
  const bool fading = s.transitionProgress < 1;
  // Old and new are cross-faded: at progress 0.25 the old image is drawn at 0.75 and the new at
  // 0.25.
  if (fading && s.transitionFrom) {
    drawImage(cr, *s.transitionFrom,
              gravityRect(s.bounds, s.transitionFrom->size(), s.contentsGravity),
              1 - s.transitionProgress);
  }
  if (image) {
    drawImage(cr, *image, gravityRect(s.bounds, image->size(), s.contentsGravity),
              fading ? s.transitionProgress : 1);
  }
  // Not updated during a fade, so the record stays at the contents last shown in full.
  if (!fading) layer.renderCache().lastShownContents = image;
}

void drawShape(cairo_t* cr, const LayerState& s) {
  if (!s.path || s.path->isEmpty()) return;
  if (s.fillColor && setSource(cr, *s.fillColor)) {
    appendPath(cr, *s.path);
    cairo_fill(cr);
  }
  if (s.strokeColor && s.lineWidth > 0 && setSource(cr, *s.strokeColor)) {
    // The fill has consumed the path, so it is built again for the stroke.
    appendPath(cr, *s.path);
    cairo_set_line_width(cr, s.lineWidth);
    cairo_stroke(cr);
  }
}

void drawSublayers(cairo_t* cr, Layer& layer, const RenderPass& pass) {
  std::vector<Layer*> ordered;
  ordered.reserve(layer.sublayers().size());
  for (const auto& sublayer : layer.sublayers()) ordered.push_back(sublayer.get());
  // Stable, so sublayers with equal zPosition keep their order in the list, later ones on top.
  std::stable_sort(ordered.begin(), ordered.end(), [&pass](const Layer* a, const Layer* b) {
    return a->presentationAt(pass.time).zPosition < b->presentationAt(pass.time).zPosition;
  });
  for (Layer* sublayer : ordered) renderLayer(cr, *sublayer, pass);
}

// Everything but the shadow, opacity and mask, in the layer's own space.
void drawBody(cairo_t* cr, Layer& layer, const LayerState& s, const RenderPass& pass) {
  if (s.backgroundColor && setSource(cr, *s.backgroundColor)) {
    roundedRect(cr, s.bounds, s.cornerRadius);
    cairo_fill(cr);
  }
  // The clip is confined to contents, shape and sublayers; the border comes after the restore, on
  // top of the sublayers and not cut by the clip.
  cairo_save(cr);
  if (s.masksToBounds) {
    roundedRect(cr, s.bounds, s.cornerRadius);
    cairo_clip(cr);
  }
  drawContents(cr, layer, s);
  drawShape(cr, s);
  drawSublayers(cr, layer, pass);
  cairo_restore(cr);
  if (s.borderWidth > 0 && setSource(cr, s.borderColor)) {
    // A stroke straddles its path, so moving in by half the width keeps it inside the bounds.
    // Width 4 and corner radius 10 give a path radius of 8, with the outer edge back at 10.
    const float inset = s.borderWidth / 2;
    roundedRect(cr, s.bounds.insetBy(inset, inset), std::max(0.0f, s.cornerRadius - inset));
    cairo_set_line_width(cr, s.borderWidth);
    cairo_stroke(cr);
  }
}

// Depends on the order of the values, so swapping two different inputs generally gives another
// key.
std::uint64_t mix(std::uint64_t seed, double value) {
  const std::uint64_t h = std::hash<double>{}(value);
  return seed ^ (h + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

// Takes in all descendants, because the shadow is cast by the whole subtree and has to be redone
// when one deep inside changes.
std::uint64_t subtreeGeneration(const Layer& layer) {
  std::uint64_t sum = layer.generation();
  for (const auto& sublayer : layer.sublayers()) sum = sum * 31 + subtreeGeneration(*sublayer);
  return sum;
}

std::uint64_t shadowKey(const Layer& layer, const LayerState& s, const AffineTransform& m) {
  std::uint64_t key = mix(0, static_cast<double>(subtreeGeneration(layer)));
  // Just the fraction of the translation goes in: moving from 10.25 to 30.25 leaves the pixels
  // alike and the mask reusable, while a shift by part of a pixel does not.
  for (float v : {m.a, m.b, m.c, m.d, s.shadowRadius, s.bounds.width(), s.bounds.height(),
                  s.cornerRadius, m.tx - std::floor(m.tx), m.ty - std::floor(m.ty)})
    key = mix(key, v);
  return key;
}

// The blurred alpha of what casts the shadow, in device pixels, cached while nothing changes.
const LayerRenderCache& shadowMask(cairo_t* cr, Layer& layer, const LayerState& s,
                                   const RenderPass& pass) {
  LayerRenderCache& cache = layer.renderCache();
  const AffineTransform m = currentMatrix(cr);
  const std::uint64_t key = shadowKey(layer, s, m);
  const Rect shape = s.shadowPath ? s.shadowPath->boundingBox() : s.bounds;
  // The square root of the determinant is the mean scale, so a uniform scale of 2 gives 2 whatever
  // the rotation.
  const float deviceScale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
  const float sigma = s.shadowRadius * deviceScale / 2;
  // Room for the blur to fade out over three sigmas: radius 4 at scale 2 gives sigma 4 and a
  // margin of 13 pixels.
  const float margin = std::ceil(sigma * 3 + 1);
  const Rect device = deviceRect(m, shape).insetBy(-margin, -margin).integral();
  // On a hit the rectangle is still refreshed, as the layer may have moved by whole pixels. Layers
  // with animations skip the cache.
  if (cache.shadow && cache.shadowKey == key && !layer.hasAnimations()) {
    cache.shadowDeviceRect = device;
    return cache;
  }
  const int width = static_cast<int>(device.width());
  const int height = static_cast<int>(device.height());
  cache.shadow = adoptSurface(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
  cache.shadowDeviceRect = device;
  cache.shadowKey = key;
  if (!cache.shadow) return cache;
  CairoPtr sub(cairo_create(cache.shadow.get()));
  // Keeps the layer's scale and rotation but shifts the corner of the device rectangle to pixel 0,
  // 0 of the mask.
  const cairo_matrix_t local =
      toCairo(m.concatenating(AffineTransform::translation(-device.minX(), -device.minY())));
  cairo_set_matrix(sub.get(), &local);
  if (s.shadowPath) {
    appendPath(sub.get(), *s.shadowPath);
    cairo_set_source_rgba(sub.get(), 0, 0, 0, 1);
    cairo_fill(sub.get());
  } else {
    // No skip function is passed on, so sublayers the pass would leave out still cast their part.
    // The layer's own shadow is not part of drawBody(), so this does not recurse into itself.
    RenderPass whole{pass.time, {}};
    drawBody(sub.get(), layer, s, whole);
  }
  // Cairo must finish its drawing before the pixels are changed directly, and be told of the
  // change afterwards.
  cairo_surface_flush(cache.shadow.get());
  blurAlpha(cairo_image_surface_get_data(cache.shadow.get()), width, height,
            cairo_image_surface_get_stride(cache.shadow.get()), sigma);
  cairo_surface_mark_dirty(cache.shadow.get());
  return cache;
}

void drawShadow(cairo_t* cr, Layer& layer, const LayerState& s, const RenderPass& pass,
                Point deviceOffset) {
  const LayerRenderCache& cache = shadowMask(cr, layer, s, pass);
  if (!cache.shadow) return;
  cairo_save(cr);
  // The mask is already in device pixels, so it is placed without a matrix. The offset is added
  // here and is not in the cache key, so changing it alone needs no new blur.
  cairo_identity_matrix(cr);
  if (setSource(cr, s.shadowColor, s.shadowOpacity)) {
    cairo_mask_surface(cr, cache.shadow.get(), cache.shadowDeviceRect.minX() + deviceOffset.x,
                       cache.shadowDeviceRect.minY() + deviceOffset.y);
  }
  cairo_restore(cr);
}

void composite(cairo_t* cr, Layer& layer, const LayerState& s, const RenderPass& pass) {
  // Opacity has to act on the finished picture: two overlapping sublayers at 0.5 would otherwise
  // show through one another.
  const bool group = s.opacity < 1 || layer.mask();
  if (!group) {
    drawBody(cr, layer, s, pass);
    return;
  }
  cairo_push_group(cr);
  drawBody(cr, layer, s, pass);
  CairoPatternPtr content(cairo_pop_group(cr));
  if (!layer.mask()) {
    cairo_set_source(cr, content.get());
    cairo_paint_with_alpha(cr, s.opacity);
    return;
  }
  cairo_push_group(cr);
  // Drawn with the layer's matrix in force, so the mask is positioned in the layer's space like a
  // sublayer.
  renderLayer(cr, *layer.mask(), RenderPass{pass.time, {}});
  CairoPatternPtr mask(cairo_pop_group(cr));
  // cairo_mask() takes no opacity, so the masked content is gathered in a further group and
  // painted with it once.
  cairo_push_group(cr);
  cairo_set_source(cr, content.get());
  cairo_mask(cr, mask.get());
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, s.opacity);
}

}  // namespace

Rect deviceRect(const AffineTransform& transform, const Rect& rect) {
  return rect.applying(transform);
}

void renderLayer(cairo_t* cr, Layer& layer, const RenderPass& pass) {
  // Comes before the skip test, so skipped layers are brought up to date as well.
  layer.displayIfNeeded();
  if (pass.skip && pass.skip(layer)) return;
  const LayerState s = layer.presentationAt(pass.time);
  if (s.hidden || s.opacity <= 0) return;
  cairo_save(cr);
  double dx = s.shadowOffset.width, dy = s.shadowOffset.height;
  // Converted before the layer's own transform is added, so rotating or scaling the layer does not
  // turn or stretch its shadow offset.
  cairo_user_to_device_distance(cr, &dx, &dy);
  concat(cr, Layer::affineToSuperlayer(s));
  if (s.shadowOpacity > 0 && s.shadowColor.alpha() > 0) {
    drawShadow(cr, layer, s, pass, {static_cast<float>(dx), static_cast<float>(dy)});
  }
  composite(cr, layer, s, pass);
  cairo_restore(cr);
}

void renderLayerTreeInContext(Layer& layer, GraphicsContext& context) {
  cairo_t* cr = context.native().cairo();
  cairo_save(cr);
  const cairo_matrix_t ctm = toCairo(context.ctm());
  cairo_set_matrix(cr, &ctm);
  // The layer's own origin is the context's origin.
  LayerState s = layer.presentationAt(currentMediaTime());
  // For bounds starting at 0, 50 this moves up by 50, so that the point 0, 50 of the layer lands
  // on the origin.
  concat(cr, AffineTransform::translation(-s.bounds.minX(), -s.bounds.minY()));
  layer.displayIfNeeded();
  const RenderPass pass{currentMediaTime(), {}};
  if (!s.hidden && s.opacity > 0) {
    s.position = {};
    s.anchorPoint = {};
    s.transform = Transform3D::identity();
    if (s.shadowOpacity > 0 && s.shadowColor.alpha() > 0) {
      double dx = s.shadowOffset.width, dy = s.shadowOffset.height;
      cairo_user_to_device_distance(cr, &dx, &dy);
      drawShadow(cr, layer, s, pass, {static_cast<float>(dx), static_cast<float>(dy)});
    }
    composite(cr, layer, s, pass);
  }
  cairo_restore(cr);
}

}  // namespace platform
