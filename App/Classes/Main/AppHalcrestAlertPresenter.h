#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "idle-screen/HalcrestAlertPresenter.h"

// The idle-screen manager's dialogs as the toolkit's error dialogs.
class AppHalcrestAlertPresenter : public HalcrestAlertPresenter {
 public:
  AppHalcrestAlertPresenter();
  ~AppHalcrestAlertPresenter() override;
  AppHalcrestAlertPresenter(const AppHalcrestAlertPresenter&) = delete;
  AppHalcrestAlertPresenter& operator=(const AppHalcrestAlertPresenter&) = delete;

  // An alert that goes unanswered, cancelled with the app's others, cancels as its button does.
  void showSettingsSavingError(std::function<void()> cancel, std::function<void()> retry) override;

 private:
  class CancelListener;
  std::vector<std::shared_ptr<CancelListener>> listeners_;
};
