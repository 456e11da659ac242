#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/RunLoop.h"

// Helpers shared by the fuzz targets. A target defines LLVMFuzzerTestOneInput and calls the
// library only through its public headers.
namespace fuzz {

inline std::string text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

inline std::span<const std::uint8_t> bytes(const std::uint8_t* data, std::size_t size) {
  return {data, size};
}

// The pieces of the input between NUL bytes: several messages in one input (JSON text and
// header fields never hold a NUL).
inline std::vector<std::string> messages(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> pieces(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      pieces.emplace_back();
    else
      pieces.back().push_back(static_cast<char>(data[i]));
  }
  return pieces;
}

// A property the library promises did not hold: stops the run so that libFuzzer keeps the input.
inline void check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// Listens to a library's logger and drops every line, so that the lines are still formatted
// (from outside input) on every run.
template <class Delegate>
class DiscardingLogDelegate : public Delegate {
 public:
  void logFromFunction(const char*, const std::string&) override {}
};

template <class Delegate, class Logger>
void formatAndDropLogLines(Logger& logger) {
  static const auto delegate = std::make_shared<DiscardingLogDelegate<Delegate>>();
  logger.setDelegate(delegate);
}

// Runs what the input left posted on the main run loop, so that nothing carries over to the
// next input.
inline void drainMainRunLoop() {
  while (platform::RunLoop::main().runReady()) {
  }
}

}  // namespace fuzz
