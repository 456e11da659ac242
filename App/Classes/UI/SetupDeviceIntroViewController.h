/*
 * Declares a view controller that doubles as the delegate of the session it starts. Construction
 * has two stages, the constructor and then the private start(), and create() runs both in order.
 * From then on the two session callbacks and the appearance methods drive the screen, with
 * hasLoadedDeviceInfo_ as the state that selects one of the two bar items.
 */
#pragma once

#include <memory>
#include <string_view>

#include "App/Classes/App/SetupSession.h"
#include "platform/core/PassKey.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ViewController.h"
#include "ui-toolkit/navigation/VELUIViewController.h"

// The first set-up screen: starts the session, shows the device while its signed info is read
// and verified, and offers "next" once that succeeded.
class SetupDeviceIntroViewController : public platform::ViewController,
                                       public VELUIViewController,
                                       public SetupSessionDelegate {
 public:
  // The button sends this text as its action, and canPerformAction() and performAction() compare
  // against it, so the three must keep using the same constant.
  static constexpr std::string_view kNextAction = "didTapNext:";
  static constexpr const char* kNextButtonIdentifier = "SetupNextButton";

  // Becomes the session's delegate and begins the session.
  static std::shared_ptr<SetupDeviceIntroViewController> create(
      std::shared_ptr<SetupSession> session);
  // Public so that std::make_shared can call it, while the PassKey argument keeps construction
  // within this class, so that start() is not left out.
  SetupDeviceIntroViewController(platform::PassKey<SetupDeviceIntroViewController>,
                                 std::shared_ptr<SetupSession> session);

  bool hasLoadedDeviceInfo() const { return hasLoadedDeviceInfo_; }
  void didTapNext();

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  std::optional<bool> extendsToTopEdge() const override { return false; }
  bool canPerformAction(std::string_view action, const platform::Responder* sender) const override;
  void performAction(std::string_view action, platform::Responder* sender) override;

  void setupSessionDidGetInfo(SetupSession& session,
                              const std::shared_ptr<SetupPlixDevice>& device) override;
  void setupSessionDidFailToGetDeviceInfo(SetupSession& session,
                                          const std::shared_ptr<SetupPlixDevice>& device,
                                          const std::optional<platform::Error>& error) override;

 private:
  // Needs a shared_ptr to own the object already, so it cannot be called from the constructor.
  void start();
  void updateRightBarButtonItem();
  std::shared_ptr<SetupSessionDelegate> selfAsDelegate();

  std::shared_ptr<SetupSession> session_;
  // Built in start(), unlike the loading item, because its button takes the controller itself as
  // target.
  std::shared_ptr<platform::BarButtonItem> nextBarButtonItem_;
  std::shared_ptr<platform::BarButtonItem> loadingBarButton_;
  std::shared_ptr<platform::ActivityIndicatorView> loadingActivityIndicator_;
  // Goes from false to true when the device info arrives and is never set back, so the next button
  // stays after a return to this screen.
  bool hasLoadedDeviceInfo_ = false;
};
