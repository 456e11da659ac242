/*
 * Lets the user describe a problem, choose which private data goes along, preview the result and
 * send it. create() builds the two table sections once from the collected data, and the table
 * methods only read them. The switches change flags and never the data: the send...() methods
 * combine flag and data, and both preview and submission work on a stripped copy. The description
 * reaches the data when editing ends, so editing has to end before sending. On a tablet form sheet
 * the screen also shrinks above the keyboard and grows back.
 */
#include "Shared/Feedback/UI/VSHFeedbackMainViewController.h"

#include "Shared/Feedback/Classes/VSHFeedback.h"
#include "Shared/Feedback/Classes/VSHFeedbackLocalizedString.h"
#include "Shared/Feedback/UI/VSHFeedbackAlert.h"
#include "Shared/Feedback/UI/VSHFeedbackPreviewViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

using namespace platform;
using Strings = VSHFeedbackLocalizedString;

namespace {

constexpr float kPlaceholderGrey = 0.706f;
// In the text box's own coordinates, as the placeholder is a subview of the box.
const Point kPlaceholderOrigin{11, 8};

}  // namespace

// The description box's delegate, apart from the screen so that the screen stays one scroll
// view delegate (the table's).
class VSHFeedbackMainViewController::DescriptionDelegate : public TextViewDelegate {
 public:
  explicit DescriptionDelegate(std::weak_ptr<VSHFeedbackMainViewController> screen)
      : screen_(std::move(screen)) {}

  void textViewDidBeginEditing(TextView&) override {
    if (const auto screen = screen_.lock()) screen->descriptionDidBeginEditing();
  }
  std::optional<bool> textViewShouldChangeText(TextView&, TextRange,
                                               std::string_view replacement) override {
    const auto screen = screen_.lock();
    // With the screen gone there is no rule left to apply, so the change is allowed.
    return screen ? screen->descriptionShouldChange(replacement) : true;
  }
  // Beginning to edit hides the placeholder even in an empty box; this brings it back once the
  // user has typed something and deleted it all.
  void textViewDidChange(TextView& view) override {
    if (const auto screen = screen_.lock())
      screen->placeholderLabel()->setHidden(!view.text().empty());
  }
  void textViewDidEndEditing(TextView&) override {
    if (const auto screen = screen_.lock()) screen->descriptionDidEndEditing();
  }

 private:
  // Weak because the screen owns this delegate; a strong pointer would keep both alive for good.
  std::weak_ptr<VSHFeedbackMainViewController> screen_;
};

std::shared_ptr<VSHFeedbackMainViewController>
VSHFeedbackMainViewController::controllerWithCollectedData(
    std::shared_ptr<VSHFeedbackCollectedData> data) {
  // False makes Return end the editing instead of adding a line.
  return create(std::move(data), false);
}

std::shared_ptr<VSHFeedbackMainViewController> VSHFeedbackMainViewController::create(
    std::shared_ptr<VSHFeedbackCollectedData> data, bool allowMultilineInputInDescription) {
  auto screen = std::make_shared<VSHFeedbackMainViewController>(PassKey{}, std::move(data),
                                                                allowMultilineInputInDescription);
  // Comes before the sections, since feedbackSection() hands this delegate to the text box.
  screen->descriptionDelegate_ = std::make_shared<DescriptionDelegate>(screen);
  // Done here and not in the constructor: the sections take weak pointers to the screen, and
  // shared_from_this works only once a shared_ptr owns it.
  screen->tableSections_ = {screen->feedbackSection(), screen->privacySection()};
  return screen;
}

VSHFeedbackMainViewController::VSHFeedbackMainViewController(
    PassKey, std::shared_ptr<VSHFeedbackCollectedData> data, bool allowMultilineInputInDescription)
    : data_(std::move(data)),
      allowMultilineInputInDescription_(allowMultilineInputInDescription),
      navigationBarTintColor_(VSHFeedback::sharedInstance()->styleSet()->navigationBarTintColor()),
      backgroundColor_(VSHFeedback::sharedInstance()->styleSet()->backgroundColor()) {}

