#pragma once

#include <memory>

#include "App/Classes/App/SetupSession.h"
#include "App/Classes/UI/LoadingViewController.h"
#include "platform/core/PassKey.h"

// The modal "setting up" page shown while the session sets the device up and looks for it on
// the home network: a failure dismisses it with the device's reason, the end leads to the
// finished set-up or to the update-only page.
class SetupDeviceFinishViewController : public LoadingViewController, public SetupSessionDelegate {
 public:
  static std::shared_ptr<SetupDeviceFinishViewController> create(
      std::shared_ptr<SetupSession> session);
  SetupDeviceFinishViewController(platform::PassKey<SetupDeviceFinishViewController>,
                                  std::shared_ptr<SetupSession> session);

  // Becomes the session's delegate, then presents itself over the presenter.
  void presentInViewController(const std::shared_ptr<platform::ViewController>& presenter,
                               bool animated = true);

  // The dialog subtitle key for the device's set-up state; none for a state without its own
  // message (the general title and subtitle then show).
  static std::optional<std::string> subtitleKeyForSetupState(long setupState);

  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  bool implementsDidSaveWiFi() const override { return true; }
  void setupSessionDidSaveWiFi(SetupSession&, const std::shared_ptr<SetupPlixDevice>&) override {}
  void setupSessionDidFailToSaveWiFi(SetupSession& session,
                                     const std::shared_ptr<SetupPlixDevice>& device) override;
  void setupSessionDidComplete(SetupSession& session,
                               const std::shared_ptr<SetupPlixDevice>& device, int result) override;

 private:
  std::shared_ptr<SetupSessionDelegate> selfAsDelegate();
  void showFailureDialog();

  std::shared_ptr<SetupSession> session_;
};
