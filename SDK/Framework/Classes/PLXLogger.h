#pragma once

#include "SDK/Framework/Classes/PLXLoggerDelegate.h"
#include "platform/core/DelegateLogForwarder.h"

// The SDK's single logger: it only forwards, formatting a line only while a delegate is set and
// alive, and calls the delegate on the caller's thread.
class PLXLogger : public platform::DelegateLogForwarder<PLXLoggerDelegate> {
 public:
  static PLXLogger& sharedInstance();

 private:
  PLXLogger() = default;
};