VSHFeedbackMainViewController::~VSHFeedbackMainViewController() = default;

std::shared_ptr<VSHFeedbackMainViewController> VSHFeedbackMainViewController::self() {
  return std::static_pointer_cast<VSHFeedbackMainViewController>(shared_from_this());
}

// Report forwarding.

std::vector<std::shared_ptr<VSHCrashReportData>> VSHFeedbackMainViewController::crashReportDatas()
    const {
  // The list has one entry even without a report; that entry is then null.
  return {data_->crashReport()};
}

void VSHFeedbackMainViewController::setCrashReportDatas(
    const std::vector<std::shared_ptr<VSHCrashReportData>>& reports) {
  // Only the first report can be sent from this screen. Given three, the first goes into the data
  // and the other two are marked handled; an empty list clears the report.
  data_->setCrashReport(reports.empty() ? nullptr : reports.front());
  for (std::size_t i = 1; i < reports.size(); ++i)
    if (reports[i]) reports[i]->setReportStatus(VSHCrashReportData::kStatusHandled);
}

bool VSHFeedbackMainViewController::sendSystemData() const {
  // A set flag is not enough, there must be something to send. The check mark and the stripping
  // both ask this method, so what the row shows and what is sent agree.
  return shouldSendSystemLogs_ && data_->logContents().has_value();
}

bool VSHFeedbackMainViewController::sendScreenshot() const {
  return shouldSendScreenshot_ && data_->screenshot() != nullptr;
}

bool VSHFeedbackMainViewController::sendUserAccountInfo() const {
  // The ID and the email share one switch, and either of them is enough to make it count.
  return shouldSendUserAccountInfo_ &&
         (data_->obfuscatedZirkId().has_value() || data_->userEmail().has_value());
}

std::shared_ptr<VSHFeedbackCollectedData>
VSHFeedbackMainViewController::dataWithPrivateInfoStripped() const {
  // Stripping works on a copy so that data_ stays whole: a user who previews without the
  // screenshot can still switch it on again before sending.
  auto copy = data_->copy();
  if (!sendSystemData()) copy->setLogContents(std::nullopt);
  if (!sendScreenshot()) copy->setScreenshot(nullptr);
  if (!sendUserAccountInfo()) {
    copy->setObfuscatedZirkId(std::nullopt);
    copy->setUserEmail(std::nullopt);
  }
  return copy;
}

// Sections.

VSHFeedbackTableSection VSHFeedbackMainViewController::feedbackSection() {
  auto cell = VSHFeedbackTableCell::cellWithTitle("", {});
  // The cell is only a frame for the text box, so its own label must not show.
  cell->textLabel()->setHidden(true);
  cell->setHeight(kDescriptionHeight);
  // Laid out at its row's size first, so that the box inside follows the row from there.
  cell->setFrame({0, 0, Screen::main()->bounds().width(), kDescriptionHeight});
  // The content view needs its final bounds now, because the text box's frame is derived from them
  // just below.
  cell->layoutIfNeeded();
  cell->setBackgroundColor(Color::white(1));
  const auto& content = cell->contentView();
  content->setBackgroundColor(Color::white(1));

  descriptionTextView_ =
      View::make<TextView>(content->bounds().insetBy(kDescriptionInset, kDescriptionInset));
  descriptionTextView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  descriptionTextView_->setFont(Font::systemFont(kDescriptionFontSize));
  descriptionTextView_->setAccessibilityIdentifier(std::string(kFeedbackBoxIdentifier));
  // Text already in the data is kept, so the box may start filled.
  descriptionTextView_->setText(data_->userFeedback().value_or(""));
  descriptionTextView_->setDelegate(descriptionDelegate_);
  content->addSubview(descriptionTextView_);

  ghostText_ = View::make<Label>();
  ghostText_->setText(Strings::descriptionPlaceholderString());
  ghostText_->setBackgroundColor(Color::clear());
  ghostText_->setTextColor(Color::rgba(kPlaceholderGrey, kPlaceholderGrey, kPlaceholderGrey));
  ghostText_->sizeToFit();
  // Moves the label while keeping the size that sizeToFit found.
  ghostText_->setFrame({kPlaceholderOrigin, ghostText_->bounds().size});
  // A tap on the placeholder has to reach the text box and start editing.
  ghostText_->setUserInteractionEnabled(false);
  ghostText_->setHidden(!descriptionTextView_->text().empty());
  // The box is announced by the placeholder's text, also while the placeholder itself is hidden.
  descriptionTextView_->setAccessibilityLabel(ghostText_->text());
  descriptionTextView_->addSubview(ghostText_);

  return VSHFeedbackTableSection({cell}, Strings::feedbackMainHeadingString());
}

