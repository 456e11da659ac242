#pragma once

#include <memory>
#include <string>

#include "app-interop/VSHOpenInAppPresenter.h"

// The open-in-app controller's menu on the platform's action sheet and its error alert on the
// toolkit's alert view. Main thread only.
class VSHPlatformOpenInAppPresenter : public VSHOpenInAppPresenter {
 public:
  std::shared_ptr<VSHActionSheet> actionSheetWithTitle(
      const std::string& title, std::weak_ptr<VSHActionSheetDelegate> delegate) override;
  void showAlert(const std::string& title, const std::string& message,
                 const std::string& buttonTitle) override;
};
