// A program that starts crash capture into the directory it is given, then overflows the stack
// of one of the dispatch pool's threads.
#include <signal.h>
#include <unistd.h>

#include "platform/core/DispatchQueue.h"
#include "platform/system/CrashCapture.h"

namespace {

volatile bool keepDiving = true;

__attribute__((noinline)) int dive(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (!keepDiving) return frame[0];
  return dive(depth + 1) + frame[0];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || platform::CrashCapture::start(argv[1], {SIGSEGV})) return 2;
  platform::DispatchQueue::global()->async([] { dive(0); });
  for (;;) ::pause();
}
