/*
 * Draws every value from getrandom through fill(), with nothing kept between calls. The range
 * functions shape raw 64-bit words from uint64().
 */
#include "platform/core/Random.h"

#include <sys/random.h>

#include <cerrno>
#include <limits>

#include "platform/core/Assert.h"

namespace platform {

void Random::fill(std::span<std::uint8_t> buffer) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    // getrandom may deliver fewer bytes than asked for, so each round continues at done; an
    // interrupted call is simply repeated.
    const ssize_t got = getrandom(buffer.data() + done, buffer.size() - done, 0);
    if (got < 0 && errno == EINTR) continue;
    PLATFORM_ASSERT(got > 0, "getrandom failed");
    done += static_cast<std::size_t>(got);
  }
}

std::vector<std::uint8_t> Random::bytes(std::size_t count) {
  std::vector<std::uint8_t> result(count);
  fill(result);
  return result;
}

std::uint64_t Random::uint64() {
  std::uint64_t value = 0;
  fill(std::span(reinterpret_cast<std::uint8_t*>(&value), sizeof value));
  return value;
}

double Random::uniformDouble() {
  // The top 53 bits fill a double's mantissa exactly.
  return static_cast<double>(uint64() >> 11) * 0x1.0p-53;
}

std::uint64_t Random::uniformInt(std::uint64_t low, std::uint64_t high) {
  PLATFORM_ASSERT(low <= high, "empty range");
  const std::uint64_t span = high - low;
  // The full range has 2^64 values, so span + 1 would wrap to 0 and the modulo below would divide
  // by zero.
  if (span == std::numeric_limits<std::uint64_t>::max()) return uint64();
  const std::uint64_t count = span + 1;
  // Reject the top partial block so that every value is equally likely.
  const std::uint64_t limit =
      std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % count;
  // For a count of 10 the limit is 18446744073709551610, a multiple of 10, so the six values from
  // there up are drawn again.
  std::uint64_t value;
  do {
    value = uint64();
  } while (value >= limit);
  return low + value % count;
}

std::int64_t Random::uniformInt(std::int64_t low, std::int64_t high) {
  PLATFORM_ASSERT(low <= high, "empty range");
  // Unsigned subtraction wraps where signed could overflow: low -3 and high 2 give offset 5, and
  // adding a draw from 0 to 5 to the wrapped low lands in -3 to 2.
  const auto offset = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(low) + uniformInt(0, offset));
}

}  // namespace platform
