#pragma once

#include <functional>

#include "idle-screen/HalcrestAlertPresenter.h"
#include "ui-toolkit/dialogs/VELAlertViewDismissals.h"

// The idle-screen manager's dialogs as the toolkit's error dialogs.
class AppHalcrestAlertPresenter : public HalcrestAlertPresenter {
 public:
  // An alert that goes unanswered, cancelled with the app's others, cancels as its button does.
  void showSettingsSavingError(std::function<void()> cancel, std::function<void()> retry) override;

 private:
  VELAlertViewDismissals dismissals_;
};
