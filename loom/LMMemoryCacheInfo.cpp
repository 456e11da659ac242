/*
 * Expiry test and debug text of one cache entry, both computed from its fields when asked.
 */
#include "loom/LMMemoryCacheInfo.h"

#include "platform/core/Clock.h"
#include "platform/core/Format.h"

bool LMMemoryCacheInfo::hasExpired() const {
  // With no date the test stops at false; with expiry 100.0 and a clock at 100.0 the difference is
  // 0, which already counts as expired.
  return expirationDate && platform::Clock::current().now() - *expirationDate >= 0;
}

std::string LMMemoryCacheInfo::description() const {
  const std::string expiration =
      expirationDate ? platform::format("%.3f", *expirationDate) : std::string("(null)");
  // The object shows as its type name, not its value, since std::any cannot print what it holds.
  return platform::format(
      "<LMMemoryCacheInfo name: %s object: %s expiration date: %s last access time: %.3f>",
      name.c_str(), object.has_value() ? object.type().name() : "(null)", expiration.c_str(),
      lastAccessTime);
}
