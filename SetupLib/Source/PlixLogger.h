#pragma once

#include "SetupLib/Source/PlixLoggerDelegate.h"
#include "platform/core/DelegateLogForwarder.h"

// The set-up library's log front end: lines are formatted only while a delegate is set and
// alive, and handed to it on the caller's thread.
class PlixLogger : public platform::DelegateLogForwarder<PlixLoggerDelegate> {
 public:
  static PlixLogger& sharedInstance();

 private:
  PlixLogger() = default;
};
