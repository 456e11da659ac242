/*
 * Declares the read-only preview of a report, driven by whichever report was last given to
 * updateCollectedData. The headings, subheadings and two row indices are derived from that report
 * together and must stay in step, because the table methods find each row's content by position.
 * The Send button is supplied from outside and placed in the toolbar, which the toolkit gets as
 * its footer.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Shared/Feedback/Classes/VSHFeedbackCollectedData.h"
#include "Shared/Feedback/UI/VSHFeedbackToolbar.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui-toolkit/navigation/VELUIViewController.h"

// What a feedback report will send: the app's name and version, the device model, the system
// version, and rows for the system log (which opens the log viewer) and the screenshot when the
// report has them. Send is in the toolbar. Main thread only.
class VSHFeedbackPreviewViewController : public platform::ViewController,
                                         public VELUIViewController,
                                         public platform::TableViewDataSource,
                                         public platform::TableViewDelegate {
  // Lets std::make_shared reach the public constructor while steering other code to create().
  struct PassKey {};

 public:
  static constexpr const char* kCellIdentifier = "Cell";
  static constexpr float kScreenshotRowHeight = 160;
  static constexpr float kScreenshotInset = 10;

  static std::shared_ptr<VSHFeedbackPreviewViewController> create();
  explicit VSHFeedbackPreviewViewController(PassKey);

  // Replaces the report shown and its rows.
  void updateCollectedData(std::shared_ptr<VSHFeedbackCollectedData> data);
  // Null until the first updateCollectedData, and the lists below are empty until then, so the
  // table has no rows.
  const std::shared_ptr<VSHFeedbackCollectedData>& data() const { return data_; }
  const std::vector<std::string>& headings() const { return headings_; }
  // Always six entries once a report is set, even when there are only four headings, so take the
  // row count from headings().
  const std::vector<std::string>& subheadings() const { return subheadings_; }
  // -1 when absent.
  std::int32_t systemLogIndex() const { return systemLogIndex_; }
  // Also -1 when absent. When present it is the last row: 5 after a log row, otherwise 4.
  std::int32_t screenshotIndex() const { return screenshotIndex_; }

  const std::shared_ptr<platform::BarButtonItem>& sendButton() const { return sendButton_; }
  // Only stores the button; a toolbar that is already built doesn't pick up the change.
  void setSendButton(std::shared_ptr<platform::BarButtonItem> button) {
    sendButton_ = std::move(button);
  }
  const std::shared_ptr<platform::TableView>& previewTable() const { return previewTable_; }
  // One cell kept for the screen's life rather than recycled; null until viewDidLoad has run.
  const std::shared_ptr<platform::TableViewCell>& screenshotCell() const { return screenshotCell_; }
  const std::shared_ptr<platform::ImageView>& screenshotImageView() const {
    return screenshotImageView_;
  }
  const std::shared_ptr<platform::Label>& viewScreenshotCellTitle() const {
    return viewScreenshotCellTitle_;
  }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  std::optional<ViewPointer> footerView() const override { return toolbar_; }
  // Keeps the view only if it is a VSHFeedbackToolbar.
  bool setFooterView(ViewPointer view) override;
  bool loadFooterViewWithBounds(const Rect& bounds) override;

  std::int32_t numberOfRowsInSection(platform::TableView& tableView, std::int32_t section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(
      platform::TableView& tableView, platform::IndexPath indexPath) override;
  std::optional<float> heightForRowAtIndexPath(platform::TableView& tableView,
                                               platform::IndexPath indexPath) override;
  // Returns true for each row, though only the log row does anything.
  bool didSelectRowAtIndexPath(platform::TableView& tableView,
                               platform::IndexPath indexPath) override;

 private:
  // Splits the table in two: rows up to this one show text, and a row past it is the screenshot.
  std::int32_t lastTextRow() const;
  void loadScreenshotCell();

  std::shared_ptr<VSHFeedbackCollectedData> data_;
  std::vector<std::string> headings_;
  std::vector<std::string> subheadings_;
  // Both indices point into headings_ and are recomputed whenever that list is rebuilt; changing
  // one without the other would put content on the wrong row.
  std::int32_t systemLogIndex_ = -1;
  std::int32_t screenshotIndex_ = -1;
  std::shared_ptr<platform::BarButtonItem> sendButton_;
  std::shared_ptr<platform::TableView> previewTable_;
  std::shared_ptr<platform::TableViewCell> screenshotCell_;
  std::shared_ptr<platform::ImageView> screenshotImageView_;
  std::shared_ptr<platform::Label> viewScreenshotCellTitle_;
  // Null until the toolkit loads or sets a footer; footerView() then returns an optional that has
  // a value, but a null one.
  std::shared_ptr<VSHFeedbackToolbar> toolbar_;
};
