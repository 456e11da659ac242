#pragma once

#include <functional>

#include "idle-screen/HalcrestAlertPresenter.h"

// The idle-screen manager's dialogs as the toolkit's error dialogs.
class AppHalcrestAlertPresenter : public HalcrestAlertPresenter {
 public:
  void showSettingsSavingError(std::function<void()> cancel, std::function<void()> retry) override;
};
