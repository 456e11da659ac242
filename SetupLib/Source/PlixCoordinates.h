/*
 * Holds a latitude and longitude exactly as given. Equality compares both doubles without a
 * tolerance, so nearly equal positions differ.
 */
#pragma once

#include <string>

// A position in degrees.
class PlixCoordinates {
 public:
  PlixCoordinates(double latitude, double longitude) : latitude_(latitude), longitude_(longitude) {}

  double latitude() const { return latitude_; }
  double longitude() const { return longitude_; }

  std::string description() const;
  bool operator==(const PlixCoordinates&) const = default;

 private:
  double latitude_;
  double longitude_;
};
