#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "App/Classes/App/AppDelegate.h"
#include "SetupLib/Source/NetworkRequestDelegate.h"
#include "SetupLib/Source/SendLogReportRequest.h"
#include "SetupLib/Source/SetupPlixDevice.h"
#include "Shared/Feedback/Classes/VSHFeedbackCollectedData.h"
#include "platform/core/NotificationToken.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "ui-toolkit/navigation/VELUIViewController.h"

// Where the user describes a problem and sends it as a feedback report. Opened for a device, it
// first asks the device to upload its own log report, and the report carries both report ids
// so the two can be matched; opened from the app settings it has no device. Main thread only.
class SettingsFeedbackViewController : public platform::ViewController,
                                       public NetworkRequestDelegate,
                                       public VELUIViewController {
 public:
  static constexpr const char* kLogIdentifier = "com.veltra.ios.tembril.logs";
  static constexpr float kMinimumTextHeight = 50;

  using Submit = std::function<void(const VSHFeedbackCollectedData& data)>;

  // submit: VSHFeedback's submission with its toast when empty.
  static std::shared_ptr<SettingsFeedbackViewController> create(
      std::shared_ptr<SetupPlixDevice> device, Submit submit = {});
  SettingsFeedbackViewController(std::shared_ptr<SetupPlixDevice> device, Submit submit);

  const std::shared_ptr<SetupPlixDevice>& device() const { return device_; }
  const std::shared_ptr<SendLogReportRequest>& sendLogReportRequest() const {
    return sendLogReportRequest_;
  }
  const std::shared_ptr<platform::TextView>& feedbackTextView() const { return feedbackTextView_; }
  // How far the keyboard pushes the text view's bottom edge up.
  float keyboardHeight() const { return keyboardHeight_; }

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;
  std::optional<bool> extendsToTopEdge() const override { return false; }

  void didTapSend();
  void didShowKeyboard(const platform::Notification& notification);
  void willHideKeyboard(const platform::Notification& notification);

  void networkRequestDidComplete(NetworkRequest& request) override;
  void networkRequest(NetworkRequest& request, const platform::Error& error) override;

 private:
  void setKeyboardHeight(float height);

  std::shared_ptr<SetupPlixDevice> device_;
  Submit submit_;
  std::shared_ptr<SendLogReportRequest> sendLogReportRequest_;
  std::shared_ptr<platform::TextView> feedbackTextView_;
  float keyboardHeight_ = 0;
  std::vector<platform::NotificationToken> keyboardObservers_;
};
