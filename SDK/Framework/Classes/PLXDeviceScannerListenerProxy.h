/*
 * Lets a list refer to listeners without prolonging their lives.
 */
#pragma once

#include <memory>

#include "SDK/Framework/Classes/PLXDeviceScannerListener.h"

// One registered listener, held weakly.
class PLXDeviceScannerListenerProxy {
 public:
  explicit PLXDeviceScannerListenerProxy(std::weak_ptr<PLXDeviceScannerListener> listener)
      : listener_(std::move(listener)) {}

  // Null once the listener is destroyed; otherwise the returned pointer keeps it alive while held.
  std::shared_ptr<PLXDeviceScannerListener> listener() const { return listener_.lock(); }

 private:
  std::weak_ptr<PLXDeviceScannerListener> listener_;
};