// Makes a row with a check mark for one kind of private data. The flag and the method that decides
// on sending come in as member pointers, so one action serves every such row.
std::shared_ptr<VSHFeedbackTableCell> VSHFeedbackMainViewController::choiceCell(
    const std::string& title, const std::string& subtitle, Flag flag, SendQuestion send) {
  // The screen holds the cell and the cell holds this action, so a strong pointer would form a
  // cycle.
  std::weak_ptr<VSHFeedbackMainViewController> weakSelf = self();
  auto cell = VSHFeedbackTableCell::cellWithTitle(
      title, subtitle, [weakSelf, flag, send](VSHFeedbackTableCell& tapped) {
        const auto screen = weakSelf.lock();
        if (!screen) return;
        (*screen).*flag = !((*screen).*flag);
        // Asked again after the flip and not copied from the flag: if the data has gone, turning
        // the flag on still leaves the row unchecked.
        tapped.setChecked(((*screen).*send)());
      });
  cell->setChecked((this->*send)());
  return cell;
}

// Offers a switch only for data that is there. With a log and an email but no screenshot the rows
// are the log, the account and the privacy policy.
VSHFeedbackTableSection VSHFeedbackMainViewController::privacySection() {
  std::vector<std::shared_ptr<VSHFeedbackTableCell>> cells;
  if (data_->logContents())
    cells.push_back(choiceCell(Strings::includeSystemDataHeadingString(),
                               Strings::includeSystemDataSubtextString(),
                               &VSHFeedbackMainViewController::shouldSendSystemLogs_,
                               &VSHFeedbackMainViewController::sendSystemData));
  if (data_->screenshot())
    cells.push_back(choiceCell(Strings::includeScreenshotHeadingString(),
                               Strings::includeScreenshotSubtextString(),
                               &VSHFeedbackMainViewController::shouldSendScreenshot_,
                               &VSHFeedbackMainViewController::sendScreenshot));
  if (data_->obfuscatedZirkId() || data_->userEmail())
    cells.push_back(choiceCell(Strings::includeUserAccountHeadingString(),
                               Strings::includeUserAccountSubtextString(),
                               &VSHFeedbackMainViewController::shouldSendUserAccountInfo_,
                               &VSHFeedbackMainViewController::sendUserAccountInfo));
  std::weak_ptr<VSHFeedbackMainViewController> weakSelf = self();
  // Added without a condition, so the section is never empty.
  cells.push_back(
      VSHFeedbackTableCell::cellWithTitle(Strings::privacyPolicyHeadingString(), [weakSelf](auto&) {
        if (const auto screen = weakSelf.lock()) screen->displayPrivacyAlert();
      }));
  return VSHFeedbackTableSection(std::move(cells), Strings::privacyPolicyHeadingString());
}

