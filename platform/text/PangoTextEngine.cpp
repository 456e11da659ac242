/*
 * Turns styled text into positioned glyph runs with Pango and paints them with Cairo. Shaping
 * builds a UTF-8 copy of the requested characters with directional controls added, lets a
 * PangoLayout split and shape it, then maps byte offsets back to UTF-16 indexes and drops the
 * controls' glyphs. A run keeps the font it was shaped with, and drawing needs that font to reach
 * Cairo's scaled font. One mutex in Impl guards the Pango objects and both caches: the public
 * calls take it, and Impl's helpers expect it to be held.
 */
#include "platform/text/PangoTextEngine.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>

#include <cmath>
#include <map>
#include <mutex>

#include "gfx/internal/GraphicsContextNative.h"
#include "internal/PangoPtr.h"
#include "internal/Utf8IndexMap.h"

namespace platform {
namespace {

// Pango counts lengths in 1/PANGO_SCALE of a unit, and PANGO_SCALE is 1024, so 1536 gives 1.5.
float points(int pangoUnits) {
  return static_cast<float>(pangoUnits) / PANGO_SCALE;
}

// Rounds to the nearest unit instead of cutting off, so a product just under a whole number does
// not lose a unit.
int pangoUnits(float points) {
  return static_cast<int>(std::lround(points * PANGO_SCALE));
}

// Pango reports descent as a positive distance, while FontMetrics wants the descender negative.
// Leading is what the line height has beyond ascent and descent: 12, 3 and a height of 16 give 1.
// It is held at 0 because the height can be smaller than their sum.
FontMetrics metricsOf(PangoFont* font) {
  const PangoFontMetricsPtr metrics(pango_font_get_metrics(font, nullptr));
  const float ascent = points(pango_font_metrics_get_ascent(metrics.get()));
  const float descent = points(pango_font_metrics_get_descent(metrics.get()));
  const float height = points(pango_font_metrics_get_height(metrics.get()));
  FontMetrics result;
  result.ascender = ascent;
  result.descender = -descent;
  result.leading = std::max(0.0f, height - ascent - descent);
  // Pango measures the underline's top upwards from the baseline.
  result.underlinePosition = -points(pango_font_metrics_get_underline_position(metrics.get()));
  result.underlineThickness = points(pango_font_metrics_get_underline_thickness(metrics.get()));
  return result;
}

// Bidirectional controls that open an embedding or override, and the one that closes it.
char16_t openingControl(WritingDirection direction) {
  switch (direction) {
    case WritingDirection::LeftToRightEmbedding:
      return u'\u202A';
    case WritingDirection::RightToLeftEmbedding:
      return u'\u202B';
    case WritingDirection::LeftToRightOverride:
      return u'\u202D';
    case WritingDirection::RightToLeftOverride:
      break;
  }
  return u'\u202E';
}
// Closes one embedding or override, so a span needs as many of these as it has opening controls.
constexpr char16_t kPopDirectionalFormatting = u'\u202C';

}  // namespace

struct PangoTextEngine::Impl {
  // A font Pango loaded, with its metrics. The engine keeps one per Pango font for its lifetime.
  class PangoEngineFont final : public EngineFont {
   public:
    explicit PangoEngineFont(PangoFont* font)
        : font_(PANGO_FONT(g_object_ref(font))), metrics_(metricsOf(font)) {}

    PangoFont* font() const { return font_.get(); }
    const FontMetrics& metrics() const { return metrics_; }

   private:
    // Holds its own reference, which also keeps the address used as the key in Impl::fonts from
    // being reused for another font.
    GObjectPtr<PangoFont> font_;
    FontMetrics metrics_;
  };

  // Not recursive: a public call that holds it must go through Impl's helpers, not through another
  // public call.
  std::mutex mutex;
  // Declared before context because the constructor creates the context from it.
  GObjectPtr<PangoFontMap> fontMap;
  GObjectPtr<PangoContext> context;
  std::map<PangoFont*, std::shared_ptr<const PangoEngineFont>> fonts;
  // Keyed by face and point size, so a repeated metrics query needs no font lookup in Pango.
  std::map<std::pair<FontFace, float>, FontMetrics> metrics;

