/*
 * Keeps one bitmap per screen and redraws only the rectangle that changed since the previous
 * frame. renderFrame runs the steps in order: fit the bitmap, lay out the windows, walk their
 * layer trees to collect damage, then compose inside that damage. The walk leaves a record per
 * layer holding where it landed and in which generation; the next walk compares against it, and
 * compose uses it to tell layers outside the damage apart. Damage and records are in device
 * pixels, while callers of the public methods pass and get points.
 */
#include "platform/ui/Compositor.h"

#include <cmath>
#include <unordered_map>

#include "gfx/internal/CairoPtr.h"
#include "gfx/internal/ImageNative.h"
#include "internal/LayerRenderer.h"
#include "platform/core/Assert.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

// Works from the layer's device rectangle, so the offset and radius are scaled by deviceScale
// alone and the layer's own transform does not turn or stretch them. A layer without shadow gives
// the null rectangle, which adds nothing to a union.
Rect shadowExtent(const LayerState& s, const Rect& own, float deviceScale) {
  if (!(s.shadowOpacity > 0)) return Rect::null();
  // Radius 4 at scale 2 gives 4 * 2 * 1.5 + 2 = 14 pixels on each side; ceil keeps the margin
  // whole.
  const float margin = std::ceil(s.shadowRadius * deviceScale * 1.5f + 2);
  const Rect shape =
      own.offsetBy(s.shadowOffset.width * deviceScale, s.shadowOffset.height * deviceScale);
  return shape.insetBy(-margin, -margin);
}

}  // namespace

struct Compositor::Impl {
  // What the previous walk found for one layer. It lasts from frame to frame and is erased once a
  // walk no longer reaches the layer.
  struct Record {
    // The map's key is a bare address, which a new layer may get after an old one is freed; this
    // tells whose record it is.
    std::weak_ptr<const Layer> layer;
    std::uint64_t generation = 0;
    // The device pixels the layer and its sublayers (and shadows) may touch.
    Rect subtree = Rect::null();
    // Remembered so that the first frame after an animation ends is still damaged, when
    // hasAnimations() has already turned false.
    bool animated = false;
    bool seen = false;
  };

  using Records = std::unordered_map<const Layer*, Record>;

  std::shared_ptr<Screen> screen;
  int width = 0;
  int height = 0;
  float scale = 0;        // the bitmap's pixels per point
  float wantedScale = 0;  // 0: the screen's
  CairoSurfacePtr surface;
  Records records;
  // Starts true so the first frame is drawn whole; fitScreen and invalidate set it again and
  // renderFrame clears it.
  bool everything = true;

  // Walks a layer's subtree at the frame time, masks included: draws stale backings, records
  // where each layer lands and adds what changed to the damage.
  Rect walk(Layer& layer, const AffineTransform& parentToDevice, double time, Rect& damage) {
    // Comes before the state and generation are read, so the record describes the layer after its
    // drawing.
    layer.displayIfNeeded();
    const LayerState s = layer.presentationAt(time);
    const AffineTransform toDevice = Layer::affineToSuperlayer(s).concatenating(parentToDevice);
    Rect subtree = Rect::null();
    if (!s.hidden && s.opacity > 0) {
      Rect own = deviceRect(toDevice, s.bounds);
      if (s.path && !s.path->isEmpty()) {
        const float stroke = s.strokeColor ? s.lineWidth : 0;
        // A path may reach beyond the bounds. The full line width is added on each side, twice
        // what a centred stroke covers on a straight edge.
        own = own.unionWith(deviceRect(toDevice, s.path->boundingBox().insetBy(-stroke, -stroke)));
      }
      subtree = own.unionWith(shadowExtent(s, own, scale));
      for (const auto& sublayer : layer.sublayers()) {
        Rect child = walk(*sublayer, toDevice, time, damage);
        // The clip is the layer's own area without its shadow, as the shadow lies outside what the
        // layer masks.
        if (s.masksToBounds) child = child.intersection(own);
        subtree = subtree.unionWith(child);
      }
    } else {
      // Nothing under a hidden layer shows: what changes there damages nothing.
      Rect unseen = Rect::null();
      // The walk goes on so that these records stay marked as seen. The hidden layer's own subtree
      // becomes null, and comparing it with the old one damages the area it used to cover.
      for (const auto& sublayer : layer.sublayers()) walk(*sublayer, toDevice, time, unseen);
    }
    if (const std::shared_ptr<Layer>& mask = layer.mask()) {
      // A mask shows only through what it masks: its changes and animations damage that.
      Rect maskDamage = Rect::null();
      walk(*mask, toDevice, time, maskDamage);
      damage = damage.unionWith(maskDamage.intersection(subtree));
    }
    Record& record = records[&layer];
    const bool same = record.layer.lock().get() == &layer;
    const bool animated = layer.hasAnimations();
    // Both the old and the new area need redrawing: a layer 10 pixels wide that moves from x 0 to
    // x 20 damages 0 to 30, as a union is one rectangle.
    if (!same || record.generation != layer.generation() || !(record.subtree == subtree) ||
        animated || record.animated) {
      if (same) damage = damage.unionWith(record.subtree);
      damage = damage.unionWith(subtree);
    }
    record = {layer.weak_from_this(), layer.generation(), subtree, animated, true};
    return subtree;
  }

