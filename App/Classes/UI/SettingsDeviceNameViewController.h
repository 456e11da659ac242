#pragma once

#include <any>
#include <memory>
#include <optional>

#include "App/Classes/UI/DeviceNameViewController.h"
#include "SetupLib/Source/SequentialAsyncOperationQueue.h"
#include "SetupLib/Source/SetupPlixDevice.h"

class LoadingViewController;

// Renames a device: the name form with a save button that sends an accepted, changed name to
// the device. After a failure the screen stays with the user's text. Main thread only.
class SettingsDeviceNameViewController : public DeviceNameViewController {
 public:
  static std::shared_ptr<SettingsDeviceNameViewController> create(
      std::shared_ptr<SetupPlixDevice> device);
  explicit SettingsDeviceNameViewController(std::shared_ptr<SetupPlixDevice> device);

  const std::shared_ptr<SetupPlixDevice>& device() const { return device_; }
  bool isRenaming() const { return setNameQueue_ != nullptr; }
  const std::shared_ptr<LoadingViewController>& loadingViewController() const {
    return loadingViewController_;
  }

  void viewDidLoad() override;
  void didTapSave();
  void didTapDone() override;

  void setNameOperationQueue(SequentialAsyncOperationQueue& queue,
                             const std::optional<platform::Error>& error,
                             const std::any& contextInfo);

 private:
  void popScreen();

  std::shared_ptr<SetupPlixDevice> device_;
  std::shared_ptr<SequentialAsyncOperationQueue> setNameQueue_;
  std::shared_ptr<LoadingViewController> loadingViewController_;
};