void VSHFeedbackMainViewController::displayPrivacyAlert() {
  // Without a second title there is only the OK button, and no answer is needed.
  VSHFeedbackAlert::show(Strings::privacyPolicyHeadingString(), Strings::privacyBodyString(),
                         Strings::okString(), std::nullopt);
}

// Views.

void VSHFeedbackMainViewController::loadView() {
  auto root = View::make<View>(Screen::main()->bounds());
  root->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  tableView_ = View::make<TableView>(root->bounds(), TableViewStyle::Grouped);
  tableView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  auto background = View::make<View>(tableView_->bounds());
  // The colour was read from the style set in the constructor; a style change after that does not
  // reach this value.
  background->setBackgroundColor(backgroundColor_);
  tableView_->setBackgroundView(std::move(background));
  tableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self()));
  tableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self()));
  root->addSubview(tableView_);
  setView(std::move(root));

  loadButtons();
  if (userPicker_) {
    // Parks the picker just below the visible area: on a screen 480 high its top goes to 480, with
    // its size and x position kept.
    const Rect screen = Screen::main()->bounds();
    Rect frame = userPicker_->frame();
    frame.origin.y = screen.maxY();
    userPicker_->setFrame(frame);
  }
}

std::vector<std::shared_ptr<BarButtonItem>> VSHFeedbackMainViewController::toolbarItems() {
  auto preview =
      std::make_shared<BarButtonItem>(Strings::previewString(), BarButtonItemStyle::Bordered);
  preview->setTarget(shared_from_this(), kPreviewAction);
  // The flexible space pushes Preview and Send to opposite ends.
  return {preview, std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace),
          sendButton()};
}

// Makes a new item on each call, as the footer and the preview each need one. Both target this
// screen, so sending from the preview also runs the checks in submitButtonDidTap().
std::shared_ptr<BarButtonItem> VSHFeedbackMainViewController::sendButton() {
  auto send = std::make_shared<BarButtonItem>(Strings::sendString(), BarButtonItemStyle::Done);
  send->setTarget(shared_from_this(), kSubmitAction);
  return send;
}

void VSHFeedbackMainViewController::loadButtons() {
  const auto& item = navigationItem.get();
  // With the standard back button no Cancel is added, and so nothing in this bar leads to
  // backButtonDidTap().
  if (!useStandardNavigationBackButton_) {
    auto cancel = std::make_shared<BarButtonItem>(
        VSHFeedback::localizedString("CANCEL_BUTTON_TITLE", "Cancel"),
        BarButtonItemStyle::Bordered);
    cancel->setTarget(shared_from_this(), kBackAction);
    item->setLeftBarButtonItem(std::move(cancel));
  }
  item->backBarButtonItem.set(
      std::make_shared<BarButtonItem>(Strings::backString(), BarButtonItemStyle::Plain));
}

bool VSHFeedbackMainViewController::setFooterView(ViewPointer view) {
  // Any other kind of view, or null, leaves the toolbar empty; the call still counts as handled.
  toolbar_ = std::dynamic_pointer_cast<VSHFeedbackToolbar>(view);
  return true;
}

bool VSHFeedbackMainViewController::loadFooterViewWithBounds(const Rect& bounds) {
  auto toolbar = View::make<VSHFeedbackToolbar>(bounds);
  toolbar->setItems(toolbarItems());
  // The items are set first so that the fitted size can take them into account.
  toolbar->sizeToFit();
  toolbar_ = std::move(toolbar);
  return true;
}

void VSHFeedbackMainViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  // Fills the table when it has no sections yet; on the way back from the preview it is normally
  // left as it is.
  if (tableView_->numberOfSections() == 0) tableView_->reloadData();
  if (const auto navigation = vel_navigationController(*this))
    navigation->setFooterViewHidden(false, false);
  // Checked on each appearance, since the answer depends on how the screen is presented at that
  // time. viewWillDisappear undoes it.
  if (isPresentedAsModalForm()) addKeyboardNotifications();
}

