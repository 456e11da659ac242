#pragma once

#include <memory>
#include <string>

#include "SDK/Framework/Classes/PLXPlixChannel.h"

class HalcrestContentMonitor;

// The idle-screen application's channel of a content monitor: asks for the application's
// status on connecting and hands the backend data of each answer to its monitor.
class HalcrestPlixChannel : public PLXPlixChannel {
 public:
  static constexpr const char* kNamespace = "urn:x-plix:com.veltra.plix.sse";

  explicit HalcrestPlixChannel(std::weak_ptr<HalcrestContentMonitor> monitor);

  void didConnect() override;
  void didReceiveTextMessage(const std::string& message) override;

 protected:
  const char* className() const override { return "HalcrestPlixChannel"; }

 private:
  std::weak_ptr<HalcrestContentMonitor> monitor_;
};
