#include "internal/X11ClipboardOwner.h"

#ifdef GDK_WINDOWING_X11
#include <X11/Xatom.h>
#include <gdk/x11/gdkx.h>
#endif

#include <algorithm>
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include "internal/SelectionText.h"
#include "platform/core/RunLoop.h"

namespace platform {

#ifdef GDK_WINDOWING_X11
namespace {

// A text larger than this goes in pieces of this size, each taken before the next is given.
constexpr std::size_t kPieceBytes = 64 * 1024;
// A reader that takes no piece for this long has gone or hangs: its transfer is given up.
constexpr double kPieceTimeoutSeconds = 10;

class SelectionOwner final : public X11ClipboardOwner {
 public:
  explicit SelectionOwner(GdkDisplay* display)
      : display_(GDK_DISPLAY(g_object_ref(display))),
        xDisplay_(gdk_x11_display_get_xdisplay(display)),
        window_(XCreateSimpleWindow(xDisplay_, DefaultRootWindow(xDisplay_), 0, 0, 1, 1, 0, 0, 0)),
        clipboard_(atom("CLIPBOARD")),
        targets_(atom("TARGETS")),
        timestamp_(atom("TIMESTAMP")),
        utf8_(atom("UTF8_STRING")),
        mimeUtf8_(atom("text/plain;charset=utf-8")),
        text_(atom("TEXT")),
        incr_(atom("INCR")),
        stamp_(atom("KESTRELBOX_TIMESTAMP")) {
    XSelectInput(xDisplay_, window_, PropertyChangeMask);
    handler_ = g_signal_connect(display_, "xevent", G_CALLBACK(onEvent), this);
  }

  ~SelectionOwner() override {
    g_signal_handler_disconnect(display_, handler_);
    while (!transfers_.empty()) end(transfers_.begin());
    // The clipboard goes with the window.
    XDestroyWindow(xDisplay_, window_);
    XFlush(xDisplay_);
    g_object_unref(display_);
  }

  SelectionOwner(const SelectionOwner&) = delete;
  SelectionOwner& operator=(const SelectionOwner&) = delete;

  bool take(const std::string& text) override {
    content_ = std::make_shared<const std::string>(text);
    since_ = serverTime();
    XSetSelectionOwner(xDisplay_, clipboard_, window_, since_);
    owned_ = XGetSelectionOwner(xDisplay_, clipboard_) == window_;
    return owned_;
  }

  bool owns() const override { return owned_; }

 private:
  // A large text on its way to a reader, piece by piece.
  struct Transfer {
    std::shared_ptr<const std::string> bytes;
    Atom type = None;
    std::size_t sent = 0;
    // The reader's window's events we had not asked for before, asked back once it is done.
    bool watchedBefore = false;
    TaskHandle deadline;
  };
  using Transfers = std::map<std::pair<::Window, Atom>, Transfer>;

  Atom atom(const char* name) const { return XInternAtom(xDisplay_, name, False); }

