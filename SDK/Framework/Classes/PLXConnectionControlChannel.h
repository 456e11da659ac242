#pragma once

#include <optional>
#include <string>

#include "SDK/Framework/Classes/PLXPlixChannel.h"

// Opens and closes virtual connections to end points on the device; CONNECT also tells the
// device which application is sending. Main thread only.
class PLXConnectionControlChannel : public PLXPlixChannel {
 public:
  static constexpr const char* kNamespace = "urn:x-plix:com.veltra.plix.tp.connection";

  // A missing package name is a programming error.
  explicit PLXConnectionControlChannel(const std::optional<std::string>& clientPackageName);

  const std::string& clientPackageName() const { return clientPackageName_; }

  // Sends CONNECT or CLOSE; false when the channel could not send.
  bool connectToDestinationID(const std::string& destinationID);
  bool disconnectFromDestinationID(const std::string& destinationID);

  // "iOS PlixSDK,0.0.0,<model>,<system name>,<system version>", read anew each time.
  std::string buildUserAgentString() const;

 protected:
  const char* className() const override { return "PLXConnectionControlChannel"; }

 private:
  std::string clientPackageName_;
};
