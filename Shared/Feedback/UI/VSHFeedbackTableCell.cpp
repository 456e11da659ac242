/*
 * Builds the feedback screen's rows, shows their check mark, runs their action and measures their
 * height. Both factories end in configure, which fills the labels of a cell that already exists,
 * so a row made through the constructor alone has no title or action from here. Measuring reads
 * the labels' text and fonts, so it has to follow configure.
 */
#include "Shared/Feedback/UI/VSHFeedbackTableCell.h"

#include <cmath>

#include "platform/text/Font.h"
#include "platform/ui/Label.h"

using namespace platform;

std::shared_ptr<VSHFeedbackTableCell> VSHFeedbackTableCell::cellWithTitle(const std::string& title,
                                                                          Action action) {
  return cellWithTitle(title, std::nullopt, std::move(action));
}

std::shared_ptr<VSHFeedbackTableCell> VSHFeedbackTableCell::cellWithTitle(
    const std::string& title, const std::optional<std::string>& subtitle, Action action) {
  // The style is fixed when the cell is built, so it is chosen first. A subtitle that is present
  // but empty still picks Subtitle.
  const auto style = subtitle ? TableViewCellStyle::Subtitle : TableViewCellStyle::Default;
  auto cell = View::make<VSHFeedbackTableCell>({}, style, "");
  cell->configure(title, subtitle, std::move(action));
  return cell;
}

VSHFeedbackTableCell::VSHFeedbackTableCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void VSHFeedbackTableCell::configure(const std::string& title,
                                     const std::optional<std::string>& subtitle, Action action) {
  actionBlock_ = std::move(action);
  setSelectionStyle(TableViewCellSelectionStyle::None);
  textLabel()->setText(title);
  textLabel()->setFont(Font::boldSystemFont(kTitleFontSize));
  if (subtitle && detailTextLabel()) {
    detailTextLabel()->setText(*subtitle);
    detailTextLabel()->setFont(Font::systemFont(kSubtitleFontSize));
    detailTextLabel()->setNumberOfLines(0);
  }
}

void VSHFeedbackTableCell::setChecked(bool checked) {
  checked_ = checked;
  if (checked) {
    auto mark = View::make<Label>();
    mark->setText(kCheckMark);
    mark->setBackgroundColor(Color::clear());
    mark->sizeToFit();
    setAccessoryView(std::move(mark));
  } else {
    setAccessoryView(nullptr);
  }
  setSelected(checked);
}

// A row whose action is null does nothing.
void VSHFeedbackTableCell::performAction() {
  // A copy: the action may replace the cell's.
  if (const auto action = actionBlock_) action(*this);
}

std::uint32_t VSHFeedbackTableCell::heightInTableView(const TableView& tableView) const {
  // A set height wins over the labels and loses its fraction: 44.5 gives 44.
  if (height_ != 0) return static_cast<std::uint32_t>(height_);
  const Size limit{tableView.bounds().width() - 40, 0};
  float total = textLabel()->sizeThatFits(limit).height;
  if (detailTextLabel() && !detailTextLabel()->text().empty())
    total += detailTextLabel()->sizeThatFits(limit).height;
  // In a table 320 wide the labels get 280; a title 21 high and a subtitle 30 high give 21 + 30 +
  // 20 = 71.
  return static_cast<std::uint32_t>(total + 20);
}
