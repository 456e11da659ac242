/*
 * Gathers what the status bar shows into a value that can be compared, and paints that value with
 * cairo and Pango. The time is passed in as ready text, so two looks within the same minute can
 * compare equal.
 */
#include "internal/StatusBarLook.h"

#include <pango/pangocairo.h>

#include <utility>

namespace platform {

std::string StatusBarLook::timeOfDay(GTimeZone* zone, double seconds) {
  // The cast drops the fraction of a second. GLib returns null for a moment outside its date
  // range, which gives an empty text.
  GDateTime* utc = g_date_time_new_from_unix_utc(static_cast<gint64>(seconds));
  if (!utc) return {};
  GDateTime* local = g_date_time_to_timezone(utc, zone);
  g_date_time_unref(utc);
  if (!local) return {};
  char* text = g_date_time_format(local, "%H:%M");
  std::string time = text ? text : "";
  g_free(text);
  g_date_time_unref(local);
  return time;
}

StatusBarLook StatusBarLook::current(const Application& application, const Screen& screen,
                                     const DisplayTransform& display, std::string time) {
  const Rect frame = application.statusBarFrame();
  return {frame.isEmpty() ? Rect::zero() : display.toDisplay(frame), application.statusBarStyle(),
          !screen.profile().features.controllerBasedStatusBar, std::move(time)};
}

void StatusBarLook::paint(cairo_t* cr) const {
  if (frame.isEmpty()) return;
  const bool light = style == StatusBarStyle::LightContent;
  cairo_save(cr);
  cairo_rectangle(cr, frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
  cairo_clip(cr);
  if (opaque) {
    // Light content is white text on black; otherwise black text on near white.
    const double shade = light ? 0 : 0.94;
    cairo_set_source_rgb(cr, shade, shade, shade);
    cairo_paint(cr);
  }
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("Sans Bold 9");
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, time.c_str(), -1);
  int width = 0;
  int height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  const double shade = light ? 1 : 0;
  cairo_set_source_rgb(cr, shade, shade, shade);
  // Centres the text by its measured size: 40 wide in a frame of 320 starts 140 from the left
  // edge.
  cairo_move_to(cr, frame.origin.x + (frame.size.width - width) / 2,
                frame.origin.y + (frame.size.height - height) / 2);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  cairo_restore(cr);
}

}  // namespace platform
