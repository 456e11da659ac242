#pragma once

#include <string>

// One answer of the weather location search. A result with an empty name and an empty place id
// stands for the answer that no city was found.
class SearchLocation {
 public:
  SearchLocation(std::string name, std::string placeID)
      : name_(std::move(name)), placeID_(std::move(placeID)) {}

  const std::string& name() const { return name_; }
  const std::string& placeID() const { return placeID_; }
  bool isNoResult() const { return name_.empty() && placeID_.empty(); }

 private:
  std::string name_;
  std::string placeID_;
};