void VSHFeedbackMainViewController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  // Needs no check, as clearing an empty list of tokens does nothing.
  removeKeyboardNotifications();
}

// Actions.

bool VSHFeedbackMainViewController::canPerformAction(std::string_view action,
                                                     const Responder* sender) const {
  // Keep these names in step with performAction, which turns them into calls.
  return action == kPreviewAction || action == kSubmitAction || action == kBackAction ||
         ViewController::canPerformAction(action, sender);
}

void VSHFeedbackMainViewController::performAction(std::string_view action, Responder* sender) {
  if (action == kPreviewAction) {
    previewButtonDidTap();
  } else if (action == kSubmitAction) {
    submitButtonDidTap();
  } else if (action == kBackAction) {
    backButtonDidTap();
  } else {
    ViewController::performAction(action, sender);
  }
}

void VSHFeedbackMainViewController::submitButtonDidTap() {
  // Ending the editing makes the delegate write the text into data_. Without this step, words
  // typed just before the tap would be missing from the report.
  if (descriptionTextView_->isFirstResponder()) descriptionTextView_->resignFirstResponder();
  // Only an empty box leads to the question, and only if it is enabled. Button 1 goes straight to
  // submitFeedback(), so the question is not asked twice; button 0 leaves the screen open.
  if (descriptionTextView_->text().empty() && showEmptyDescriptionAlert_) {
    std::weak_ptr<VSHFeedbackMainViewController> weakSelf = self();
    VSHFeedbackAlert::show(Strings::sendWithoutDescriptionTitleString(),
                           Strings::sendWithoutDescriptionString(), Strings::noString(),
                           Strings::yesString(), [weakSelf](std::int32_t index) {
                             const auto screen = weakSelf.lock();
                             if (screen && index == 1) screen->submitFeedback();
                           });
    return;
  }
  submitFeedback();
}

void VSHFeedbackMainViewController::submitFeedback() {
  auto stripped = dataWithPrivateInfoStripped();
  // The delegate sees the data after stripping, so it does not receive what the user switched off.
  // It may return other data, or null to stop the submission.
  if (const auto delegate = submissionDelegate())
    stripped = delegate->willSubmitCollectedData(stripped);
  if (stripped) VSHFeedback::submitFeedbackWithCollectedData(*stripped);
  // Closes the screen even when the delegate stopped the submission.
  dismissViewController(true);
}

void VSHFeedbackMainViewController::backButtonDidTap() {
  // Backing out settles the report, as declining the offer does.
  if (const auto& report = data_->crashReport())
    report->setReportStatus(VSHCrashReportData::kStatusHandled);
  dismissViewController(true);
}

void VSHFeedbackMainViewController::previewButtonDidTap() {
  auto preview = VSHFeedbackPreviewViewController::create();
  preview->setSendButton(sendButton());
  // The preview gets the same stripped copy a submission would start from, so switched-off data
  // does not appear in it.
  preview->updateCollectedData(dataWithPrivateInfoStripped());
  preview->setPreferredContentSize(preferredContentSize());
  // The preview can only be pushed; outside a navigation controller it is dropped.
  if (const auto navigation = vel_navigationController(*this))
    navigation->pushViewController(preview, true);
}

// Description.

void VSHFeedbackMainViewController::descriptionDidBeginEditing() {
  ghostText_->setHidden(true);
  // Row 0 of section 0 is the description, the first section made in create().
  tableView_->scrollToRowAtIndexPath({0, 0}, TableViewScrollPosition::Top, true);
}

bool VSHFeedbackMainViewController::descriptionShouldChange(std::string_view replacement) {
  // Catches only a replacement that is exactly one newline, such as the Return key: editing ends
  // and the newline is refused. A pasted "a\nb" is more than that and goes in.
  if (allowMultilineInputInDescription_ || replacement != "\n") return true;
  descriptionTextView_->resignFirstResponder();
  return false;
}

