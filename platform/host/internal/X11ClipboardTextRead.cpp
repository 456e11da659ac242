#include "internal/X11ClipboardTextRead.h"

#ifdef GDK_WINDOWING_X11
#include <X11/Xatom.h>
#include <gdk/x11/gdkx.h>
#endif

#include <array>
#include <climits>
#include <string>
#include <utility>

#include "internal/SelectionText.h"

namespace platform {

#ifdef GDK_WINDOWING_X11
namespace {

// More than any text worth pasting: a clipboard that sends more is given up.
constexpr std::size_t kMaxTextBytes = 16 * 1024 * 1024;

// The forms of text asked for, the next where the owner refuses one: UTF-8, then Latin-1 (older
// programs' form), then those left to the owner's choice or in compound text.
constexpr std::array<const char*, 4> kTextTargets = {"UTF8_STRING", "STRING", "TEXT",
                                                     "COMPOUND_TEXT"};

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
    ask();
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

  void ask() {
    target_ = XInternAtom(xDisplay_, kTextTargets[asked_++], False);
    XConvertSelection(xDisplay_, XInternAtom(xDisplay_, "CLIPBOARD", False), target_, property_,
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
    if (property == None) {
      if (asked_ < kTextTargets.size()) return ask();
      return finish(std::nullopt);
    }
    const auto text = takeProperty(type_);
    if (type_ == XInternAtom(xDisplay_, "INCR", False)) {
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
    // An empty piece ends the text; the pieces' type is the text's.
    if (piece->empty()) return finish(std::move(received_));
    type_ = type;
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

  // Read as the answer's type says, whatever was asked: an owner may answer a request for UTF-8
  // with the Latin-1 text it holds.
  std::string utf8(const std::string& bytes) const {
    if (type_ == XA_STRING) return utf8FromSelection(SelectionEncoding::Latin1, bytes);
    if (type_ == XInternAtom(xDisplay_, "COMPOUND_TEXT", False))
      return utf8FromSelection(SelectionEncoding::CompoundText, bytes);
    return utf8FromSelection(SelectionEncoding::Utf8, bytes);
  }

  GdkDisplay* display_;  // a reference of ours
  Display* xDisplay_;
  Done done_;
  ::Window window_ = None;
  Atom property_ = None;
  Atom target_ = None;
  // How many of the text's forms have been asked for.
  std::size_t asked_ = 0;
  // The answer's type.
  Atom type_ = None;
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
