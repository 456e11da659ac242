/*
 * Builds a text view over the whole page and fills it from the stored log, both when the view
 * loads and when new contents arrive later.
 */
#include "Shared/Feedback/UI/VSHFeedbackLogViewerViewController.h"

#include "Shared/Feedback/Classes/VSHFeedbackLocalizedString.h"
#include "platform/ui/Screen.h"

using namespace platform;

void VSHFeedbackLogViewerViewController::setLogContents(std::optional<std::string> contents) {
  logContents_ = std::move(contents);
  // Before loadView there is no text view; viewDidLoad then shows the stored value.
  if (logText_) logText_->setText(logContents_.value_or(""));
}

void VSHFeedbackLogViewerViewController::loadView() {
  auto root = View::make<View>(Screen::main()->bounds());
  root->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  logText_ = View::make<TextView>(root->bounds());
  logText_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  logText_->setEditable(false);
  root->addSubview(logText_);
  setView(std::move(root));
}

void VSHFeedbackLogViewerViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  title.set(VSHFeedbackLocalizedString::systemLogHeadingString());
  // Missing contents give an empty page, as in the setter.
  logText_->setText(logContents_.value_or(""));
}
