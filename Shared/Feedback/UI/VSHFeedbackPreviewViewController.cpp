/*
 * Builds the rows of the report preview and answers the table's questions about them.
 * updateCollectedData turns the report into two parallel lists and two row indices, and the table
 * callbacks read those instead of working the layout out again. Text rows use recycled cells,
 * while the screenshot row uses one cell built in viewDidLoad and filled on each appearance.
 * Selecting the log row pushes the log viewer.
 */
#include "Shared/Feedback/UI/VSHFeedbackPreviewViewController.h"

#include "Shared/Feedback/Classes/VSHDevice.h"
#include "Shared/Feedback/Classes/VSHFeedbackLocalizedString.h"
#include "Shared/Feedback/UI/VSHFeedbackLogViewerViewController.h"
#include "platform/text/Font.h"
#include "platform/ui/Screen.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

using namespace platform;
using Strings = VSHFeedbackLocalizedString;

std::shared_ptr<VSHFeedbackPreviewViewController> VSHFeedbackPreviewViewController::create() {
  // loadView calls shared_from_this, which needs the shared owner made here.
  return std::make_shared<VSHFeedbackPreviewViewController>(PassKey{});
}

VSHFeedbackPreviewViewController::VSHFeedbackPreviewViewController(PassKey) {}

void VSHFeedbackPreviewViewController::updateCollectedData(
    std::shared_ptr<VSHFeedbackCollectedData> data) {
  // The report is dereferenced just below, so it must not be null.
  data_ = std::move(data);
  headings_ = {Strings::applicationNameHeadingString(), Strings::versionHeadingString(),
               Strings::deviceModelHeadingString(), Strings::osVersionHeadingString()};
  // Paired with headings_ by position. The two blanks stand under the log and screenshot headings,
  // which have no detail text.
  subheadings_ = {data_->appName(),
                  data_->bundleVersion(),
                  VSHDevice::currentDevice()->modelVersion().value_or(""),
                  data_->osVersion(),
                  "",
                  ""};
  // Reset first, or a report without a log would keep the row index of the one before it.
  systemLogIndex_ = -1;
  screenshotIndex_ = -1;
  if (data_->logContents()) {
    // The size before the push is the new row's index: 4 after the four fixed rows. A screenshot
    // then gets 5, or 4 when there is no log.
    systemLogIndex_ = static_cast<std::int32_t>(headings_.size());
    headings_.push_back(Strings::systemLogHeadingString());
  }
  if (data_->screenshot()) {
    screenshotIndex_ = static_cast<std::int32_t>(headings_.size());
    headings_.push_back(Strings::screenshotHeadingString());
  }
  // There is no table before loadView; a report set earlier is simply read when the table first
  // loads.
  if (previewTable_) previewTable_->reloadData();
}

// The screenshot, when present, comes last, and rows after this one use its cell. With both extras
// there are six rows and this gives 4; with only a screenshot, five rows give 5 - 2 = 3; with
// neither, 4 - 1 = 3.
std::int32_t VSHFeedbackPreviewViewController::lastTextRow() const {
  if (systemLogIndex_ >= 0) return systemLogIndex_;
  const auto rows = static_cast<std::int32_t>(headings_.size());
  return screenshotIndex_ >= 0 ? rows - 2 : rows - 1;
}

void VSHFeedbackPreviewViewController::loadView() {
  auto root = View::make<View>(Screen::main()->bounds());
  root->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  previewTable_ = View::make<TableView>(root->bounds(), TableViewStyle::Grouped);
  previewTable_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  const auto self = std::static_pointer_cast<VSHFeedbackPreviewViewController>(shared_from_this());
  previewTable_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
  previewTable_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
  root->addSubview(previewTable_);
  setView(std::move(root));
}

void VSHFeedbackPreviewViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  title.set(Strings::previewReportTitleString());
  // Needs previewTable_ from loadView, whose width sizes the cell.
  loadScreenshotCell();
}

void VSHFeedbackPreviewViewController::loadScreenshotCell() {
  screenshotCell_ =
      View::make<TableViewCell>({0, 0, previewTable_->bounds().width(), kScreenshotRowHeight},
                                TableViewCellStyle::Default, "");
  screenshotCell_->setSelectionStyle(TableViewCellSelectionStyle::None);
  const auto& content = screenshotCell_->contentView();
  viewScreenshotCellTitle_ = View::make<Label>();
  viewScreenshotCellTitle_->setFont(Font::boldSystemFont(17));
  viewScreenshotCellTitle_->setBackgroundColor(Color::clear());
  viewScreenshotCellTitle_->setFrame(
      {kScreenshotInset, kScreenshotInset, content->bounds().width() - 2 * kScreenshotInset, 22});
  viewScreenshotCellTitle_->setAutoresizingMask(AutoresizingFlexibleWidth);
  content->addSubview(viewScreenshotCellTitle_);
  // The title ends at 10 + 22 = 32, so the image starts at 42. In a content view 160 high that
  // leaves 160 - 42 - 10 = 108 for it.
  const float imageTop = viewScreenshotCellTitle_->frame().maxY() + kScreenshotInset;
  screenshotImageView_ = View::make<ImageView>(
      Rect{kScreenshotInset, imageTop, content->bounds().width() - 2 * kScreenshotInset,
           content->bounds().height() - imageTop - kScreenshotInset});
  screenshotImageView_->setContentMode(ViewContentMode::ScaleAspectFit);
  screenshotImageView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  content->addSubview(screenshotImageView_);
}

