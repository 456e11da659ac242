#pragma once

#include <memory>
#include <string>

#include "SetupLib/Source/AsyncOperation.h"
#include "SetupLib/Source/SetupPlixDevice.h"
#include "platform/core/PassKey.h"

// Asks the device once more to save its network, but only when it reports being connected
// without having saved it (set-up state 61); otherwise succeeds at once.
class SaveWiFiIfNecessaryAsyncOperation : public AsyncOperation, public AsyncOperationDelegate {
 public:
  static std::shared_ptr<SaveWiFiIfNecessaryAsyncOperation> create(
      std::string userAgent, std::shared_ptr<SetupPlixDevice> device);
  SaveWiFiIfNecessaryAsyncOperation(platform::PassKey<SaveWiFiIfNecessaryAsyncOperation>,
                                    std::string userAgent, std::shared_ptr<SetupPlixDevice> device);
  ~SaveWiFiIfNecessaryAsyncOperation() override;

  void start() override;
  void cancel() override;

  // The inner request operation's end; any other operation is a programming error.
  void asyncOperation(AsyncOperation& operation,
                      const std::optional<platform::Error>& error) override;

 private:
  std::string userAgent_;
  std::shared_ptr<SetupPlixDevice> device_;
  std::shared_ptr<AsyncOperation> saveWiFiOperation_;
};
