#pragma once

#include <cstdint>
#include <memory>

#include "Shared/Feedback/Classes/VSHCrashReportData.h"
#include "Shared/Feedback/Classes/VSHFeedbackCollectedData.h"
#include "Shared/Feedback/UI/VSHFeedbackToolbar.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

// One page about the last crash: what will be sent, a box for what the user was doing, a word
// on privacy, and Cancel and Send at the bottom. Main thread only.
class VSHFeedbackCrashReportViewController : public platform::ViewController {
 public:
  static constexpr std::int32_t kBarStyleBlack = 1;
  static constexpr float kTitleBarHeight = 44;
  static constexpr float kFeedbackViewHeight = 80;
  static constexpr float kLabelGap = 5;
  static constexpr const char* kCloseAction = "closeButtonAction";
  static constexpr const char* kSendAction = "sendButtonAction";

  VSHFeedbackCrashReportViewController();

  const std::shared_ptr<VSHFeedbackCollectedData>& feedbackData() const { return feedbackData_; }
  // Shows its description once the views exist.
  void setFeedbackData(std::shared_ptr<VSHFeedbackCollectedData> data);
  std::shared_ptr<VSHCrashReportData> crashReport() const;
  // On the feedback data there is, else on new feedback data made for it.
  void setCrashReport(std::shared_ptr<VSHCrashReportData> report);
  // Not animated.
  void presentInViewController(const std::shared_ptr<platform::ViewController>& controller);
  std::int32_t titleBarStyle() const { return titleBarStyle_; }
  void setTitleBarStyle(std::int32_t style) { titleBarStyle_ = style; }

  // Marks the report handled and closes.
  void closeButtonAction();
  // Sends the report with the user's words, marks it handled and closes.
  void sendButtonAction();

  const std::shared_ptr<platform::View>& titleBar() const { return titlebar_; }
  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::Label>& systemDataLabel() const { return systemDataLabel_; }
  const std::shared_ptr<platform::TextView>& systemDataView() const { return systemDataView_; }
  const std::shared_ptr<platform::Label>& feedbackLabel() const { return feedbackLabel_; }
  const std::shared_ptr<platform::TextView>& feedbackView() const { return feedbackView_; }
  const std::shared_ptr<platform::Label>& legalLabel() const { return legalLabel_; }
  const std::shared_ptr<VSHFeedbackToolbar>& toolbar() const { return toolbar_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;
  // Any orientation on a tablet, portrait on a phone.
  std::uint32_t supportedInterfaceOrientations() const override;
  bool canPerformAction(std::string_view action, const platform::Responder* sender) const override;
  void performAction(std::string_view action, platform::Responder* sender) override;

 private:
  std::shared_ptr<platform::Label> makeLabel(const std::string& text, float fontSize) const;
  std::shared_ptr<platform::TextView> makeTextBox(const std::shared_ptr<platform::View>& root);
  void layOut();
  void close();

  std::shared_ptr<VSHFeedbackCollectedData> feedbackData_;
  std::int32_t titleBarStyle_ = kBarStyleBlack;
  std::shared_ptr<platform::View> titlebar_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::Label> systemDataLabel_;
  std::shared_ptr<platform::TextView> systemDataView_;
  std::shared_ptr<platform::Label> feedbackLabel_;
  std::shared_ptr<platform::TextView> feedbackView_;
  std::shared_ptr<platform::Label> legalLabel_;
  std::shared_ptr<VSHFeedbackToolbar> toolbar_;
};
