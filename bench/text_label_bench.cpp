// A typical two-line cell label (light 16 pt in 280 points, cut to two lines) measured and laid
// out through the text module with the Pango engine, and, as the peer, the same with Pango
// directly (one layout wrapped at the width, its extents).
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cfloat>

#include "platform/text/Framesetter.h"
#include "platform/text/PangoTextEngine.h"
#include "platform/text/StringDrawing.h"

namespace {

using namespace platform;

constexpr float kWidth = 280;
constexpr float kSize = 16;
constexpr const char* kLabel =
    "Living Room \xE2\x80\x94 streaming from the Kestrelbox to the television over the home Wi-Fi";

Font labelFont() {
  return *Font::withName("HelveticaNeue-Light", kSize);
}

void BM_TextBoundingRect(benchmark::State& state) {
  TextEngine::setShared(PangoTextEngine::create());
  const TextAttributes attributes{{std::string(kFontAttributeName), labelFont()}};
  for (auto _ : state) {
    benchmark::DoNotOptimize(boundingRectWithSize(
        kLabel, {kWidth, FLT_MAX}, StringDrawingOptions::UsesLineFragmentOrigin, attributes));
  }
}
BENCHMARK(BM_TextBoundingRect);

// What the attributed label does to measure for two lines: a frame, then the size of the
// characters of its first two lines.
void BM_TextFramesetterTwoLines(benchmark::State& state) {
  TextEngine::setShared(PangoTextEngine::create());
  const AttributedString text(std::string_view(kLabel),
                              TextAttributes{{std::string(kFontAttributeName), labelFont()}});
  for (auto _ : state) {
    const Framesetter framesetter(text);
    const Frame frame = framesetter.createFrame({}, {0, 0, kWidth, FLT_MAX});
    const TextRange range{0, frame.lines().at(1).stringRange().max()};
    benchmark::DoNotOptimize(framesetter.suggestFrameSize(range, {kWidth, FLT_MAX}));
  }
}
BENCHMARK(BM_TextFramesetterTwoLines);

void BM_PlainPangoLayout(benchmark::State& state) {
  PangoFontMap* fontMap = pango_cairo_font_map_new();
  PangoContext* context = pango_font_map_create_context(fontMap);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(context, options);
  pango_context_set_round_glyph_positions(context, FALSE);
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, "Lato");
  pango_font_description_set_weight(description, PANGO_WEIGHT_LIGHT);
  pango_font_description_set_absolute_size(description, kSize * PANGO_SCALE);
  for (auto _ : state) {
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, description);
    pango_layout_set_width(layout, static_cast<int>(kWidth * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    pango_layout_set_text(layout, kLabel, -1);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    benchmark::DoNotOptimize(logical);
    g_object_unref(layout);
  }
  pango_font_description_free(description);
  cairo_font_options_destroy(options);
  g_object_unref(context);
  g_object_unref(fontMap);
}
BENCHMARK(BM_PlainPangoLayout);

}  // namespace

BENCHMARK_MAIN();
