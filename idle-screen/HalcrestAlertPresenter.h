#pragma once

#include <functional>

// Shows the manager's dialogs; the screens' toolkit stands behind it.
class HalcrestAlertPresenter {
 public:
  virtual ~HalcrestAlertPresenter() = default;
  // The "settings could not be saved" error dialog with its Cancel and Retry buttons.
  virtual void showSettingsSavingError(std::function<void()> cancel,
                                       std::function<void()> retry) = 0;
};
