/*
 * Ties Pango, GLib and cairo objects to std::unique_ptr, with deleters that call the matching
 * release function when a handle is destroyed or reset.
 */
#pragma once

// Owning handles of Pango and GLib objects, for the Pango engine.

#include <glib-object.h>
#include <pango/pango.h>

#include <memory>

namespace platform {

// The pointer's type picks the overload, so one deleter serves several handle types; unique_ptr
// never calls it for null.
struct PangoDestroy {
  void operator()(PangoFontDescription* description) const {
    pango_font_description_free(description);
  }
  void operator()(PangoAttrList* list) const { pango_attr_list_unref(list); }
  void operator()(PangoFontMetrics* metrics) const { pango_font_metrics_unref(metrics); }
  void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
};

// Drops one reference, so a handle must own one: take a reference before wrapping a borrowed
// pointer.
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;
using PangoFontDescriptionPtr = std::unique_ptr<PangoFontDescription, PangoDestroy>;
using PangoAttrListPtr = std::unique_ptr<PangoAttrList, PangoDestroy>;
using PangoFontMetricsPtr = std::unique_ptr<PangoFontMetrics, PangoDestroy>;
using CairoFontOptionsPtr = std::unique_ptr<cairo_font_options_t, PangoDestroy>;

}  // namespace platform
