#pragma once

#include <functional>

namespace platform {

// The program's own object behind the application: the application holds it and screens reach
// it through Application::shared()->delegate().
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;

  // The host is about to start the program anew (on another device or at another size), which
  // ends all it shows and does. A program in the middle of work that must not be cut short keeps
  // startAnew, calls it once that work has ended, and answers true (a later request replaces the
  // one kept); false lets the host start anew at once.
  virtual bool deferStartAnew(std::function<void()> /*startAnew*/) { return false; }
};

}  // namespace platform
