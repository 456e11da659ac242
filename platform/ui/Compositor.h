#pragma once

#include <filesystem>
#include <memory>

#include "platform/gfx/Image.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/Screen.h"

namespace platform {

// Draws a screen's visible windows, lowest level first, into one bitmap at the screen's scale
// (or the one it is told).
// The bitmap follows the screen's bounds (they turn with the interface): a frame rendered after
// they changed is drawn whole at the new size. Otherwise each frame redraws only what changed
// since the last one; unchanged drawn backings and shadows are reused. Main thread only.
class Compositor {
 public:
  explicit Compositor(std::shared_ptr<Screen> screen);
  ~Compositor();
  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;

  // Lays out, draws what needs drawing and composes the damaged region; returns that region
  // in points (empty when nothing changed).
  Rect renderFrame();
  // The next frame redraws everything.
  void invalidate();
  // Pixels per point from the next frame on, in place of the screen's scale (a display shows
  // the frames at its own); 0 goes back to the screen's.
  void setScale(float scale);

  // A copy of the last frame.
  std::shared_ptr<const Image> image() const;
  // A copy of the part of the last frame in rect (in points, rounded out to whole pixels and
  // kept inside the frame); null when nothing of it is inside.
  std::shared_ptr<const Image> image(const Rect& rect) const;
  bool writePng(const std::filesystem::path& path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
