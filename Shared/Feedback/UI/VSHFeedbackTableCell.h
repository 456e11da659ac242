#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

// A row of the feedback screen: a bold title, an optional wrapped subtitle, an optional check
// mark and an action run when the row is chosen. Its height is fixed when set, else measured
// from its labels.
class VSHFeedbackTableCell : public platform::TableViewCell {
 public:
  using Action = std::function<void(VSHFeedbackTableCell& cell)>;

  static constexpr float kTitleFontSize = 17;
  static constexpr float kSubtitleFontSize = 12;
  static constexpr const char* kCheckMark = "\u2713";

  static std::shared_ptr<VSHFeedbackTableCell> cellWithTitle(const std::string& title,
                                                             Action action);
  static std::shared_ptr<VSHFeedbackTableCell> cellWithTitle(
      const std::string& title, const std::optional<std::string>& subtitle, Action action);

  VSHFeedbackTableCell(platform::TableViewCellStyle style, std::string reuseIdentifier);

  // A check mark at the right edge, and the selected state.
  void setChecked(bool checked);
  bool isChecked() const { return checked_; }
  using platform::TableViewCell::performAction;
  void performAction();
  // The fixed height, else the labels' heights within the table's width less 40, plus 20.
  std::uint32_t heightInTableView(const platform::TableView& tableView) const;
  // 0: measured.
  float height() const { return height_; }
  void setHeight(float height) { height_ = height; }

 private:
  void configure(const std::string& title, const std::optional<std::string>& subtitle,
                 Action action);

  Action actionBlock_;
  float height_ = 0;
  bool checked_ = false;
};
