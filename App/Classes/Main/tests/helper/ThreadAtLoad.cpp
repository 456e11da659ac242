// A library that starts a thread while it loads, before the program's main, as the web engine's
// libraries do. Preloaded into the program, it shows whether such a thread leaves the stop
// signals to the app.

#include <unistd.h>

#include <thread>

namespace {

[[gnu::constructor]] void startThreadAtLoad() {
  std::thread([] {
    for (;;) ::pause();
  }).detach();
}

}  // namespace
