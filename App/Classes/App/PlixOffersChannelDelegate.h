#pragma once

#include <string>

class PlixOffersChannel;

// Hears the offers channel. Optional: the default does nothing.
class PlixOffersChannelDelegate {
 public:
  virtual ~PlixOffersChannelDelegate() = default;
  virtual void plixOffersChannelDidReceiveCode(PlixOffersChannel& /*channel*/,
                                               const std::string& /*code*/) {}
};
