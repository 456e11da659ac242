// Scrolling a table of rows (two labels and an image per cell) by one screen per step in a phone
// window (320 × 568 @2x): each step is the table's layout plus one composited frame. The
// "cells" counter is how many cells the table made: it stays at a screenful however many rows
// the table has.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/gfx/GraphicsContext.h"
#include "platform/text/PangoTextEngine.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace {

using namespace platform;

std::shared_ptr<const Image> icon() {
  const auto context = GraphicsContext::createBitmap({28, 28}, false, 2);
  context->setFillColor(Color::rgba(0.2f, 0.5f, 0.9f));
  context->fillEllipseInRect({0, 0, 28, 28});
  return context->makeImage();
}

class Rows : public TableViewDataSource {
 public:
  explicit Rows(std::int32_t count) : count_(count) {}

  std::int32_t numberOfRowsInSection(TableView& /*table*/, std::int32_t /*section*/) override {
    return count_;
  }

  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table,
                                                       IndexPath indexPath) override {
    auto cell = table.dequeueReusableCellWithIdentifier("row");
    if (!cell) {
      cell = View::make<TableViewCell>({0, 0, 320, 44}, TableViewCellStyle::Subtitle, "row");
      ++made;
    }
    cell->textLabel()->setText("Living Room " + std::to_string(indexPath.row));
    cell->detailTextLabel()->setText("Speaker group, " + std::to_string(indexPath.row % 7) +
                                     " devices");
    cell->imageView()->setImage(image_);
    return cell;
  }

  int made = 0;

 private:
  std::int32_t count_;
  std::shared_ptr<const Image> image_ = icon();
};

void BM_TableScrollOneScreenPerStep(benchmark::State& state) {
  ScopedTextEngine engine(PangoTextEngine::create());
  const auto screen = std::make_shared<Screen>(PlatformProfile::phone());
  const auto window = Window::make(screen);
  const auto rows = std::make_shared<Rows>(static_cast<std::int32_t>(state.range(0)));
  const auto table = View::make<TableView>(screen->bounds());
  table->setDataSource(rows);
  window->addSubview(table);
  window->makeKeyAndVisible();
  Compositor compositor(screen);
  compositor.renderFrame();

  const float screenHeight = table->bounds().height();
  float y = 0;
  for (auto _ : state) {
    y += screenHeight;
    if (y > table->maximumContentOffset().y) y = 0;
    table->setContentOffset({0, y});
    benchmark::DoNotOptimize(compositor.renderFrame());
  }
  state.counters["cells"] = rows->made;
}
BENCHMARK(BM_TableScrollOneScreenPerStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
