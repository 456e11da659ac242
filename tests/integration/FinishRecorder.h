#pragma once

#include <optional>

#include "SetupLib/Source/AsyncOperation.h"
#include "platform/core/Error.h"

// Counts an operation's finishes and keeps the last result.
class FinishRecorder : public AsyncOperationDelegate {
 public:
  void asyncOperation(AsyncOperation&, const std::optional<platform::Error>& error) override {
    ++calls;
    result = error;
  }
  int calls = 0;
  std::optional<platform::Error> result;
};
