/*
 * Keeps the log apart from the text view that shows it, so that the contents can be set before the
 * view is loaded and replaced afterwards.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

// The system log of a feedback report, read-only.
class VSHFeedbackLogViewerViewController : public platform::ViewController {
 public:
  const std::shared_ptr<platform::TextView>& logText() const { return logText_; }
  const std::optional<std::string>& logContents() const { return logContents_; }
  void setLogContents(std::optional<std::string> contents);

  void loadView() override;
  void viewDidLoad() override;

 private:
  std::shared_ptr<platform::TextView> logText_;
  std::optional<std::string> logContents_;
};
