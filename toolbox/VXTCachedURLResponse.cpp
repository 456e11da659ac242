/*
 * Builds cache entries and prints them for logs; a new entry takes the shared clock's current time
 * as its use date and starts without a reservation.
 */
#include "toolbox/VXTCachedURLResponse.h"

#include "platform/core/Clock.h"
#include "platform/core/Format.h"

VXTCachedURLResponse::VXTCachedURLResponse(platform::UrlResponse response,
                                           std::optional<std::vector<uint8_t>> data)
    : response_(std::move(response)),
      data_(std::move(data)),
      useDate_(platform::Clock::shared()->now()) {}

std::string VXTCachedURLResponse::description() const {
  const std::string reservation =
      reservationDate_ ? platform::format(" resDate:%@", *reservationDate_) : "";
  // A missing body goes in as null, not as 0, so it prints differently from an empty one.
  return platform::format("%@ %p: {bytes:%@ useDate:%@%@}", "VXTCachedURLResponse",
                          static_cast<const void*>(this),
                          data_ ? platform::FormatArg(data_->size()) : platform::FormatArg(nullptr),
                          useDate_, reservation);
}
