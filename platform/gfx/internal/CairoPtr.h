#pragma once

// Owning handles of Cairo objects, for platform/gfx, platform/text and platform/ui.

#include <cairo.h>

#include <memory>

namespace platform {

struct CairoDestroy {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
  void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
  void operator()(cairo_path_t* path) const { cairo_path_destroy(path); }
};
using CairoPtr = std::unique_ptr<cairo_t, CairoDestroy>;
using CairoPatternPtr = std::unique_ptr<cairo_pattern_t, CairoDestroy>;
using CairoPathPtr = std::unique_ptr<cairo_path_t, CairoDestroy>;

// Surfaces are shared: an image and its resizable variants use one bitmap.
using CairoSurfacePtr = std::shared_ptr<cairo_surface_t>;

// Takes over a reference the caller owns; null when surface is null or in an error state.
inline CairoSurfacePtr adoptSurface(cairo_surface_t* surface) {
  if (!surface) return nullptr;
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return CairoSurfacePtr(surface, cairo_surface_destroy);
}

// Keeps cr's path across an operation that builds a path of its own: the path is set aside
// (leaving cr without one) and put back at the end of the scope.
class PathKeeper {
 public:
  explicit PathKeeper(cairo_t* cr) : cr_(cr) {
    if (cairo_has_current_point(cr)) path_.reset(cairo_copy_path(cr));
    cairo_new_path(cr);
  }
  ~PathKeeper() {
    cairo_new_path(cr_);
    if (path_) cairo_append_path(cr_, path_.get());
  }
  PathKeeper(const PathKeeper&) = delete;
  PathKeeper& operator=(const PathKeeper&) = delete;

 private:
  cairo_t* cr_;
  CairoPathPtr path_;
};

}  // namespace platform
