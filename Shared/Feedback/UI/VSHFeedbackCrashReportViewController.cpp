/*
 * Shows one crash report with a box for the user's words, then sends it or lets it go. Feedback
 * data may arrive before or after the views exist: the setters store it and refresh the text only
 * if the box is there, and viewDidLoad fills in what came earlier. loadView makes the views
 * without positions, and layOut places them on appearance and after layout passes. The bar buttons
 * come back by action name through performAction, and both ways out mark the report handled before
 * closing.
 */
#include "Shared/Feedback/UI/VSHFeedbackCrashReportViewController.h"

#include <cmath>

#include "Shared/Feedback/Classes/VSHDevice.h"
#include "Shared/Feedback/Classes/VSHFeedback.h"
#include "Shared/Feedback/Classes/VSHFeedbackLocalizedString.h"
#include "platform/core/Format.h"
#include "platform/ui/Screen.h"

using namespace platform;
using Strings = VSHFeedbackLocalizedString;

namespace {

// The comparison is strictly greater: 30199 itself keeps the default style and 30200 gets the form
// sheet.
constexpr std::uint32_t kFormSheetFromVersion = 30199;
// The text box background: stretched along the middle column and its 26th row of 31.
constexpr const char* kTextBoxImage = "feedback-text-field-bg";
constexpr int kTextBoxStretchRow = 25;

float margin() {
  return Screen::main()->idiom() == UserInterfaceIdiom::Pad ? 20 : 10;
}

}  // namespace

VSHFeedbackCrashReportViewController::VSHFeedbackCrashReportViewController() {
  if (VSHDevice::currentDevice()->iPhoneOSVersion() > kFormSheetFromVersion)
    setModalPresentationStyle(ModalPresentationStyle::FormSheet);
}

std::shared_ptr<VSHCrashReportData> VSHFeedbackCrashReportViewController::crashReport() const {
  // Null without feedback data, so the button actions test the result before they mark it.
  return feedbackData_ ? feedbackData_->crashReport() : nullptr;
}

void VSHFeedbackCrashReportViewController::setCrashReport(
    std::shared_ptr<VSHCrashReportData> report) {
  // Existing feedback data is changed in place, so other holders of the same object see the new
  // report too. The text has to be set again because the view keeps its own copy.
  if (feedbackData_) {
    feedbackData_->setCrashReport(std::move(report));
    if (systemDataView_) systemDataView_->setText(feedbackData_->userFacingDescription());
  } else {
    setFeedbackData(VSHFeedbackCollectedData::collectedDataWithCrashReport(std::move(report)));
  }
}

void VSHFeedbackCrashReportViewController::setFeedbackData(
    std::shared_ptr<VSHFeedbackCollectedData> data) {
  feedbackData_ = std::move(data);
  // Clearing the data with null leaves the text that is already on the screen.
  if (systemDataView_ && feedbackData_)
    systemDataView_->setText(feedbackData_->userFacingDescription());
}

void VSHFeedbackCrashReportViewController::presentInViewController(
    const std::shared_ptr<ViewController>& controller) {
  // shared_from_this needs a shared_ptr owner, so this cannot be called on an object held in
  // another way.
  controller->presentViewController(shared_from_this(), false);
}

std::shared_ptr<Label> VSHFeedbackCrashReportViewController::makeLabel(const std::string& text,
                                                                       float fontSize) const {
  auto label = View::make<Label>();
  label->setBackgroundColor(Color::clear());
  // Zero means no limit on lines, so long text wraps and layOut can measure its full height.
  label->setNumberOfLines(0);
  label->setFont(Font::systemFont(fontSize));
  label->setText(text);
  return label;
}

