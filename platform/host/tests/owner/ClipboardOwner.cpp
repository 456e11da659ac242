// Holds an X display's clipboard as a program the tests do not control would: it offers the text
// in one form only, answers a request for any other form with nothing, and may answer a request
// for its text only when told (a program that is busy). It says on standard output "owner ready"
// once it holds the clipboard and "request NAME" for each request; when held, each request for
// the text waits for a line on standard input. Test code, not a product.
//
//   clipboard_owner [--held] <type> <text>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// A line on standard input; false at its end.
bool awaitLine() {
  char byte = 0;
  while (read(STDIN_FILENO, &byte, 1) == 1) {
    if (byte == '\n') return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const bool held = argc > 1 && std::strcmp(argv[1], "--held") == 0;
  const int at = held ? 2 : 1;
  if (argc - at != 2) {
    std::fprintf(stderr, "usage: %s [--held] <type> <text>\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  const Atom type = XInternAtom(display, argv[at], False);
  const std::string text = argv[at + 1];
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  const Atom targets = XInternAtom(display, "TARGETS", False);
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display, clipboard, window, CurrentTime);
  if (XGetSelectionOwner(display, clipboard) != window) return 1;
  say("owner ready");
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == SelectionClear) break;
    if (event.type != SelectionRequest) continue;
    const XSelectionRequestEvent& request = event.xselectionrequest;
    char* name = XGetAtomName(display, request.target);
    say(std::string("request ") + name);
    XFree(name);
    // What it offers it tells at once (the toolkit asks as soon as the clipboard changes hands).
    if (held && request.target != targets && !awaitLine()) break;
    XSelectionEvent answer{};
    answer.type = SelectionNotify;
    answer.requestor = request.requestor;
    answer.selection = request.selection;
    answer.target = request.target;
    answer.time = request.time;
    answer.property = request.property;
    if (request.target == targets) {
      const Atom offered[] = {targets, type};
      XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offered), 2);
    } else if (request.target == type) {
      XChangeProperty(display, request.requestor, request.property, type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
    } else {
      answer.property = None;
    }
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&answer));
    XFlush(display);
  }
  XCloseDisplay(display);
  return 0;
}
