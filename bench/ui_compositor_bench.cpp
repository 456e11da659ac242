// Frame time of the compositor for a phone window (320 × 568 @2x) holding a navigation bar, a
// 12-row list of cells with labels and images and a shadowed card: a full frame, and a frame
// where one label changed. The floor is Cairo drawing the same content directly.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <string>
#include <vector>

#include "platform/gfx/GraphicsContextStack.h"
#include "platform/text/PangoTextEngine.h"
#include "platform/text/StringDrawing.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Window.h"

namespace {

using namespace platform;

// Class metadata that Label returns from metadata(). It names the View class as its superclass and
// answers true to drawsContent(), as Label paints its text itself in drawRect().
class LabelClass final : public ViewClass {
 public:
  // The function-local static is built on the first call and lives until the program exits, so the
  // returned reference stays valid for every Label.
  static const LabelClass& shared() {
    static const LabelClass metadata;
    return metadata;
  }
  std::string_view name() const override { return "BenchLabel"; }
  const ViewClass* superclass() const override { return &ViewClass::shared(); }
  bool drawsContent() const override { return true; }
};

class Label : public View {
 public:
  const ViewClass& metadata() const override { return LabelClass::shared(); }
  // Marks the view for redrawing on every call, without comparing the old text with the new.
  // BM_CompositorOneLabelChanged relies on this to give each frame something to redraw.
  void setText(std::string text) {
    text_ = std::move(text);
    setNeedsDisplay();
  }
  // Ignores the rectangle it is given and draws the whole string at the view's origin. It
  // dereferences the current graphics context, so one must be on the stack when this runs.
  void drawRect(const Rect&) override {
    drawAtPoint(*GraphicsContextStack::currentContext(), text_, {0, 0}, Font::systemFont(16));
  }

 private:
  std::string text_;
};

std::shared_ptr<const Image> icon() {
  const auto context = GraphicsContext::createBitmap({28, 28}, false, 2);
  context->setFillColor(Color::rgba(0.2f, 0.5f, 0.9f));
  context->fillEllipseInRect({0, 0, 28, 28});
  return context->makeImage();
}

// Members are initialised in declaration order, and window is made from screen, so screen must
// stay first. The labels are kept so that a benchmark can change one row after the tree is built.
struct Scene {
  std::shared_ptr<Screen> screen = std::make_shared<Screen>(PlatformProfile::phone());
  std::shared_ptr<Window> window = Window::make(screen);
  std::vector<std::shared_ptr<Label>> labels;

  Scene() {
    window->setBackgroundColor(Color::white(1));
    auto bar = View::make({0, 0, 320, 64});
    bar->setBackgroundColor(Color::white(0.97f));
    auto title = View::make<Label>({120, 30, 100, 24});
    title->setText("Devices");
    bar->addSubview(title);
    window->addSubview(bar);
    const auto image = icon();
    for (int row = 0; row < 12; ++row) {
      // Rows start right under the 64-point bar: row 0 at y = 64, row 5 at 64 + 220 = 284. Row 11
      // spans 548 to 592, so its lower part falls outside the 568-point window.
      auto cell = View::make({0, 64 + 44.0f * row, 320, 44});
      cell->setBackgroundColor(Color::white(1));
      auto imageView = View::make({8, 8, 28, 28});
      // All twelve rows share the one image made before the loop.
      imageView->layer().setContents(image);
      cell->addSubview(imageView);
      auto label = View::make<Label>({44, 12, 260, 20});
      label->setText("Living Room " + std::to_string(row));
      cell->addSubview(label);
      labels.push_back(label);
      window->addSubview(cell);
    }
    // Added after the cells and spanning y = 400 to 540, so it overlaps rows 7 to 10. Row 5, whose
    // label changes in BM_CompositorOneLabelChanged, ends at 328 and stays clear of it.
    auto card = View::make({20, 400, 280, 140});
    card->setBackgroundColor(Color::white(1));
    card->layer().setCornerRadius(10);
    card->layer().setShadowOpacity(0.4f);
    card->layer().setShadowRadius(6);
    card->layer().setShadowOffset({0, 3});
    window->addSubview(card);
    window->makeKeyAndVisible();
  }
};

void BM_CompositorFullFrame(benchmark::State& state) {
  // Declared before the scene and compositor so that it is destroyed after them.
  ScopedTextEngine engine(PangoTextEngine::create());
  Scene scene;
  Compositor compositor(scene.screen);
  // Renders once before timing starts, so that the cost of the very first frame stays out of the
  // result.
  compositor.renderFrame();
  for (auto _ : state) {
    // Nothing in the scene changes between iterations, so this call is what makes each one a full
    // frame.
    compositor.invalidate();
    benchmark::DoNotOptimize(compositor.renderFrame());
  }
}
BENCHMARK(BM_CompositorFullFrame)->Unit(benchmark::kMillisecond);

void BM_CompositorOneLabelChanged(benchmark::State& state) {
  ScopedTextEngine engine(PangoTextEngine::create());
  Scene scene;
  Compositor compositor(scene.screen);
  compositor.renderFrame();
  int n = 0;
  for (auto _ : state) {
    // The increment comes before the remainder, so the digit runs 1, 2 … 9, 0, 1. The text
    // therefore differs from the previous frame's each time while keeping the same length.
    scene.labels[5]->setText("Kitchen " + std::to_string(++n % 10));
    benchmark::DoNotOptimize(compositor.renderFrame());
  }
}
BENCHMARK(BM_CompositorOneLabelChanged)->Unit(benchmark::kMillisecond);

// The floor: the same content drawn straight onto one Cairo surface (text through the same
// string drawing, images and shadow pre-made).
void BM_CairoDirectFullFrame(benchmark::State& state) {
  ScopedTextEngine engine(PangoTextEngine::create());
  const auto image = icon();
  for (auto _ : state) {
    // The surface is created inside the loop, so its allocation counts towards the measured time.
    const auto context = GraphicsContext::createBitmap({320, 568}, true, 2);
    context->setFillColor(Color::white(1));
    context->fillRect({0, 0, 320, 568});
    context->setFillColor(Color::white(0.97f));
    context->fillRect({0, 0, 320, 64});
    drawAtPoint(*context, "Devices", {120, 30}, Font::systemFont(16));
    for (int row = 0; row < 12; ++row) {
      // Repeats the cell layout of Scene in window coordinates: for row 0, y is 64, the image
      // lands at 72 and the text at 76. Change both places together.
      const float y = 64 + 44.0f * row;
      image->drawInRect(*context, {8, y + 8, 28, 28});
      drawAtPoint(*context, "Living Room " + std::to_string(row), {44, y + 12},
                  Font::systemFont(16));
    }
    context->saveGState();
    context->setShadow({0, 3}, 6, Color::black().withAlpha(0.4f));
    Path card;
    card.addRoundedRect({20, 400, 280, 140}, 10);
    context->setFillColor(Color::white(1));
    context->addPath(card);
    context->fillPath();
    context->restoreGState();
    benchmark::DoNotOptimize(context.get());
  }
}
BENCHMARK(BM_CairoDirectFullFrame)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
