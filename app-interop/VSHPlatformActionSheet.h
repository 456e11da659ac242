#pragma once

#include <memory>
#include <string>

#include "app-interop/VSHActionSheet.h"
#include "app-interop/VSHActionSheetDelegate.h"
#include "platform/ui/ActionSheet.h"

// The open-in menu on the platform's action sheet: from the bottom edge on a phone, beside its
// anchor on a pad. What the user does goes to the delegate. Main thread only.
class VSHPlatformActionSheet : public VSHActionSheet,
                               public platform::ActionSheetDelegate,
                               public std::enable_shared_from_this<VSHPlatformActionSheet> {
  struct PassKey {};

 public:
  static std::shared_ptr<VSHPlatformActionSheet> create(
      const std::string& title, std::weak_ptr<VSHActionSheetDelegate> delegate);
  VSHPlatformActionSheet(PassKey, std::weak_ptr<VSHActionSheetDelegate> delegate);

  const std::shared_ptr<platform::ActionSheet>& sheet() const { return sheet_; }

  int addButtonWithTitle(const std::string& title) override;
  void setCancelButtonIndex(int index) override;
  void show(const VSHMenuAnchor& anchor) override;
  void dismissWithClickedButtonIndex(int index, bool animated) override;

  void actionSheetClickedButtonAtIndex(platform::ActionSheet& sheet, std::int32_t index) override;
  void actionSheetCancel(platform::ActionSheet& sheet) override;

 private:
  std::weak_ptr<VSHActionSheetDelegate> delegate_;
  std::shared_ptr<platform::ActionSheet> sheet_;
};
