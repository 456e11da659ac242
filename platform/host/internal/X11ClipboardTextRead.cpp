#include "internal/X11ClipboardTextRead.h"

#ifdef GDK_WINDOWING_X11
#include <X11/Xatom.h>
#include <gdk/x11/gdkx.h>
#endif

#include <climits>
#include <string>
#include <utility>

namespace platform {

#ifdef GDK_WINDOWING_X11
namespace {

// More than any text worth pasting: a clipboard that sends more is given up.
constexpr std::size_t kMaxTextBytes = 16 * 1024 * 1024;

// One conversion of the clipboard to text, asked and answered on a window made for it alone, so
// that no other read's answer can reach it and a late answer finds no window once it is dropped.
class SelectionTransfer final : public ClipboardTextRead {
 public:
  SelectionTransfer(GdkDisplay* display, Done done)
      : display_(GDK_DISPLAY(g_object_ref(display))),
        xDisplay_(gdk_x11_display_get_xdisplay(display)),
        done_(std::move(done)) {
    window_ = XCreateSimpleWindow(xDisplay_, DefaultRootWindow(xDisplay_), 0, 0, 1, 1, 0, 0, 0);
    // The pieces of a large text come as changes of the property.
    XSelectInput(xDisplay_, window_, PropertyChangeMask);
    property_ = XInternAtom(xDisplay_, "KESTRELBOX_PASTE", False);
    handler_ = g_signal_connect(display_, "xevent", G_CALLBACK(onEvent), this);
    ask(XInternAtom(xDisplay_, "UTF8_STRING", False));
  }

  ~SelectionTransfer() override {
    g_signal_handler_disconnect(display_, handler_);
    XDestroyWindow(xDisplay_, window_);
    XFlush(xDisplay_);
    g_object_unref(display_);
  }

  SelectionTransfer(const SelectionTransfer&) = delete;
  SelectionTransfer& operator=(const SelectionTransfer&) = delete;

 private:
  static gboolean onEvent(GdkDisplay*, const XEvent* event, gpointer data) {
    auto& self = *static_cast<SelectionTransfer*>(data);
    if (event->xany.window != self.window_) return FALSE;
    // The last thing done: the answer may drop this read.
    self.handle(*event);
    return TRUE;
  }

  void ask(Atom target) {
    target_ = target;
    XConvertSelection(xDisplay_, XInternAtom(xDisplay_, "CLIPBOARD", False), target, property_,
                      window_, CurrentTime);
    XFlush(xDisplay_);
  }

  void handle(const XEvent& event) {
    if (event.type == SelectionNotify && event.xselection.target == target_) {
      answered(event.xselection.property);
    } else if (event.type == PropertyNotify && incremental_ && event.xproperty.atom == property_ &&
               event.xproperty.state == PropertyNewValue) {
      nextPiece();
    }
  }

  void answered(Atom property) {
    const Atom utf8 = XInternAtom(xDisplay_, "UTF8_STRING", False);
    if (property == None) {
      // Refused: plain Latin-1 text is the older programs' form.
      if (target_ == utf8) return ask(XA_STRING);
      return finish(std::nullopt);
    }
    Atom type = None;
    const auto text = takeProperty(type);
    if (type == XInternAtom(xDisplay_, "INCR", False)) {
      // A large text comes in pieces; taking the property asked for the first.
      incremental_ = true;
      return;
    }
    finish(text);
  }

  void nextPiece() {
    Atom type = None;
    const auto piece = takeProperty(type);
    if (!piece || received_.size() + piece->size() > kMaxTextBytes) return finish(std::nullopt);
    // An empty piece ends the text.
    if (piece->empty()) return finish(std::move(received_));
    received_ += *piece;
  }

  // The property's bytes and type, deleted as they are read (which tells the owner to go on).
  std::optional<std::string> takeProperty(Atom& type) const {
    int format = 0;
    unsigned long items = 0;
    unsigned long bytesAfter = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(xDisplay_, window_, property_, 0, LONG_MAX / 4, True, AnyPropertyType,
                           &type, &format, &items, &bytesAfter, &data) != Success)
      return std::nullopt;
    std::optional<std::string> bytes;
    // Text comes in bytes; anything else (or more than was asked for) is no text.
    if ((format == 8 || items == 0) && bytesAfter == 0 && items <= kMaxTextBytes)
      bytes.emplace(reinterpret_cast<const char*>(data), items);
    if (data) XFree(data);
    return bytes;
  }

  void finish(std::optional<std::string> bytes) {
    std::optional<std::string> text;
    if (bytes) text = utf8(*bytes);
    const Done done = std::move(done_);
    done(std::move(text));
  }

  std::string utf8(const std::string& bytes) const {
    gchar* converted = target_ == XA_STRING
                           ? g_convert(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8",
                                       "ISO-8859-1", nullptr, nullptr, nullptr)
                           : g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
    std::string text = converted ? converted : "";
    g_free(converted);
    return text;
  }

  GdkDisplay* display_;  // a reference of ours
  Display* xDisplay_;
  Done done_;
  ::Window window_ = None;
  Atom property_ = None;
  Atom target_ = None;
  gulong handler_ = 0;
  bool incremental_ = false;
  std::string received_;
};

}  // namespace
#endif

std::unique_ptr<ClipboardTextRead> X11ClipboardTextRead::start(
    [[maybe_unused]] GdkClipboard* clipboard, [[maybe_unused]] ClipboardTextRead::Done done) {
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = gdk_clipboard_get_display(clipboard);
  if (GDK_IS_X11_DISPLAY(display))
    return std::make_unique<SelectionTransfer>(display, std::move(done));
#endif
  return nullptr;
}

}  // namespace platform
