#pragma once

#include <memory>

#include "platform/text/TextEngine.h"

namespace platform {

// The engine that shapes with Pango (HarfBuzz underneath, fontconfig's fallback for scripts the
// pinned faces lack) and draws with Cairo. Fonts are the installed faces of installedFace() at
// absolute point sizes, with unhinted metrics and unrounded positions, so that widths do not
// depend on the device scale. Calls are serialised; fonts once loaded stay loaded for the
// engine's lifetime.
class PangoTextEngine final : public TextEngine {
 public:
  static std::shared_ptr<PangoTextEngine> create();
  ~PangoTextEngine() override;

  FontMetrics metrics(const Font& font) override;
  std::vector<ShapedRun> shape(const ShapingRequest& request) override;
  // Runs shaped by another engine draw nothing.
  void draw(GraphicsContext& context, const ShapedRun& run, Point origin,
            const GlyphPaint& paint) override;

  // The file that the font's face is loaded from (to check the pinned faces).
  std::string fontFile(const Font& font);

  struct Impl;
  explicit PangoTextEngine(std::unique_ptr<Impl> impl);

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
