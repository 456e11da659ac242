#pragma once

#include <memory>
#include <string>

#include "app-interop/VSHApp.h"
#include "platform/core/NotificationToken.h"
#include "platform/ui/Button.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"

class VSHAppUserPreferencesCell;

class VSHAppUserPreferenceCellDelegate {
 public:
  virtual ~VSHAppUserPreferenceCellDelegate() = default;
  virtual void appUserPreferenceCellDidSelectInstall(VSHAppUserPreferencesCell& cell) = 0;
};

// One app of the preferences screen: its icon and name, and a switch that turns the app on or
// off when it is installed, or an install button when it is not.
class VSHAppUserPreferencesCell : public platform::TableViewCell {
 public:
  static constexpr float kIconSide = 29;
  static constexpr float kLabelGap = 25;

  using platform::TableViewCell::TableViewCell;
  ~VSHAppUserPreferencesCell() override;

  // "ROUTANA_KIT_SETTINGS_INSTALL_BUTTON_TITLE", looked up once.
  static const std::string& installText();

  const std::shared_ptr<VSHApp>& app() const { return app_; }
  void setApp(std::shared_ptr<VSHApp> app);
  std::shared_ptr<VSHAppUserPreferenceCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<VSHAppUserPreferenceCellDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  void layoutSubviews() override;

 protected:
  void didSetUp() override;

 private:
  void showSwitch();
  void showInstallButton();
  void loadIcon();

  std::shared_ptr<VSHApp> app_;
  std::weak_ptr<VSHAppUserPreferenceCellDelegate> delegate_;
  platform::NotificationToken iconToken_;
};