void VSHFeedbackMainViewController::descriptionDidEndEditing() {
  const std::string text = descriptionTextView_->text();
  // An empty box is stored as an empty string, not as a missing value.
  data_->setUserFeedback(text);
  ghostText_->setHidden(!text.empty());
}

// Table.

std::optional<std::int32_t> VSHFeedbackMainViewController::numberOfSectionsInTableView(TableView&) {
  // The sections, the rows and their cells come from tableSections_, so its order is the order on
  // the screen.
  return static_cast<std::int32_t>(tableSections_.size());
}

std::int32_t VSHFeedbackMainViewController::numberOfRowsInSection(TableView&,
                                                                  std::int32_t section) {
  return static_cast<std::int32_t>(
      tableSections_.at(static_cast<std::size_t>(section)).numberOfCells());
}

std::shared_ptr<TableViewCell> VSHFeedbackMainViewController::cellForRowAtIndexPath(
    TableView&, IndexPath indexPath) {
  // Hands out the stored cell itself and no recycled one, which keeps the typed text and the check
  // marks when a row scrolls away.
  return tableSections_.at(static_cast<std::size_t>(indexPath.section))
      .cellAtIndex(static_cast<std::size_t>(indexPath.row));
}

std::optional<std::string> VSHFeedbackMainViewController::titleForHeaderInSection(
    TableView&, std::int32_t section) {
  return tableSections_.at(static_cast<std::size_t>(section)).headerTitle();
}

std::optional<float> VSHFeedbackMainViewController::heightForRowAtIndexPath(TableView& tableView,
                                                                            IndexPath indexPath) {
  return static_cast<float>(
      tableSections_.at(static_cast<std::size_t>(indexPath.section))
          .heightForCellAtIndex(static_cast<std::size_t>(indexPath.row), tableView));
}

bool VSHFeedbackMainViewController::didSelectRowAtIndexPath(TableView&, IndexPath indexPath) {
  // A copy: the action may rebuild the sections.
  const auto cell = tableSections_.at(static_cast<std::size_t>(indexPath.section))
                        .cellAtIndex(static_cast<std::size_t>(indexPath.row));
  cell->performAction();
  return true;
}

// Keyboard on a tablet form sheet.

bool VSHFeedbackMainViewController::isPresentedAsModalForm() const {
  // Elsewhere than on a tablet the keyboard handling stays off. On a tablet either this screen or
  // its navigation controller must have the form sheet style and a presenter of its own; the style
  // alone is not enough.
  if (Screen::main()->idiom() != UserInterfaceIdiom::Pad) return false;
  const auto navigation = vel_navigationController(*this);
  const bool formSheet = modalPresentationStyle() == ModalPresentationStyle::FormSheet;
  const bool navigationFormSheet =
      navigation && navigation->modalPresentationStyle() == ModalPresentationStyle::FormSheet;
  return (formSheet && presentingViewController()) ||
         (navigationFormSheet && navigation->presentingViewController());
}

std::shared_ptr<ViewController> VSHFeedbackMainViewController::safePresentingViewController()
    const {
  // The presenter's view is the common space in which willShowKeyboard() compares frames; a parent
  // will do if there is no presenter.
  if (auto presenting = presentingViewController()) return presenting;
  return parentViewController();
}

std::shared_ptr<View> VSHFeedbackMainViewController::resizedView() const {
  // The navigation controller's view comes first because it includes the bars, so the footer moves
  // up with the rest. viewIfLoaded avoids loading a view just to resize it.
  if (const auto navigation = vel_navigationController(*this)) return navigation->view();
  return viewIfLoaded();
}

