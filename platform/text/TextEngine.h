#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Point.h"
#include "platform/text/Font.h"
#include "platform/text/FontMetrics.h"
#include "platform/text/RunDelegate.h"
#include "platform/text/ShapedRun.h"
#include "platform/text/TextRange.h"
#include "platform/text/WritingDirection.h"

namespace platform {

// What turns characters into positioned glyphs and glyphs into pixels. Everything above it
// (line breaking, truncation, alignment, hit testing, measurement) is the layout's and the same
// for every engine. Two engines: FakeTextEngine (fixed metrics a test computes by hand) and
// PangoTextEngine (the installed faces, shaped and drawn for real). Engines may be called from
// any thread.
class TextEngine {
 public:
  // A stretch of the text that shapes with one font.
  struct Span {
    TextRange range;
    Font font = Font::defaultFont();
    // When set, the stretch is one box of the delegate's width instead of glyphs.
    std::shared_ptr<const RunDelegate> runDelegate;
    // Embeddings and overrides around the stretch, outermost first.
    std::vector<WritingDirection> writingDirection;
  };

  struct ShapingRequest {
    // The whole text; every index refers to it.
    std::u16string_view text;
    // What to shape: one line without line or paragraph separators.
    TextRange range;
    // Cover range, in order.
    std::vector<Span> spans;
    // The paragraph's base direction.
    bool rightToLeft = false;
  };

  virtual ~TextEngine() = default;

  // The process-wide engine that fonts, measurement and layout use unless given another: a
  // PangoTextEngine until replaced. Any thread.
  static std::shared_ptr<TextEngine> shared();
  static void setShared(std::shared_ptr<TextEngine> engine);

  virtual FontMetrics metrics(const Font& font) = 0;
  // Shapes the range as a single line. The runs cover the range (in any order), each within
  // one span, and carry their bidirectional levels.
  virtual std::vector<ShapedRun> shape(const ShapingRequest& request) = 0;
  // Draws the glyphs of a run this engine shaped (their advances may have been changed by the
  // layout) with the left end of its baseline at origin, upright in the context's user space
  // (y pointing down), through the context's alpha, blend mode, shadow and clip.
  virtual void draw(GraphicsContext& context, const ShapedRun& run, Point origin,
                    const GlyphPaint& paint) = 0;
};

// Installs an engine as the shared one for the lifetime of the guard and restores the previous
// one (tests install a FakeTextEngine this way).
class ScopedTextEngine {
 public:
  explicit ScopedTextEngine(std::shared_ptr<TextEngine> engine);
  ~ScopedTextEngine();
  ScopedTextEngine(const ScopedTextEngine&) = delete;
  ScopedTextEngine& operator=(const ScopedTextEngine&) = delete;

 private:
  std::shared_ptr<TextEngine> previous_;
};

}  // namespace platform
