#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/UrlResponse.h"

// A remembered response with its body (or none), as kept by VXTURLCache. The dates are on the
// shared clock; the cache sets them under its lock.
class VXTCachedURLResponse {
 public:
  VXTCachedURLResponse(platform::UrlResponse response, std::optional<std::vector<uint8_t>> data);

  const platform::UrlResponse& response() const { return response_; }
  const std::optional<std::vector<uint8_t>>& data() const { return data_; }
  size_t dataLength() const { return data_ ? data_->size() : 0; }

  // Creation or last lookup.
  double useDate() const { return useDate_; }
  void setUseDate(double date) { useDate_ = date; }
  // Set while a conditional request that relies on the entry is in flight.
  const std::optional<double>& reservationDate() const { return reservationDate_; }
  void setReservationDate(std::optional<double> date) { reservationDate_ = date; }

  std::string description() const;

 private:
  platform::UrlResponse response_;
  std::optional<std::vector<uint8_t>> data_;
  double useDate_;
  std::optional<double> reservationDate_;
};
