#pragma once

#include <memory>
#include <string>

#include "app-interop/VSHActionSheet.h"
#include "app-interop/VSHActionSheetDelegate.h"

// The interface pieces the open-in-app controller shows: its menu and its error alert.
class VSHOpenInAppPresenter {
 public:
  virtual ~VSHOpenInAppPresenter() = default;
  // A sheet with this title and no cancel or destructive button yet.
  virtual std::shared_ptr<VSHActionSheet> actionSheetWithTitle(
      const std::string& title, std::weak_ptr<VSHActionSheetDelegate> delegate) = 0;
  virtual void showAlert(const std::string& title, const std::string& message,
                         const std::string& buttonTitle) = 0;
};