  Impl()
      : fontMap(pango_cairo_font_map_new()), context(pango_font_map_create_context(fontMap.get())) {
    // Hinting and rounding would snap advances to whole units, and the widths of a text would then
    // no longer scale evenly with its font size.
    const CairoFontOptionsPtr options(cairo_font_options_create());
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context.get(), options.get());
    pango_context_set_round_glyph_positions(context.get(), FALSE);
  }

  static PangoFontDescriptionPtr description(const Font& font) {
    const InstalledFontFace face = installedFace(font.face());
    PangoFontDescriptionPtr description(pango_font_description_new());
    pango_font_description_set_family(description.get(), std::string(face.family).c_str());
    pango_font_description_set_weight(description.get(), static_cast<PangoWeight>(face.weight));
    pango_font_description_set_style(description.get(), PANGO_STYLE_NORMAL);
    pango_font_description_set_stretch(description.get(), PANGO_STRETCH_NORMAL);
    // An absolute size is not multiplied by the font map's resolution, so one point stays one
    // user-space unit: size 12 is passed as 12288.
    pango_font_description_set_absolute_size(description.get(),
                                             static_cast<double>(font.pointSize()) * PANGO_SCALE);
    return description;
  }

  // Finds or creates the one wrapper for a Pango font. The returned reference stays valid when
  // other fonts are added, since std::map does not move its entries.
  const std::shared_ptr<const PangoEngineFont>& engineFont(PangoFont* font) {
    auto& entry = fonts[font];
    if (!entry) entry = std::make_shared<const PangoEngineFont>(font);
    return entry;
  }

  // The font Pango picks for the face alone (no fallback for missing characters).
  const std::shared_ptr<const PangoEngineFont>& load(const Font& font) {
    // This reference ends with the call; the wrapper made by engineFont holds its own.
    const GObjectPtr<PangoFont> loaded(
        pango_font_map_load_font(fontMap.get(), context.get(), description(font).get()));
    return engineFont(loaded.get());
  }

  // Copies one Pango run into the engine's own form, so that nothing in the result points into the
  // layout, which shape frees when it returns.
  ShapedRun shapedRun(PangoLayoutRun* layoutRun, const Utf8IndexMap& map) {
    const PangoItem* item = layoutRun->item;
    const PangoGlyphString* glyphs = layoutRun->glyphs;
    ShapedRun run;
    // Item offsets are bytes of the UTF-8 copy. Both ends are mapped and subtracted because byte
    // lengths and UTF-16 lengths differ: "é" is two bytes but one code unit.
    run.range.location = map.utf16Index(item->offset);
    run.range.length = map.utf16Index(item->offset + item->length) - run.range.location;
    run.bidiLevel = item->analysis.level;
    if (item->analysis.font) {
      // The item's font may be a fallback instead of the one asked for, so metrics and size are
      // read from it and not from the request.
      const auto& font = engineFont(item->analysis.font);
      run.font = font;
      run.ascent = font->metrics().ascender;
      run.descent = -font->metrics().descender;
      run.leading = font->metrics().leading;
      run.underlinePosition = font->metrics().underlinePosition;
      run.underlineThickness = font->metrics().underlineThickness;
      const PangoFontDescriptionPtr description(
          pango_font_describe_with_absolute_size(item->analysis.font));
      run.pointSize = points(pango_font_description_get_size(description.get()));
    }
    run.glyphs.reserve(glyphs->num_glyphs);
    for (int i = 0; i < glyphs->num_glyphs; ++i) {
      // log_clusters counts bytes from the item's start: an item at byte 10 with cluster 3 means
      // byte 13 of the text.
      const std::size_t byte = item->offset + glyphs->log_clusters[i];
      // Controls added by shape are not part of the caller's text, so their glyphs and advances
      // must not reach the run.
      if (map.isInserted(byte)) continue;
      const PangoGlyphInfo& info = glyphs->glyphs[i];
      ShapedGlyph glyph;
      glyph.glyph = info.glyph;
      glyph.advance = points(info.geometry.width);
      glyph.xOffset = points(info.geometry.x_offset);
      glyph.yOffset = points(info.geometry.y_offset);
      glyph.cluster = map.utf16Index(byte);
      // Empty glyphs and Pango's placeholders for missing characters are not painted, but they
      // stay in the run because their advance still moves the pen.
      glyph.drawn = info.glyph != PANGO_GLYPH_EMPTY && (info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) == 0;
      run.glyphs.push_back(glyph);
    }
    return run;
  }
};