  // The display's time now, which readers compare with the time they ask for: the time of the
  // user's last input as the toolkit saw it may precede the clipboard's last owner's, which makes
  // the display ignore the claim. A change of a property of our window's tells it.
  Time serverTime() {
    XChangeProperty(xDisplay_, window_, stamp_, stamp_, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    XIfEvent(
        xDisplay_, &event,
        +[](Display*, XEvent* event, XPointer window) -> Bool {
          return event->type == PropertyNotify &&
                 event->xproperty.window == *reinterpret_cast<::Window*>(window);
        },
        reinterpret_cast<XPointer>(&window_));
    return event.xproperty.time;
  }

  static gboolean onEvent(GdkDisplay*, const XEvent* event, gpointer data) {
    auto& self = *static_cast<SelectionOwner*>(data);
    switch (event->type) {
      case SelectionRequest:
        if (event->xselectionrequest.owner != self.window_) return FALSE;
        self.serve(event->xselectionrequest);
        return TRUE;
      case SelectionClear:
        if (event->xselectionclear.window != self.window_) return FALSE;
        // Transfers under way finish with the text they started with.
        self.owned_ = false;
        return TRUE;
      case PropertyNotify:
        // The reader's window may be one of the toolkit's: its events stay the toolkit's too.
        if (event->xproperty.state == PropertyDelete) self.taken(event->xproperty);
        return FALSE;
      default:
        return FALSE;
    }
  }

  void serve(const XSelectionRequestEvent& request) {
    // Readers of the old protocol name no property: the target stands for it.
    const Atom property = request.property == None ? request.target : request.property;
    const bool served = owned_ && content_ && answer(request, property);
    XSelectionEvent notify{};
    notify.type = SelectionNotify;
    notify.display = xDisplay_;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = served ? property : None;
    notify.time = request.time;
    gdk_x11_display_error_trap_push(display_);
    XSendEvent(xDisplay_, request.requestor, False, NoEventMask,
               reinterpret_cast<XEvent*>(&notify));
    XFlush(xDisplay_);
    gdk_x11_display_error_trap_pop_ignored(display_);
  }

  // Puts the target's answer on the reader's property; false for a target not offered.
  bool answer(const XSelectionRequestEvent& request, Atom property) {
    const Atom target = request.target;
    if (target == targets_) {
      const std::vector<Atom> offered = {targets_, timestamp_, utf8_, mimeUtf8_, XA_STRING, text_};
      put(request.requestor, property, XA_ATOM, offered.data(), static_cast<int>(offered.size()));
      return true;
    }
    if (target == timestamp_) {
      const long time = static_cast<long>(since_);
      put(request.requestor, property, XA_INTEGER, &time, 1);
      return true;
    }
    Atom type = None;
    auto bytes = content_;
    if (target == utf8_ || target == mimeUtf8_) {
      type = target;
    } else if (target == XA_STRING || (target == text_ && fitsLatin1(*content_))) {
      // Text left to our choice goes in the older programs' form where it can.
      type = XA_STRING;
      bytes = std::make_shared<const std::string>(latin1FromUtf8(*content_));
    } else if (target == text_) {
      type = utf8_;
    } else {
      return false;
    }
    if (bytes->size() <= kPieceBytes) {
      gdk_x11_display_error_trap_push(display_);
      XChangeProperty(xDisplay_, request.requestor, property, type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(bytes->data()),
                      static_cast<int>(bytes->size()));
      gdk_x11_display_error_trap_pop_ignored(display_);
      return true;
    }
    startTransfer(request.requestor, property, type, std::move(bytes));
    return true;
  }

  void put(::Window requestor, Atom property, Atom type, const void* items, int count) {
    gdk_x11_display_error_trap_push(display_);
    XChangeProperty(xDisplay_, requestor, property, type, 32, PropModeReplace,
                    static_cast<const unsigned char*>(items), count);
    gdk_x11_display_error_trap_pop_ignored(display_);
  }

  // The reader deletes the property to ask for each piece: its deletions are watched, and the
  // property first says the text comes in pieces and how large it is.
  void startTransfer(::Window requestor, Atom property, Atom type,
                     std::shared_ptr<const std::string> bytes) {
    const auto key = std::make_pair(requestor, property);
    if (const auto running = transfers_.find(key); running != transfers_.end()) end(running);
    Transfer transfer;
    transfer.type = type;
    gdk_x11_display_error_trap_push(display_);
    const auto other =
        std::find_if(transfers_.begin(), transfers_.end(),
                     [requestor](const auto& t) { return t.first.first == requestor; });
    XWindowAttributes attributes{};
    if (other != transfers_.end()) {
      transfer.watchedBefore = other->second.watchedBefore;
    } else if (XGetWindowAttributes(xDisplay_, requestor, &attributes)) {
      transfer.watchedBefore = (attributes.your_event_mask & PropertyChangeMask) != 0;
      XSelectInput(xDisplay_, requestor, attributes.your_event_mask | PropertyChangeMask);
    }
    const long size = static_cast<long>(bytes->size());
    XChangeProperty(xDisplay_, requestor, property, incr_, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    gdk_x11_display_error_trap_pop_ignored(display_);
    transfer.bytes = std::move(bytes);
    const auto [at, added] = transfers_.insert_or_assign(key, std::move(transfer));
    waitForReader(at);
  }

  void waitForReader(Transfers::iterator transfer) {
    transfer->second.deadline =
        RunLoop::main().postAfter(kPieceTimeoutSeconds, [this, key = transfer->first] {
          if (const auto found = transfers_.find(key); found != transfers_.end()) end(found);
        });
  }

  // The reader took what the property held: the next piece, or the empty one that ends the text,
  // or, once that is taken, nothing more.
  void taken(const XPropertyEvent& event) {
    const auto found = transfers_.find({event.window, event.atom});
    if (found == transfers_.end()) return;
    Transfer& transfer = found->second;
    if (transfer.sent == transfer.bytes->size() + 1) return end(found);
    const std::size_t length = std::min(kPieceBytes, transfer.bytes->size() - transfer.sent);
    gdk_x11_display_error_trap_push(display_);
    XChangeProperty(xDisplay_, event.window, event.atom, transfer.type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(transfer.bytes->data() + transfer.sent),
                    static_cast<int>(length));
    XFlush(xDisplay_);
    gdk_x11_display_error_trap_pop_ignored(display_);
    // The empty piece counts one past the end.
    transfer.sent += length == 0 ? 1 : length;
    waitForReader(found);
  }

  void end(Transfers::iterator transfer) {
    const ::Window reader = transfer->first.first;
    const bool watchedBefore = transfer->second.watchedBefore;
    transfers_.erase(transfer);
    const bool othersToIt =
        std::any_of(transfers_.begin(), transfers_.end(),
                    [reader](const auto& t) { return t.first.first == reader; });
    if (!watchedBefore && !othersToIt) {
      gdk_x11_display_error_trap_push(display_);
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(xDisplay_, reader, &attributes))
        XSelectInput(xDisplay_, reader, attributes.your_event_mask & ~PropertyChangeMask);
      gdk_x11_display_error_trap_pop_ignored(display_);
    }
  }

  GdkDisplay* display_;  // a reference of ours
  Display* xDisplay_;
  ::Window window_;
  Atom clipboard_;
  Atom targets_;
  Atom timestamp_;
  Atom utf8_;
  Atom mimeUtf8_;
  Atom text_;
  Atom incr_;
  Atom stamp_;
  gulong handler_ = 0;
  std::shared_ptr<const std::string> content_;
  Time since_ = CurrentTime;
  bool owned_ = false;
  Transfers transfers_;
};

}  // namespace
#endif

std::unique_ptr<X11ClipboardOwner> X11ClipboardOwner::create(
    [[maybe_unused]] GdkClipboard* clipboard) {
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = gdk_clipboard_get_display(clipboard);
  if (GDK_IS_X11_DISPLAY(display)) return std::make_unique<SelectionOwner>(display);
#endif
  return nullptr;
}

}  // namespace platform
