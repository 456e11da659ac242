/*
 * Starts threads that first name themselves, then keep an alternate signal stack installed while
 * the body runs. sigaltstack() acts on the calling thread, so the setup happens inside the new
 * thread and not in startThread()'s caller.
 */
#include "platform/core/ThreadStart.h"

#include <pthread.h>
#include <signal.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

namespace platform {
namespace {

constexpr std::size_t kAlternateStackBytes = 64 * 1024;

// The calling thread's alternate signal stack while the object lives.
class AlternateSignalStack {
 public:
  AlternateSignalStack() {
    stack_t current{};
    // When the query fails or a stack is already installed, memory_ stays null, which tells the
    // destructor to leave the thread's setting alone.
    if (::sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0) return;
    memory_ = std::make_unique_for_overwrite<char[]>(kAlternateStackBytes);
    stack_t stack{};
    stack.ss_sp = memory_.get();
    stack.ss_size = kAlternateStackBytes;
    if (::sigaltstack(&stack, nullptr) != 0) memory_.reset();
  }
  ~AlternateSignalStack() {
    if (!memory_) return;
    // The stack is switched off before memory_ is freed, or a later signal could run on released
    // memory.
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
  }
  AlternateSignalStack(const AlternateSignalStack&) = delete;
  AlternateSignalStack& operator=(const AlternateSignalStack&) = delete;

 private:
  std::unique_ptr<char[]> memory_;
};

}  // namespace

std::thread startThread(const char* name, std::function<void()> body) {
  return std::thread([name = std::string(name), body = std::move(body)] {
    ::pthread_setname_np(::pthread_self(), name.c_str());
    const AlternateSignalStack stack;
    body();
  });
}

}  // namespace platform
