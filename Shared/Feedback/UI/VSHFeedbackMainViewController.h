/*
 * Declares the screen where the user describes a problem and picks what goes along with the
 * report. One shared report object sits behind it: the forwarding accessors read and write that
 * object directly, while the three choice flags stay on the screen, so turning a row off leaves
 * the report itself whole. Flags and report meet in the send questions, and submitFeedback sends
 * the stripped copy rather than the original. The screen is its own table data source and
 * delegate, and it offers its toolbar to the toolkit as the footer.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Shared/Feedback/Classes/VSHCrashReportData.h"
#include "Shared/Feedback/Classes/VSHFeedbackCollectedData.h"
#include "Shared/Feedback/UI/VSHFeedbackSubmissionDelegate.h"
#include "Shared/Feedback/UI/VSHFeedbackTableSection.h"
#include "Shared/Feedback/UI/VSHFeedbackToolbar.h"
#include "platform/core/Notification.h"
#include "platform/core/NotificationToken.h"
#include "platform/gfx/Color.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "ui-toolkit/navigation/VELUIViewController.h"

// The feedback library's own report screen: a description box and "include these" rows that
// decide what of the collected report is sent, with Preview and Send under it and Cancel above.
// Shown inside a navigation controller. Main thread only.
class VSHFeedbackMainViewController : public platform::ViewController,
                                      public VELUIViewController,
                                      public platform::TableViewDataSource,
                                      public platform::TableViewDelegate {
  // The constructor has to be public for std::make_shared, so this private type steers callers to
  // the factories, where the screen gets a shared owner from the start.
  struct PassKey {};

 public:
  static constexpr float kDescriptionHeight = 150;
  static constexpr float kDescriptionInset = 5;
  static constexpr float kDescriptionFontSize = 17;
  static constexpr const char* kFeedbackBoxIdentifier = "st_feedback_box";
  // Actions are matched as text, and the trailing colon is part of the name. The compiler won't
  // notice a mismatch, so use these constants wherever an action is named.
  static constexpr const char* kPreviewAction = "previewButtonDidTap:";
  static constexpr const char* kSubmitAction = "submitButtonDidTap:";
  static constexpr const char* kBackAction = "backButtonDidTap:";

  static std::shared_ptr<VSHFeedbackMainViewController> controllerWithCollectedData(
      std::shared_ptr<VSHFeedbackCollectedData> data);
  // Multi-line input is decided here for the life of the screen: there is a getter for it below
  // but no setter.
  static std::shared_ptr<VSHFeedbackMainViewController> create(
      std::shared_ptr<VSHFeedbackCollectedData> data,
      bool allowMultilineInputInDescription = false);
  VSHFeedbackMainViewController(PassKey, std::shared_ptr<VSHFeedbackCollectedData> data,
                                bool allowMultilineInputInDescription);
  ~VSHFeedbackMainViewController() override;

  // This is the live report, not a copy, so changes made through it show on the screen's accessors
  // too. Those accessors dereference the pointer unchecked, which makes a non-null report a
  // precondition of using them.
  const std::shared_ptr<VSHFeedbackCollectedData>& data() const { return data_; }

  // Forwarded to the report.
  std::string categoryTag() const { return data_->categoryTag(); }
  // Goes straight into the shared report instead of waiting for Send, so another holder of the
  // same report sees the new tag at once.
  void setCategoryTag(std::string tag) { data_->setCategoryTag(std::move(tag)); }
  std::optional<std::string> obfuscatedZirkID() const { return data_->obfuscatedZirkId(); }
  // An empty optional is passed on like any other value, not treated as "leave the old one".
  void setObfuscatedZirkID(std::optional<std::string> id) {
    data_->setObfuscatedZirkId(std::move(id));
  }
  std::shared_ptr<const platform::Image> screenshot() const { return data_->screenshot(); }
  // sendScreenshot depends on there being something to send, so replacing the image can change its
  // answer while the user's choice stays the same.
  void setScreenshot(std::shared_ptr<const platform::Image> image) {
    data_->setScreenshot(std::move(image));
  }
  std::int32_t reportType() const { return data_->reportType(); }
  // The report's crash report, alone.
  std::vector<std::shared_ptr<VSHCrashReportData>> crashReportDatas() const;
  // The first becomes the report's crash report; the others are marked handled.
  void setCrashReportDatas(const std::vector<std::shared_ptr<VSHCrashReportData>>& reports);

  // Whether each part is sent: the user's choice and that there is something to send.
  bool sendSystemData() const;
  // Records the choice alone, so the getter need not return what was set: with true stored here
  // and no system data in the report, sendSystemData still answers false.
  void setSendSystemData(bool send) { shouldSendSystemLogs_ = send; }
  bool sendScreenshot() const;
  void setSendScreenshot(bool send) { shouldSendScreenshot_ = send; }
  bool sendUserAccountInfo() const;
  // Like the other two choice setters, this changes the flag and nothing else; a row already on
  // screen is not redrawn by the call.
  void setSendUserAccountInfo(bool send) { shouldSendUserAccountInfo_ = send; }

  bool showEmptyDescriptionAlert() const { return showEmptyDescriptionAlert_; }
  void setShowEmptyDescriptionAlert(bool show) { showEmptyDescriptionAlert_ = show; }
  bool useStandardNavigationBackButton() const { return useStandardNavigationBackButton_; }
  void setUseStandardNavigationBackButton(bool use) { useStandardNavigationBackButton_ = use; }
  bool allowMultilineInputInDescription() const { return allowMultilineInputInDescription_; }
  const platform::Color& navigationBarTintColor() const { return navigationBarTintColor_; }
  const platform::Color& backgroundColor() const { return backgroundColor_; }
  // Gives a null pointer when no delegate was set or its last owner has let go, so check the
  // result. While the caller holds it, the delegate can't be destroyed.
  std::shared_ptr<VSHFeedbackSubmissionDelegate> submissionDelegate() const {
    return submissionDelegate_.lock();
  }
  // The screen doesn't keep the delegate alive; whoever sets it must own it until the report has
  // been submitted.
  void setSubmissionDelegate(std::weak_ptr<VSHFeedbackSubmissionDelegate> delegate) {
    submissionDelegate_ = std::move(delegate);
  }
  // Moved below the screen when the view loads; the screen never makes one.
  const std::shared_ptr<platform::PickerView>& userPicker() const { return userPicker_; }
  // Set it before the view loads, as that is when the picker is moved out of sight.
  void setUserPicker(std::shared_ptr<platform::PickerView> picker) {
    userPicker_ = std::move(picker);
  }
  // Empty means no margin is recorded, which is different from a margin of 0.
  const std::optional<float>& modalBottomMargin() const { return modalBottomMargin_; }

  const std::vector<VSHFeedbackTableSection>& tableSections() const { return tableSections_; }
  // This and the other view accessors give null until the views have been made.
  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<platform::TextView>& descriptionTextView() const {
    return descriptionTextView_;
  }
  const std::shared_ptr<platform::Label>& placeholderLabel() const { return ghostText_; }

  // A copy of the report without the parts the user chose not to send.
  std::shared_ptr<VSHFeedbackCollectedData> dataWithPrivateInfoStripped() const;
  // Sends the stripped report (through the submission delegate, when set) and dismisses.
  void submitFeedback();
  // A new Send button.
  std::shared_ptr<platform::BarButtonItem> sendButton();
  void previewButtonDidTap();
  void submitButtonDidTap();
  void backButtonDidTap();
  void displayPrivacyAlert();
  bool isPresentedAsModalForm() const;
  std::shared_ptr<platform::ViewController> safePresentingViewController() const;

  // View controller.
  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  bool canPerformAction(std::string_view action, const platform::Responder* sender) const override;
  // The name is a view of the caller's text, so copy it if it has to outlive the call.
  void performAction(std::string_view action, platform::Responder* sender) override;

  // The toolkit's navigation: the toolbar is the footer.
  std::optional<ViewPointer> footerView() const override { return toolbar_; }
  bool setFooterView(ViewPointer view) override;
  bool loadFooterViewWithBounds(const Rect& bounds) override;

  // Table.
  std::optional<std::int32_t> numberOfSectionsInTableView(platform::TableView& tableView) override;
  std::int32_t numberOfRowsInSection(platform::TableView& tableView, std::int32_t section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(
      platform::TableView& tableView, platform::IndexPath indexPath) override;
  std::optional<std::string> titleForHeaderInSection(platform::TableView& tableView,
                                                     std::int32_t section) override;
  std::optional<float> heightForRowAtIndexPath(platform::TableView& tableView,
                                               platform::IndexPath indexPath) override;
  bool didSelectRowAtIndexPath(platform::TableView& tableView,
                               platform::IndexPath indexPath) override;

 private:
  // Left incomplete here, which std::shared_ptr allows, so the class can change without touching
  // the users of this header.
  class DescriptionDelegate;

  // An owning pointer to the screen exists only after the factory has finished building it, so
  // this can't be used from the constructor.
  std::shared_ptr<VSHFeedbackMainViewController> self();
  VSHFeedbackTableSection feedbackSection();
  VSHFeedbackTableSection privacySection();
  using Flag = bool VSHFeedbackMainViewController::*;
  using SendQuestion = bool (VSHFeedbackMainViewController::*)() const;
  // A row that flips the flag and shows the answer of the question.
  std::shared_ptr<VSHFeedbackTableCell> choiceCell(const std::string& title,
                                                   const std::string& subtitle, Flag flag,
                                                   SendQuestion send);
  std::vector<std::shared_ptr<platform::BarButtonItem>> toolbarItems();
  void loadButtons();
  void descriptionDidBeginEditing();
  // The answer decides whether the edit goes ahead. The replacement is only borrowed for the call.
  bool descriptionShouldChange(std::string_view replacement);
  void descriptionDidEndEditing();
  void addKeyboardNotifications();
  void removeKeyboardNotifications();
  void willShowKeyboard(const platform::Notification& notification);
  void willHideKeyboard(const platform::Notification& notification);
  std::shared_ptr<platform::View> resizedView() const;

  std::shared_ptr<VSHFeedbackCollectedData> data_;
  bool allowMultilineInputInDescription_;
  // All three choices start on, so the user opts out rather than in; a part the report lacks is
  // still held back by the matching send question.
  bool shouldSendSystemLogs_ = true;
  bool shouldSendScreenshot_ = true;
  bool shouldSendUserAccountInfo_ = true;
  bool showEmptyDescriptionAlert_ = false;
  bool useStandardNavigationBackButton_ = false;
  platform::Color navigationBarTintColor_;
  platform::Color backgroundColor_;
  // Weak, so a delegate that owns this screen doesn't form a cycle that keeps both alive.
  std::weak_ptr<VSHFeedbackSubmissionDelegate> submissionDelegate_;
  std::shared_ptr<platform::PickerView> userPicker_;
  std::optional<float> modalBottomMargin_;
  std::vector<VSHFeedbackTableSection> tableSections_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::TextView> descriptionTextView_;
  std::shared_ptr<platform::Label> ghostText_;
  std::shared_ptr<DescriptionDelegate> descriptionDelegate_;
  std::shared_ptr<VSHFeedbackToolbar> toolbar_;
  std::vector<platform::NotificationToken> keyboardTokens_;
};
