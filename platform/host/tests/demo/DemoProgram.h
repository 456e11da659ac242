#pragma once

// What the window tests' demo programs share: lines on standard output, and the run of the
// window until "quit" arrives on standard input.

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/host/HostWindow.h"

namespace demo {

inline void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Runs the window until it closes. Once it has been drawn, says readyLine(); "quit" on standard
// input calls quit, another line goes to command (within the input's callback), and the end of
// the input closes the window.
inline void runUntilQuit(platform::HostWindow& host, const std::function<std::string()>& readyLine,
                         const std::function<void()>& quit,
                         const std::function<void(const std::string&)>& command = {}) {
  using platform::RunLoop;
  std::string pending;
  auto input = RunLoop::main().watchFd(STDIN_FILENO, platform::kFdRead, [&](unsigned) {
    char buffer[256];
    const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
    if (count <= 0) return host.close();
    pending.append(buffer, static_cast<std::size_t>(count));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (line == "quit") {
        quit();
      } else if (command) {
        command(line);
      }
    }
  });
  // Real time on purpose: the window is laid out when the display says so.
  std::function<void()> poll;
  platform::TaskHandle next;
  poll = [&] {
    if (!host.snapshot()) {
      next = RunLoop::main().postAfter(0.1, poll);
      return;
    }
    say(readyLine());
  };
  next = RunLoop::main().postAfter(0.1, poll);
  host.runUntilClosed();
}

}  // namespace demo
