// Writes what an X window shows as a PNG, for tests that look at a program's pixels from
// outside (test code, not a product).
//
//   window_capture <window id> <PNG path>

#include <X11/Xlib.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <window id> <PNG path>\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return 1;
  cairo_surface_t* shown = cairo_xlib_surface_create(display, window, attributes.visual,
                                                     attributes.width, attributes.height);
  cairo_surface_t* image =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, attributes.width, attributes.height);
  cairo_t* cr = cairo_create(image);
  cairo_set_source_surface(cr, shown, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  const bool written = cairo_surface_write_to_png(image, argv[2]) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(image);
  cairo_surface_destroy(shown);
  XCloseDisplay(display);
  return written ? 0 : 1;
}
