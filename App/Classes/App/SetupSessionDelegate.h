#pragma once

#include <memory>

#include "SetupLib/Source/SetupPlixDevice.h"
#include "platform/core/Error.h"

class SetupSession;

// The set-up screen on show. Every method is optional; the two whose absence changes the
// session's flow say whether they are implemented.
class SetupSessionDelegate {
 public:
  virtual ~SetupSessionDelegate() = default;

  virtual void setupSessionDidGetInfo(SetupSession&, const std::shared_ptr<SetupPlixDevice>&) {}
  virtual void setupSessionDidFailToGetDeviceInfo(SetupSession&,
                                                  const std::shared_ptr<SetupPlixDevice>&,
                                                  const std::optional<platform::Error>&) {}
  virtual void setupSessionDidGetWiFiNetworks(SetupSession&,
                                              const std::shared_ptr<SetupPlixDevice>&) {}
  virtual void setupSessionDidFailToGetWiFiNetworks(SetupSession&,
                                                    const std::shared_ptr<SetupPlixDevice>&) {}
  // Without it no Wi-Fi scan follows the country.
  virtual bool implementsDidSetCountry() const { return false; }
  virtual void setupSessionDidSetCountry(SetupSession&, const std::shared_ptr<SetupPlixDevice>&) {}
  virtual void setupSessionDidFailToSetCountry(SetupSession&,
                                               const std::shared_ptr<SetupPlixDevice>&) {}
  // Without it the session is not ended before the home-network search.
  virtual bool implementsDidSaveWiFi() const { return false; }
  virtual void setupSessionDidSaveWiFi(SetupSession&, const std::shared_ptr<SetupPlixDevice>&) {}
  virtual void setupSessionDidFailToSaveWiFi(SetupSession&,
                                             const std::shared_ptr<SetupPlixDevice>&) {}
  virtual void setupSessionDidComplete(SetupSession&, const std::shared_ptr<SetupPlixDevice>&,
                                       int /*result*/) {}
};