std::shared_ptr<TextView> VSHFeedbackCrashReportViewController::makeTextBox(
    const std::shared_ptr<View>& root) {
  auto box = View::make<TextView>();
  box->setBackgroundColor(Color::clear());
  const auto resources = VSHFeedback::sharedInstance()->resources();
  // Without the image the box still works, only with no background drawn.
  if (const auto image = Image::named(kTextBoxImage, resources, Screen::main()->scale())) {
    auto background = View::make<ImageView>();
    // Caps are in points: half the width at every scale.
    background->setImage(
        image->stretchable(static_cast<int>(image->size().width / 2), kTextBoxStretchRow));
    // Touches have to reach the text view and not the picture.
    background->setUserInteractionEnabled(false);
    background->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // Index 0 puts the picture behind the box's other subviews.
    box->insertSubview(background, 0);
  }
  root->addSubview(box);
  return box;
}

void VSHFeedbackCrashReportViewController::loadView() {
  auto root = View::make<View>(Screen::main()->bounds());
  root->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleBottomMargin);
  root->setBackgroundColor(Color::rgba(0.86f, 0.88f, 0.90f));
  // The style is read only here, so it must be set before the view loads to have an effect.
  const bool black = titleBarStyle_ == kBarStyleBlack;

  titlebar_ = View::make<View>();
  titlebar_->setBackgroundColor(black ? Color::black() : Color::white(0.9f));
  titleLabel_ = View::make<Label>();
  titleLabel_->setBackgroundColor(Color::clear());
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_->setFont(Font::boldSystemFont(20));
  titleLabel_->setTextColor(black ? Color::white(1) : Color::black());
  titleLabel_->setText(format(Strings::problemReportFormatString(),
                              VSHFeedback::sharedInstance()->appDisplayName()));
  titlebar_->addSubview(titleLabel_);
  root->addSubview(titlebar_);

  systemDataLabel_ = makeLabel(Strings::problemAndSystemInformationString(), 14);
  root->addSubview(systemDataLabel_);
  systemDataView_ = makeTextBox(root);
  systemDataView_->setEditable(false);
  systemDataView_->setFont(Font::systemFont(12));
  systemDataView_->setTextColor(Color::white(0.2f));
  feedbackLabel_ = makeLabel(Strings::pleaseDescribeString(), 14);
  root->addSubview(feedbackLabel_);
  feedbackView_ = makeTextBox(root);
  feedbackView_->setEditable(true);
  feedbackView_->setFont(Font::systemFont(14));
  legalLabel_ = makeLabel(Strings::yourReportWillHelpString(), 12);
  legalLabel_->setTextColor(Color::white(0.2f));
  root->addSubview(legalLabel_);

  toolbar_ = View::make<VSHFeedbackToolbar>();
  toolbar_->setBackgroundColor(black ? Color::black() : Color::white(0.9f));
  auto cancel = std::make_shared<BarButtonItem>(BarButtonSystemItem::Cancel);
  // The target is this object and the action a name, which performAction turns back into a method
  // call.
  cancel->setTarget(shared_from_this(), kCloseAction);
  auto send = std::make_shared<BarButtonItem>(Strings::sendString(), BarButtonItemStyle::Done);
  send->setTarget(shared_from_this(), kSendAction);
  toolbar_->setItems(
      {cancel, std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace), send});
  root->addSubview(toolbar_);
  setView(std::move(root));
}

void VSHFeedbackCrashReportViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  // Covers data that was set before there was a text view to show it.
  if (feedbackData_) systemDataView_->setText(feedbackData_->userFacingDescription());
}

void VSHFeedbackCrashReportViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  layOut();
}

void VSHFeedbackCrashReportViewController::viewDidLayoutSubviews() {
  ViewController::viewDidLayoutSubviews();
  layOut();
}

