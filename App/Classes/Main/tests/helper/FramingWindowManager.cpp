// A window manager of the simplest kind, for the window tests: each window mapped is put in a
// frame of the manager's (a title strip above it), and the input focus is left to the pointer
// (PointerRoot): the keys go to the top-level window under the pointer, which is the frame. A
// program may still take the focus itself; the manager never gives it. It names itself to no
// one, as older managers do. Says "framing" once it manages the display, and runs until it is
// ended.

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <map>

namespace {

constexpr int kTitleHeight = 18;

bool refused = false;

int onError(Display*, XErrorEvent* error) {
  // Another manager holds the root; any other error concerns a window that went meanwhile.
  if (error->request_code == X_ChangeWindowAttributes && error->error_code == BadAccess)
    refused = true;
  return 0;
}

struct Manager {
  Display* display;
  Window root;
  // Client window to its frame.
  std::map<Window, Window> frames;

  void frame(Window client) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, client, &attributes) || attributes.override_redirect) return;
    const Window frame = XCreateSimpleWindow(
        display, root, attributes.x, attributes.y, static_cast<unsigned>(attributes.width),
        static_cast<unsigned>(attributes.height + kTitleHeight), 1, BlackPixel(display, 0),
        WhitePixel(display, 0));
    XSelectInput(display, frame, SubstructureRedirectMask | SubstructureNotifyMask);
    XAddToSaveSet(display, client);
    XReparentWindow(display, client, frame, 0, kTitleHeight);
    frames[client] = frame;
    XMapWindow(display, frame);
  }

  void handle(const XEvent& event) {
    switch (event.type) {
      case MapRequest: {
        const Window client = event.xmaprequest.window;
        if (!frames.contains(client)) frame(client);
        XMapWindow(display, client);
        if (frames.contains(client)) XMapWindow(display, frames[client]);
        break;
      }
      case ConfigureRequest: {
        const auto& request = event.xconfigurerequest;
        XWindowChanges changes{
            request.x,     request.y,     request.width, request.height, request.border_width,
            request.above, request.detail};
        const auto framed = frames.find(request.window);
        if (framed != frames.end()) {
          // The frame takes the place and the size; the client sits under the title strip.
          XWindowChanges outer = changes;
          outer.height = request.height + kTitleHeight;
          XConfigureWindow(display, framed->second,
                           request.value_mask & (CWX | CWY | CWWidth | CWHeight), &outer);
          changes.x = 0;
          changes.y = kTitleHeight;
        }
        XConfigureWindow(display, request.window, static_cast<unsigned>(request.value_mask),
                         &changes);
        break;
      }
      case UnmapNotify: {
        const auto framed = frames.find(event.xunmap.window);
        if (framed != frames.end() && event.xunmap.event == framed->second)
          XUnmapWindow(display, framed->second);
        break;
      }
      case DestroyNotify: {
        const auto framed = frames.find(event.xdestroywindow.window);
        if (framed != frames.end()) {
          XDestroyWindow(display, framed->second);
          frames.erase(framed);
        }
        break;
      }
      default:
        break;
    }
  }
};

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fputs("no display\n", stderr);
    return 1;
  }
  XSetErrorHandler(onError);
  Manager manager{display, DefaultRootWindow(display), {}};
  XSelectInput(display, manager.root, SubstructureRedirectMask | SubstructureNotifyMask);
  XSync(display, False);
  if (refused) {
    std::fputs("another window manager runs\n", stderr);
    return 1;
  }
  XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
  XSync(display, False);
  std::puts("framing");
  std::fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    manager.handle(event);
  }
}
