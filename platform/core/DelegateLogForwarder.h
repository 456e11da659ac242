#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Format.h"

namespace platform {

// A log front end that formats nothing itself unless someone listens: each line goes to a
// weakly held delegate with a logFromFunction(const char*, const std::string&) operation.
// Without a live delegate a call returns before its arguments are even captured. Callable
// from any thread; the delegate is called on the caller's thread.
template <class Delegate>
class DelegateLogForwarder {
 public:
  std::shared_ptr<Delegate> delegate() const { return delegate_.load().lock(); }
  void setDelegate(const std::shared_ptr<Delegate>& delegate) { delegate_.store(delegate); }

  template <class... Args>
  void logFromFunction(const char* function, std::string_view format, const Args&... args) {
    if (const auto delegate = this->delegate())
      delegate->logFromFunction(function, platform::format(format, args...));
  }

 private:
  std::atomic<std::weak_ptr<Delegate>> delegate_;
};

}  // namespace platform