// Works from both ends: the bottom views are stacked upwards from the toolbar, and the system text
// gets the room left over. Take a 320 by 480 phone view with margin 10, a toolbar 44 high, a legal
// text 30 high and labels 17 high. The legal text starts at 396, the feedback box at 306 and its
// label at 284. The system label ends at 71, its box starts at 76 and is 284 - 10 - 76 = 198 high.
void VSHFeedbackCrashReportViewController::layOut() {
  const auto& root = view();
  const float m = margin();
  // On a phone the presentation gives the view the screen.
  if (Screen::main()->idiom() == UserInterfaceIdiom::Pad) {
    // On a tablet the view takes its container's size first, as the measures below are read from
    // its bounds.
    if (const auto parent = root->superview()) root->setFrame(parent->bounds());
  }
  const float width = root->bounds().width();
  const float height = root->bounds().height();
  const float inner = width - 2 * m;
  const auto fit = [inner](Label& label) {
    // The width is capped as well: a label that asks for 340 where 300 is free gets 300.
    const Size size = label.sizeThatFits({inner, 0});
    return Size{std::min(size.width, inner), size.height};
  };

  titlebar_->setFrame({0, 0, width, kTitleBarHeight});
  titleLabel_->setFrame(titlebar_->bounds());
  // Needed before the rest, since the legal text is placed from the toolbar's top edge.
  const float toolbarHeight = toolbar_->sizeThatFits({width, 0}).height;
  toolbar_->setFrame({0, height - toolbarHeight, width, toolbarHeight});

  const Size legal = fit(*legalLabel_);
  legalLabel_->setFrame({{m, toolbar_->frame().minY() - m - legal.height}, legal});
  feedbackView_->setFrame(
      {m, legalLabel_->frame().minY() - m - kFeedbackViewHeight, inner, kFeedbackViewHeight});
  const Size feedback = fit(*feedbackLabel_);
  feedbackLabel_->setFrame(
      {{m, feedbackView_->frame().minY() - kLabelGap - feedback.height}, feedback});
  const Size system = fit(*systemDataLabel_);
  systemDataLabel_->setFrame({{m, m + kTitleBarHeight}, system});
  const float systemTop = systemDataLabel_->frame().maxY() + kLabelGap;
  // On a short view the fixed parts can use up the height; the box then gets zero and not a
  // negative height.
  systemDataView_->setFrame(
      {m, systemTop, inner, std::max(0.0f, feedbackLabel_->frame().minY() - m - systemTop)});
  // The background picture is found by its type, so an image view added to either box would be
  // stretched over it too.
  for (const auto& box : {systemDataView_, feedbackView_})
    for (const auto& subview : box->subviews())
      if (std::dynamic_pointer_cast<ImageView>(subview)) subview->setFrame(box->bounds());
}

std::uint32_t VSHFeedbackCrashReportViewController::supportedInterfaceOrientations() const {
  if (Screen::main()->idiom() == UserInterfaceIdiom::Pad)
    return ViewController::supportedInterfaceOrientations();
  return InterfaceOrientationMaskPortrait;
}

bool VSHFeedbackCrashReportViewController::canPerformAction(std::string_view action,
                                                            const Responder* sender) const {
  // These names must match the ones performAction handles.
  return action == kCloseAction || action == kSendAction ||
         ViewController::canPerformAction(action, sender);
}

void VSHFeedbackCrashReportViewController::performAction(std::string_view action,
                                                         Responder* sender) {
  if (action == kCloseAction) {
    closeButtonAction();
  } else if (action == kSendAction) {
    sendButtonAction();
  } else {
    ViewController::performAction(action, sender);
  }
}

void VSHFeedbackCrashReportViewController::closeButtonAction() {
  if (const auto report = crashReport())
    report->setReportStatus(VSHCrashReportData::kStatusHandled);
  close();
}

void VSHFeedbackCrashReportViewController::sendButtonAction() {
  if (feedbackData_) {
    // What the user typed is the report's description; an empty box keeps the report's own.
    if (feedbackView_ && !feedbackView_->text().empty())
      feedbackData_->setUserFeedback(feedbackView_->text());
    // Without feedback data nothing is submitted, but the screen still closes.
    VSHFeedback::submitFeedbackWithCollectedData(*feedbackData_);
  }
  if (const auto report = crashReport())
    report->setReportStatus(VSHCrashReportData::kStatusHandled);
  close();
}

void VSHFeedbackCrashReportViewController::close() {
  auto presenter = presentingViewController();
  // With neither a presenter nor a parent there is nobody to dismiss the screen, and it stays.
  if (!presenter) presenter = parentViewController();
  if (presenter) presenter->dismissViewController(true);
}
