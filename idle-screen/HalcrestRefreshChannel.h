#pragma once

#include <memory>

#include "SDK/Framework/Classes/PLXPlixChannel.h"

class HalcrestRefreshOperation;

// Tells the idle-screen application once, on connecting, that the user's settings changed.
class HalcrestRefreshChannel : public PLXPlixChannel {
 public:
  explicit HalcrestRefreshChannel(std::weak_ptr<HalcrestRefreshOperation> operation);

  void didConnect() override;

 protected:
  const char* className() const override { return "HalcrestRefreshChannel"; }

 private:
  std::weak_ptr<HalcrestRefreshOperation> operation_;
};