// A view that isn't a VSHFeedbackToolbar leaves toolbar_ null, and the call still returns true.
bool VSHFeedbackPreviewViewController::setFooterView(ViewPointer view) {
  toolbar_ = std::dynamic_pointer_cast<VSHFeedbackToolbar>(view);
  return true;
}

bool VSHFeedbackPreviewViewController::loadFooterViewWithBounds(const Rect& bounds) {
  auto toolbar = View::make<VSHFeedbackToolbar>(bounds);
  // The flexible space comes first and pushes Send to the trailing edge.
  std::vector<std::shared_ptr<BarButtonItem>> items{
      std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace)};
  // Read once, so the button has to be set before the toolkit loads the footer.
  if (sendButton_) items.push_back(sendButton_);
  toolbar->setItems(std::move(items));
  toolbar->sizeToFit();
  toolbar_ = std::move(toolbar);
  return true;
}

void VSHFeedbackPreviewViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  if (const auto navigation = vel_navigationController(*this))
    navigation->setFooterViewHidden(false, false);
  if (screenshotCell_) {
    // The image is taken from the report on each appearance, and a null one clears the view.
    screenshotImageView_->setImage(data_ ? data_->screenshot() : nullptr);
    viewScreenshotCellTitle_->setText(Strings::screenshotHeadingString());
  }
  // Clears the highlight left on the log row when the user comes back from the viewer.
  if (const auto selected = previewTable_->indexPathForSelectedRow())
    previewTable_->deselectRowAtIndexPath(*selected, animated);
}

std::int32_t VSHFeedbackPreviewViewController::numberOfRowsInSection(TableView&, std::int32_t) {
  return static_cast<std::int32_t>(headings_.size());
}

std::shared_ptr<TableViewCell> VSHFeedbackPreviewViewController::cellForRowAtIndexPath(
    TableView& tableView, IndexPath indexPath) {
  if (indexPath.row > lastTextRow()) return screenshotCell_;
  auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
  if (!cell) cell = View::make<TableViewCell>({}, TableViewCellStyle::Subtitle, kCellIdentifier);
  const auto row = static_cast<std::size_t>(indexPath.row);
  cell->textLabel()->setText(headings_.at(row));
  cell->textLabel()->setFont(Font::boldSystemFont(17));
  // Checks the size because headings_ and subheadings_ are separate lists; a heading without a
  // partner gets blank detail text.
  cell->detailTextLabel()->setText(row < subheadings_.size() ? subheadings_[row] : "");
  cell->detailTextLabel()->setFont(Font::systemFont(12));
  // Set for both cases, since a recycled cell may still carry the style of its former row.
  cell->setSelectionStyle(indexPath.row == systemLogIndex_ ? TableViewCellSelectionStyle::Blue
                                                           : TableViewCellSelectionStyle::None);
  return cell;
}

std::optional<float> VSHFeedbackPreviewViewController::heightForRowAtIndexPath(
    TableView&, IndexPath indexPath) {
  if (indexPath.row > lastTextRow() && screenshotCell_) return screenshotCell_->bounds().height();
  return TableViewCell::kDefaultHeight;
}

bool VSHFeedbackPreviewViewController::didSelectRowAtIndexPath(TableView&, IndexPath indexPath) {
  // With no log the index is -1, which no row matches, so the viewer opens only for a real log
  // row.
  if (indexPath.row != systemLogIndex_ || !data_ || !data_->logContents()) return true;
  // As in UIKit, the back button shown over a pushed screen is configured on the screen beneath
  // it, so it is set here before the push.
  navigationItem.get()->backBarButtonItem.set(
      std::make_shared<BarButtonItem>(Strings::backString(), BarButtonItemStyle::Plain));
  auto viewer = std::make_shared<VSHFeedbackLogViewerViewController>();
  viewer->setLogContents(data_->logContents());
  if (const auto navigation = vel_navigationController(*this))
    navigation->pushViewController(viewer, true);
  return true;
}