std::shared_ptr<PangoTextEngine> PangoTextEngine::create() {
  // std::make_shared calls the constructor from outside the class, so that constructor has to be
  // public.
  return std::make_shared<PangoTextEngine>(std::make_unique<Impl>());
}

PangoTextEngine::PangoTextEngine(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
PangoTextEngine::~PangoTextEngine() = default;

FontMetrics PangoTextEngine::metrics(const Font& font) {
  std::lock_guard lock(impl_->mutex);
  const auto key = std::make_pair(font.face(), font.pointSize());
  const auto it = impl_->metrics.find(key);
  if (it != impl_->metrics.end()) return it->second;
  const FontMetrics metrics = impl_->load(font)->metrics();
  impl_->metrics.emplace(key, metrics);
  return metrics;
}

// Gives an empty string when the font is not a fontconfig font or its pattern names no file. The
// pattern owns the file name, so the return copies it.
std::string PangoTextEngine::fontFile(const Font& font) {
  std::lock_guard lock(impl_->mutex);
  PangoFont* loaded = impl_->load(font)->font();
  if (!PANGO_IS_FC_FONT(loaded)) return {};
  FcChar8* file = nullptr;
  if (FcPatternGetString(pango_fc_font_get_pattern(PANGO_FC_FONT(loaded)), FC_FILE, 0, &file) !=
      FcResultMatch) {
    return {};
  }
  return reinterpret_cast<const char*>(file);
}

std::vector<ShapedRun> PangoTextEngine::shape(const ShapingRequest& request) {
  // Held for the whole call, since the base direction is set on the context that all calls share.
  std::lock_guard lock(impl_->mutex);
  Utf8IndexMap map(request.range.location);
  const PangoAttrListPtr attributes(pango_attr_list_new());
  for (const Span& span : request.spans) {
    std::u16string opening;
    for (WritingDirection direction : span.writingDirection) {
      opening.push_back(openingControl(direction));
    }
    map.appendInserted(opening);
    // Byte bounds are taken inside the controls, so the attributes cover only the span's own
    // characters. With one opening control (three bytes) before "abc", start is 3 and end is 6.
    const auto start = static_cast<guint>(map.utf8().size());
    map.appendUtf16(request.text, span.range.location, span.range.length);
    const auto end = static_cast<guint>(map.utf8().size());
    map.appendInserted(std::u16string(span.writingDirection.size(), kPopDirectionalFormatting));

    // The attribute copies the description, so the temporary may go at once; the list takes
    // ownership of each attribute inserted.
    PangoAttribute* font = pango_attr_font_desc_new(Impl::description(span.font).get());
    font->start_index = start;
    font->end_index = end;
    pango_attr_list_insert(attributes.get(), font);
    if (span.runDelegate) {
      const RunDelegate& box = *span.runDelegate;
      // Pango's y grows downwards from the baseline, so the top is minus the ascent: ascent 10 and
      // descent 2 give y -10240 and height 12288.
      const PangoRectangle rect{0, -pangoUnits(box.ascent()), pangoUnits(box.width()),
                                pangoUnits(box.ascent() + box.descent())};
      PangoAttribute* shape = pango_attr_shape_new(&rect, &rect);
      shape->start_index = start;
      shape->end_index = end;
      pango_attr_list_insert(attributes.get(), shape);
    }
  }

  pango_context_set_base_dir(impl_->context.get(),
                             request.rightToLeft ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
  const GObjectPtr<PangoLayout> layout(pango_layout_new(impl_->context.get()));
  // Otherwise Pango would take the direction from the text itself and override the requested one.
  pango_layout_set_auto_dir(layout.get(), FALSE);
  pango_layout_set_text(layout.get(), map.utf8().data(), static_cast<int>(map.utf8().size()));
  pango_layout_set_attributes(layout.get(), attributes.get());

  std::vector<ShapedRun> runs;
  // No width is set, so Pango wraps nothing, but separators in the text still start new layout
  // lines. The runs of all of them go into one list.
  for (GSList* line = pango_layout_get_lines_readonly(layout.get()); line; line = line->next) {
    for (GSList* run = static_cast<PangoLayoutLine*>(line->data)->runs; run; run = run->next) {
      ShapedRun shaped = impl_->shapedRun(static_cast<PangoLayoutRun*>(run->data), map);
      // A run whose two ends map to the same index covers none of the caller's characters.
      if (shaped.range.length > 0) runs.push_back(std::move(shaped));
    }
  }
  return runs;
}

void PangoTextEngine::draw(GraphicsContext& context, const ShapedRun& run, Point origin,
                           const GlyphPaint& paint) {
  // The cast gives null for a run without a font or with another engine's font, and nothing is
  // drawn then.
  const auto* font = dynamic_cast<const Impl::PangoEngineFont*>(run.font.get());
  const bool strokes = paint.stroke && paint.strokeWidth > 0;
  if (!font || (!paint.fill && !strokes)) return;

  std::vector<cairo_glyph_t> glyphs;
  glyphs.reserve(run.glyphs.size());
  double x = origin.x;
  for (const ShapedGlyph& glyph : run.glyphs) {
    if (glyph.drawn) {
      glyphs.push_back(
          {glyph.glyph, x + glyph.xOffset, static_cast<double>(origin.y) + glyph.yOffset});
    }
    // Moves the pen for undrawn glyphs too: from x 10, advances of 5 and 7 put the third glyph at
    // 22 even if the second is not drawn.
    x += glyph.advance;
  }
  if (glyphs.empty()) return;

  std::lock_guard lock(impl_->mutex);
  cairo_scaled_font_t* scaledFont =
      pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font->font()));
  if (!scaledFont) return;
  // Glyphs may reach beyond the font's ascent and descent (marks, swashes): a margin of the
  // font size keeps them inside the area the drawing declares.
  const float margin = run.pointSize + paint.strokeWidth;
  // The y axis points down here, so the top lies above the baseline by the ascent. With size 10,
  // stroke 1, ascent 9, descent 3 and width 50, the margin is 11 and the area 72 by 34.
  const Rect area{origin.x - margin, origin.y - run.ascent - margin, run.width() + 2 * margin,
                  run.ascent + run.descent + 2 * margin};
  GraphicsContext::Native& native = context.native();
  // The callback captures locals by reference, so it must not run after this function has
  // returned.
  native.render(
      {GraphicsContext::Native::Drawing::Coverage::Area, area, [&](cairo_t* cr, double alpha) {
         cairo_set_scaled_font(cr, scaledFont);
         const int count = static_cast<int>(glyphs.size());
         if (paint.fill) {
           native.setSource(cr, *paint.fill, alpha);
           cairo_show_glyphs(cr, glyphs.data(), count);
         }
         // Stroked after the fill so that the inner half of the outline lies on top of it.
         if (strokes) {
           // cairo_glyph_path adds to the current path, so anything left there would be stroked as
           // well.
           cairo_new_path(cr);
           cairo_glyph_path(cr, glyphs.data(), count);
           cairo_set_line_width(cr, paint.strokeWidth);
           native.setSource(cr, *paint.stroke, alpha);
           cairo_stroke(cr);
         }
       }});
}

}  // namespace platform
