// Scrolling a list of rows (two labels and an image per row) by one screen per step in a phone
// window (320 × 568 @2x): each step is the list's layout plus one composited frame. The
// "cells" counter is how many cells the table made: it stays at a screenful however many rows
// the table has.
//
// The peer is GTK 4's own list view with the same rows (GtkListView over a string list,
// GSK_RENDERER=cairo, GDK_SCALE=2) in a window on a private Xvfb, stepped by its frame clock.
// Compare the CPU column: GTK's wall time is the pace of its frame clock. Without Xvfb the peer
// is skipped.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/GraphicsContext.h"
#include "platform/text/PangoTextEngine.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/fixtures/ChildProcess.h"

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

// The peer.

// The display number Xvfb printed, on a line of its own among its messages.
std::optional<std::string> displayNumber(const std::string& output) {
  std::size_t start = 0;
  for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = output.substr(start, end - start);
    if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) return line;
  }
  return std::nullopt;
}

// A display of our own for the peer: Xvfb picks a free number. Once per run.
bool gtkReady() {
  static std::unique_ptr<kbtest::ChildProcess> server;
  static const bool ready = [] {
    server = std::make_unique<kbtest::ChildProcess>(std::vector<std::string>{
        "Xvfb", "-displayfd", "1", "-screen", "0", "1024x1280x24", "-nolisten", "tcp"});
    std::optional<std::string> number;
    for (int tries = 0; tries < 100 && !(number = displayNumber(server->output())); ++tries) {
      server->waitForOutput("\n\n", 0.1);  // reads whatever comes
    }
    if (!number) return false;
    std::string display(1, ':');
    display += *number;
    setenv("DISPLAY", display.c_str(), 1);
    setenv("GDK_SCALE", "2", 1);
    setenv("GSK_RENDERER", "cairo", 1);
    setenv("GTK_A11Y", "none", 1);  // no session bus here
    return static_cast<bool>(gtk_init_check());
  }();
  return ready;
}

GdkTexture* gtkIcon() {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 56, 56);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0.2, 0.5, 0.9);
  cairo_arc(cr, 28, 28, 28, 0, 2 * G_PI);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  // Cairo's ARGB32 is GDK's default memory format.
  GBytes* bytes = g_bytes_new(cairo_image_surface_get_data(surface),
                              static_cast<gsize>(cairo_image_surface_get_stride(surface)) * 56);
  GdkTexture* texture =
      gdk_memory_texture_new(56, 56, GDK_MEMORY_DEFAULT, bytes,
                             static_cast<gsize>(cairo_image_surface_get_stride(surface)));
  g_bytes_unref(bytes);
  cairo_surface_destroy(surface);
  return texture;
}

void setUpRow(GtkSignalListItemFactory*, GtkListItem* item, gpointer icon) {
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  GtkWidget* image = gtk_image_new_from_paintable(GDK_PAINTABLE(icon));
  gtk_image_set_pixel_size(GTK_IMAGE(image), 28);
  GtkWidget* labels = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_append(GTK_BOX(labels), gtk_label_new(""));
  gtk_box_append(GTK_BOX(labels), gtk_label_new(""));
  gtk_box_append(GTK_BOX(row), image);
  gtk_box_append(GTK_BOX(row), labels);
  gtk_list_item_set_child(item, row);
}

void bindRow(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
  GtkWidget* labels = gtk_widget_get_last_child(gtk_list_item_get_child(item));
  const guint row = gtk_list_item_get_position(item);
  const std::string title = "Living Room " + std::to_string(row);
  const std::string detail = "Speaker group, " + std::to_string(row % 7) + " devices";
  gtk_label_set_text(GTK_LABEL(gtk_widget_get_first_child(labels)), title.c_str());
  gtk_label_set_text(GTK_LABEL(gtk_widget_get_last_child(labels)), detail.c_str());
}

void BM_GtkListViewOneScreenPerStep(benchmark::State& state) {
  if (!gtkReady()) {
    state.SkipWithError("no Xvfb display for the GTK peer");
    return;
  }
  GdkTexture* icon = gtkIcon();
  GtkStringList* strings = gtk_string_list_new(nullptr);
  for (std::int64_t i = 0; i < state.range(0); ++i) gtk_string_list_append(strings, "");
  GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
  g_signal_connect(factory, "setup", G_CALLBACK(setUpRow), icon);
  g_signal_connect(factory, "bind", G_CALLBACK(bindRow), nullptr);
  GtkWidget* list =
      gtk_list_view_new(GTK_SELECTION_MODEL(gtk_no_selection_new(G_LIST_MODEL(strings))), factory);
  GtkWidget* scrolled = gtk_scrolled_window_new();
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), list);
  GtkWidget* window = gtk_window_new();
  gtk_window_set_default_size(GTK_WINDOW(window), 320, 568);
  gtk_window_set_child(GTK_WINDOW(window), scrolled);
  gtk_window_present(GTK_WINDOW(window));
  while (gtk_widget_get_height(scrolled) == 0) g_main_context_iteration(nullptr, TRUE);

  GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
  GtkAdjustment* adjustment = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled));
  const double screenHeight = gtk_adjustment_get_page_size(adjustment);
  double y = 0;
  for (auto _ : state) {
    y += screenHeight;
    if (y > gtk_adjustment_get_upper(adjustment) - screenHeight) y = 0;
    const gint64 frame = gdk_frame_clock_get_frame_counter(clock);
    gtk_adjustment_set_value(adjustment, y);
    while (gdk_frame_clock_get_frame_counter(clock) == frame)
      g_main_context_iteration(nullptr, TRUE);
  }
  gtk_window_destroy(GTK_WINDOW(window));
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  g_object_unref(icon);
}
BENCHMARK(BM_GtkListViewOneScreenPerStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
