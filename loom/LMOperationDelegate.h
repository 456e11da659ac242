#pragma once

#include "platform/core/Error.h"

class LMOperation;

// Hears of an LMOperation's progress; every method is optional and answers whether it handled
// the notice. All but loomOperationWillFinish arrive on the main thread.
class LMOperationDelegate {
 public:
  virtual ~LMOperationDelegate() = default;
  virtual bool loomOperationDidStart(LMOperation& /*operation*/) { return false; }
  // On the thread that called willFinish.
  virtual bool loomOperationWillFinish(LMOperation& /*operation*/) { return false; }
  virtual bool loomOperationDidFinish(LMOperation& /*operation*/) { return false; }
  virtual bool loomOperationDidFail(LMOperation& /*operation*/, const platform::Error& /*error*/) {
    return false;
  }
};
