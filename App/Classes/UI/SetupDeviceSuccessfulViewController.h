#pragma once

#include <memory>
#include <string_view>

#include "App/Classes/App/SetupSession.h"
#include "platform/ui/ViewController.h"
#include "ui-toolkit/navigation/VELUIViewController.h"

// The root screen of a finished set-up: the success page for results 1 and 2, the page for a
// device that was not found for results 3, 4 and 5.
class SetupDeviceSuccessfulViewController : public platform::ViewController,
                                            public VELUIViewController {
 public:
  static constexpr std::string_view kLearnMoreAction = "didTapLearnMore:";
  static constexpr std::string_view kLearnMoreAboutErrorAction = "didTapLearnMoreAboutError:";
  static constexpr std::string_view kFinishAction = "didTapFinish:";
  static constexpr const char* kLearnMoreURL = "https://kestrelbox.veltra.com/learn";
  static constexpr const char* kHelpURL = "https://support.veltra.com/kestrelbox/help";
  static constexpr std::int32_t kSetupFinishedEvent = 33;
  static constexpr std::int32_t kLearnMoreEvent = 15;

  SetupDeviceSuccessfulViewController(std::shared_ptr<SetupSession> session, int result);

  // Records the set-up's end in the app's analytics and sends it.
  static void logSetupFinished(const SetupSession& session);

  int result() const { return result_; }
  void didTapLearnMore();
  void didTapLearnMoreAboutError();
  void didTapFinish();

  void loadView() override;
  std::optional<bool> extendsToTopEdge() const override { return false; }
  bool canPerformAction(std::string_view action, const platform::Responder* sender) const override;
  void performAction(std::string_view action, platform::Responder* sender) override;

 private:
  std::shared_ptr<SetupSession> session_;
  int result_;
  // The result type the error page shows (5 without an SSID is shown as 4).
  int shownType_ = 0;
};
