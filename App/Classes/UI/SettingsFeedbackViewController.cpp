/*
 * Collects the user's text and submits it with the build version, the report ids and the logs kept
 * under kLogIdentifier. loadView builds the form and starts the log report request at once, so
 * that it can run while the user types; sending does not wait for it to finish. The request's
 * callbacks only write log lines, and didTapSend reads the ids from the request itself. Keyboard
 * notifications change keyboardHeight_, which the layout step turns into the height of the text
 * view.
 */
#include "App/Classes/UI/SettingsFeedbackViewController.h"

#include <algorithm>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "Shared/Feedback/Classes/VSHFeedback.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "toolbox/CALLogReader.h"
#include "toolbox/VXTLogger.h"
#include "ui-toolkit/dialogs/VELAlertView.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

namespace {

// Text made only of whitespace gives an empty string, which didTapSend relies on to refuse it. For
// two spaces, "hi" and one more space, first is 2 and the last kept index is 3, so 3 - 2 + 1 = 2
// characters remain.
std::string trimmedFeedback(const std::string& text) {
  constexpr const char* kWhitespace = " \t\n\r\v\f";
  const auto first = text.find_first_not_of(kWhitespace);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(kWhitespace) - first + 1);
}

// A newline is added before a line only once some text has gathered, so "a" and "b" give a,
// newline, b with nothing in front.
std::string joinedLines(const std::vector<std::string>& lines) {
  std::string joined;
  for (const auto& line : lines) {
    if (!joined.empty()) joined += "\n";
    joined += line;
  }
  return joined;
}

}  // namespace

std::shared_ptr<SettingsFeedbackViewController> SettingsFeedbackViewController::create(
    std::shared_ptr<SetupPlixDevice> device, Submit submit) {
  return std::make_shared<SettingsFeedbackViewController>(std::move(device), std::move(submit));
}

SettingsFeedbackViewController::SettingsFeedbackViewController(
    std::shared_ptr<SetupPlixDevice> device, Submit submit)
    : device_(std::move(device)), submit_(std::move(submit)) {
  // An empty std::function throws when called, so the default is filled in here and didTapSend can
  // call submit_ without a check.
  if (!submit_)
    submit_ = [](const auto& data) { VSHFeedback::submitFeedbackWithCollectedData(data); };
}

void SettingsFeedbackViewController::loadView() {
  auto view = platform::View::make(platform::Screen::main()->bounds());
  view->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                            platform::AutoresizingFlexibleHeight);
  view->setBackgroundColor(AppBackgroundColor());
  setView(view);

  feedbackTextView_ = platform::View::make<platform::TextView>();
  feedbackTextView_->setFont(AppLargeTextFont());
  feedbackTextView_->setBackgroundColor(platform::Color::clear());
  feedbackTextView_->setEditable(true);
  feedbackTextView_->setScrollEnabled(true);
  view->addSubview(feedbackTextView_);

  title.set(AppLocalizedString("FEEDBACK_TITLE"));
  const auto& item = navigationItem.get();
  // The button's handler holds the screen weakly, because the screen owns the navigation item and
  // a strong pointer back would keep it alive.
  std::weak_ptr<platform::ViewController> weakSelf = shared_from_this();
  item->setRightBarButtonItem(std::make_shared<platform::BarButtonItem>(
      AppPrimaryButtonView(AppLocalizedString("SEND_BUTTON"), [weakSelf](platform::Control&) {
        if (const auto self =
                std::static_pointer_cast<SettingsFeedbackViewController>(weakSelf.lock())) {
          self->didTapSend();
        }
      })));

  const auto app = AppDelegate::shared();
  sendLogReportRequest_ =
      std::make_shared<SendLogReportRequest>(app ? app->userAgent() : "", device_);
  // The delegate is set before execute() so that even a request that ends at once can report its
  // result.
  sendLogReportRequest_->setDelegate(
      std::static_pointer_cast<SettingsFeedbackViewController>(shared_from_this()));
  sendLogReportRequest_->execute();
}

void SettingsFeedbackViewController::viewDidLayoutSubviews() {
  platform::ViewController::viewDidLayoutSubviews();
  const auto bounds = view()->bounds();
  // The text view gives up the keyboard's height but never drops below the minimum: 480 high with
  // a 216 keyboard leaves 264, while 240 high would leave 24 and gets 50 instead.
  const float height = std::max(kMinimumTextHeight, bounds.size.height - keyboardHeight_);
  feedbackTextView_->setFrame({bounds.origin.x, bounds.origin.y, bounds.size.width, height});
}

void SettingsFeedbackViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  // The observers are stored in this screen, so they too capture it weakly. They are registered
  // before viewDidAppear gives the text view focus, which is what brings the keyboard up, so its
  // first notification is not missed.
  std::weak_ptr<platform::ViewController> weakSelf = shared_from_this();
  const auto observe = [&](const char* name, void (SettingsFeedbackViewController::*method)(
                                                 const platform::Notification&)) {
    keyboardObservers_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        name, [weakSelf, method](const platform::Notification& notification) {
          if (const auto self =
                  std::static_pointer_cast<SettingsFeedbackViewController>(weakSelf.lock())) {
            ((*self).*method)(notification);
          }
        }));
  };
  observe(platform::kKeyboardDidShowNotification, &SettingsFeedbackViewController::didShowKeyboard);
  observe(platform::kKeyboardWillHideNotification,
          &SettingsFeedbackViewController::willHideKeyboard);
}

void SettingsFeedbackViewController::viewDidAppear(bool animated) {
  platform::ViewController::viewDidAppear(animated);
  feedbackTextView_->becomeFirstResponder();
}

void SettingsFeedbackViewController::viewDidDisappear(bool animated) {
  platform::ViewController::viewDidDisappear(animated);
  // Empties the list that viewWillAppear fills, so that showing the screen again does not add a
  // second pair of observers to the first.
  keyboardObservers_.clear();
}

void SettingsFeedbackViewController::didShowKeyboard(const platform::Notification& notification) {
  const auto* end =
      notification.userInfoValue<platform::Rect>(platform::kKeyboardFrameEndUserInfoKey);
  // Without an end frame in the notification the previous height stays in force.
  if (!end) return;
  // The frame is converted to this view's coordinates first, because its height is later
  // subtracted from this view's bounds.
  setKeyboardHeight(view()->convertRectFromView(*end, nullptr).size.height);
}

void SettingsFeedbackViewController::willHideKeyboard(const platform::Notification&) {
  setKeyboardHeight(0);
}

void SettingsFeedbackViewController::setKeyboardHeight(float height) {
  // The height is stored before the layout is forced, since viewDidLayoutSubviews reads it during
  // that pass.
  keyboardHeight_ = height;
  view()->setNeedsLayout();
  view()->layoutIfNeeded();
}

// Needs loadView to have run, as it uses the text view and the request without checking them.
// Empty feedback ends in a dialog and leaves the screen open; otherwise the report is submitted
// and the screen is popped.
void SettingsFeedbackViewController::didTapSend() {
  const auto text = trimmedFeedback(feedbackTextView_->text());
  if (text.empty()) {
    const auto dialog = VELAlertView::errorDialog();
    dialog->setTitle(AppLocalizedString("FEEDBACK_ERROR_EMPTY_FEEDBACK"));
    dialog->show();
    return;
  }
  const auto data = VSHFeedbackCollectedData::collectedData();
  data->addProductSpecificDataWithKey("build version: ",
                                      device_ ? device_->buildVersion().value_or("") : "");
  data->addProductSpecificDataWithKey("uuid", sendLogReportRequest_->localReportID());
  // The device's report id is optional, so a report sent before there is one simply lacks this
  // entry; the local id is added in every case.
  if (const auto& deviceReportID = sendLogReportRequest_->deviceReportID())
    data->addProductSpecificDataWithKey("crash_report_id", *deviceReportID);
  const auto logs = CALLogReader(kLogIdentifier).logs();
  if (logs && !logs->empty())
    data->addProductSpecificDataWithKey("tembril log", joinedLines(*logs));
  data->setUserFeedback(text);
  submit_(*data);
  if (const auto navigation = vel_navigationController(*this)) navigation->popViewController(true);
}

// Nothing is passed on to the form here: the ids stay in the request, where didTapSend looks them
// up.
void SettingsFeedbackViewController::networkRequestDidComplete(NetworkRequest&) {
  VXTLogger::sharedLogger()->logInfo(
      "Send feedback request with local ID %@ completed with crash ID %@",
      sendLogReportRequest_->localReportID(), sendLogReportRequest_->deviceReportID().value_or(""));
}

void SettingsFeedbackViewController::networkRequest(NetworkRequest&, const platform::Error&) {
  VXTLogger::sharedLogger()->logInfo("Send feedback request with local ID %@ failed",
                                     sendLogReportRequest_->localReportID());
}