void VSHFeedbackMainViewController::addKeyboardNotifications() {
  // The tokens double as a sign that observing is on, so a second appearance does not register the
  // handlers twice.
  if (!keyboardTokens_.empty()) return;
  auto& center = NotificationCenter::defaultCenter();
  std::weak_ptr<VSHFeedbackMainViewController> weakSelf = self();
  keyboardTokens_.push_back(
      center.addObserver(kKeyboardWillShowNotification, [weakSelf](const Notification& note) {
        if (const auto screen = weakSelf.lock()) screen->willShowKeyboard(note);
      }));
  keyboardTokens_.push_back(
      center.addObserver(kKeyboardWillHideNotification, [weakSelf](const Notification& note) {
        if (const auto screen = weakSelf.lock()) screen->willHideKeyboard(note);
      }));
}

void VSHFeedbackMainViewController::removeKeyboardNotifications() {
  // Dropping the tokens is what ends the observing.
  keyboardTokens_.clear();
}

// Shortens the view by the part the keyboard covers. Say its container is 1024 high, the view runs
// from 202 to 822 and the keyboard's top is at 672: the overlap is 822 - 672 = 150, so the height
// goes from 620 to 470. The bottom margin kept for later is 1024 - 822 = 202.
void VSHFeedbackMainViewController::willShowKeyboard(const Notification& note) {
  const auto* end = note.userInfoValue<Rect>(kKeyboardFrameEndUserInfoKey);
  const auto* duration = note.userInfoValue<double>(kKeyboardAnimationDurationUserInfoKey);
  const auto* curve = note.userInfoValue<ViewAnimationCurve>(kKeyboardAnimationCurveUserInfoKey);
  const auto view = resizedView();
  const auto presenting = safePresentingViewController();
  // Every value is needed for the sum or the animation; if one is missing the view keeps its size.
  if (!end || !duration || !curve || !view || !view->superview() || !presenting) return;
  const auto space = presenting->view();
  const Rect keyboard = space->convertRectFromView(*end, nullptr);
  // The view's frame is in its container's coordinates and the keyboard's is not, so both are
  // brought into the presenter's space before they are compared.
  const Rect frame = view->superview()->convertRectToView(view->frame(), space.get());
  const float overlap = frame.maxY() - keyboard.minY();
  if (overlap <= 0) return;
  // Recorded only for the first shrink. If the keyboard then grows by 50, the view shrinks again,
  // and measuring anew would save the already raised bottom edge as the original one.
  if (!modalBottomMargin_)
    modalBottomMargin_ = view->superview()->bounds().height() - view->frame().maxY();
  Rect shrunk = view->frame();
  // Only the height changes, so the top edge stays where it is.
  shrunk.size.height -= overlap;
  View::beginAnimations();
  View::setAnimationDuration(*duration);
  View::setAnimationCurve(*curve);
  view->setFrame(shrunk);
  View::commitAnimations();
}

// Restores the height from the saved margin and not from the overlap, so several shrinks are
// undone in one step. In the example of willShowKeyboard(), 1024 - 202 - 202 gives back 620.
void VSHFeedbackMainViewController::willHideKeyboard(const Notification& note) {
  const auto* duration = note.userInfoValue<double>(kKeyboardAnimationDurationUserInfoKey);
  const auto* curve = note.userInfoValue<ViewAnimationCurve>(kKeyboardAnimationCurveUserInfoKey);
  const auto view = resizedView();
  // No saved margin means the view was never shortened, so there is nothing to restore.
  if (!duration || !curve || !modalBottomMargin_ || !view || !view->superview()) return;
  Rect frame = view->frame();
  // Uses the container's height as it is now, so the margin also holds if the container has
  // changed size meanwhile.
  frame.size.height = view->superview()->bounds().height() - *modalBottomMargin_ - frame.minY();
  View::beginAnimations();
  View::setAnimationDuration(*duration);
  View::setAnimationCurve(*curve);
  view->setFrame(frame);
  View::commitAnimations();
  // Lets the next keyboard measure the margin afresh.
  modalBottomMargin_.reset();
}