  // Makes the bitmap the screen's size in pixels, which follows the interface orientation; a new
  // bitmap is drawn whole.
  void fitScreen() {
    const Size size = screen->bounds().size;
    const float pixelScale = wantedScale > 0 ? wantedScale : screen->scale();
    const int pixelWidth = static_cast<int>(std::lround(size.width * pixelScale));
    const int pixelHeight = static_cast<int>(std::lround(size.height * pixelScale));
    // The scale is compared too, since two scales can round to the same pixel size.
    if (surface && pixelWidth == width && pixelHeight == height && pixelScale == scale) return;
    width = pixelWidth;
    height = pixelHeight;
    scale = pixelScale;
    surface = adoptSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    PLATFORM_ASSERT(surface != nullptr, "no memory for the screen bitmap");
    everything = true;
  }

  // Marks and sweeps: clears every seen flag, lets the walks set them again, then drops the
  // records left unmarked and damages the areas where those layers last showed.
  Rect collectDamage(const std::vector<std::shared_ptr<Window>>& windows, double time) {
    for (auto& [layer, record] : records) record.seen = false;
    Rect damage = Rect::null();
    const AffineTransform toDevice = AffineTransform::scale(scale, scale);
    for (const auto& window : windows) walk(window->layer(), toDevice, time, damage);
    for (auto it = records.begin(); it != records.end();) {
      if (it->second.seen) {
        ++it;
        continue;
      }
      damage = damage.unionWith(it->second.subtree);
      it = records.erase(it);
    }
    return damage;
  }

  void compose(const std::vector<std::shared_ptr<Window>>& windows, const Rect& damage,
               double time) {
    CairoPtr cr(cairo_create(surface.get()));
    // The damage is in pixels, so the clip must be set before the context is scaled to points.
    cairo_rectangle(cr.get(), damage.minX(), damage.minY(), damage.width(), damage.height());
    cairo_clip(cr.get());
    cairo_set_source_rgb(cr.get(), 0, 0, 0);
    cairo_paint(cr.get());
    cairo_scale(cr.get(), scale, scale);
    // True for a layer whose recorded subtree misses the damage; a layer without a record gives
    // false.
    RenderPass pass{time, [this, &damage](const Layer& layer) {
                      const auto it = records.find(&layer);
                      return it != records.end() && !it->second.subtree.intersects(damage);
                    }};
    for (const auto& window : windows) renderLayer(cr.get(), window->layer(), pass);
    cairo_surface_flush(surface.get());
  }
};

Compositor::Compositor(std::shared_ptr<Screen> screen) : impl_(std::make_unique<Impl>()) {
  impl_->screen = std::move(screen);
  // Makes the bitmap at once, so image() and writePng() have a surface before the first frame. The
  // screen must be set first.
  impl_->fitScreen();
}

Compositor::~Compositor() = default;

Rect Compositor::renderFrame() {
  PLATFORM_ASSERT_MAIN_THREAD();
  impl_->fitScreen();
  const std::vector<std::shared_ptr<Window>> windows = impl_->screen->windows();
  for (const auto& window : windows) window->layoutIfNeeded();
  // One time serves both walk and compose; with two, an animated layer could be drawn outside the
  // damage computed for it.
  const double time = currentMediaTime();
  // Runs even when everything is redrawn, because the records must be current for the next frame.
  Rect damage = impl_->collectDamage(windows, time);
  const Rect whole{0, 0, static_cast<float>(impl_->width), static_cast<float>(impl_->height)};
  if (impl_->everything) damage = whole;
  impl_->everything = false;
  // Whole pixels keep the clip edges sharp; a fractional edge would blend new content with old.
  damage = damage.intersection(whole).integral();
  if (damage.isNull() || damage.isEmpty()) return Rect::zero();
  impl_->compose(windows, damage, time);
  const float scale = impl_->scale;
  return {damage.minX() / scale, damage.minY() / scale, damage.width() / scale,
          damage.height() / scale};
}

void Compositor::invalidate() {
  impl_->everything = true;
}

void Compositor::setScale(float scale) {
  impl_->wantedScale = scale;
}

std::shared_ptr<const Image> Compositor::image() const {
  return image({0, 0, impl_->width / impl_->scale, impl_->height / impl_->scale});
}

std::shared_ptr<const Image> Compositor::image(const Rect& rect) const {
  const float scale = impl_->scale;
  const Rect whole{0, 0, static_cast<float>(impl_->width), static_cast<float>(impl_->height)};
  // At scale 2, x from 10.25 to 15.25 becomes 20.5 to 30.5 and is rounded out to 20 to 31.
  const Rect pixels =
      Rect{rect.minX() * scale, rect.minY() * scale, rect.width() * scale, rect.height() * scale}
          .integral()
          .intersection(whole);
  if (pixels.isNull() || pixels.isEmpty()) return nullptr;
  CairoSurfacePtr copy = adoptSurface(cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, static_cast<int>(pixels.width()), static_cast<int>(pixels.height())));
  if (!copy) return nullptr;
  CairoPtr cr(cairo_create(copy.get()));
  // The negative offset brings the wanted corner to the copy's origin.
  cairo_set_source_surface(cr.get(), impl_->surface.get(), -pixels.minX(), -pixels.minY());
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr.get());
  cairo_surface_flush(copy.get());
  return makeImage(std::move(copy), impl_->scale);
}

bool Compositor::writePng(const std::filesystem::path& path) const {
  return cairo_surface_write_to_png(impl_->surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace platform
