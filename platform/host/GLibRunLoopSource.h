#pragma once

#include <functional>
#include <memory>

namespace platform {

class RunLoop;

// Drives a run loop from GLib's default main context: while it lives, the context wakes for the
// loop's descriptor and its next timer and runs what is ready, so one thread serves both loops.
// Main thread only; the loop outlives the source.
class GLibRunLoopSource {
 public:
  // afterWork, when given, is called each time the loop has run something (whatever ran may
  // have changed what is shown).
  explicit GLibRunLoopSource(RunLoop& loop, std::function<void()> afterWork = {});
  ~GLibRunLoopSource();
  GLibRunLoopSource(const GLibRunLoopSource&) = delete;
  GLibRunLoopSource& operator=(const GLibRunLoopSource&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
