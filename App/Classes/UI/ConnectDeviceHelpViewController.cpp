/*
 * Creates the help page as the controller's view and opens the help centre's address when the
 * button on it is tapped.
 */
#include "App/Classes/UI/ConnectDeviceHelpViewController.h"

#include "App/Classes/UI/AppResources.h"
#include "internal/AppUISupport.h"

void ConnectDeviceHelpViewController::loadView() {
  auto view = platform::View::make<ConnectDeviceHelpView>();
  view->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                            platform::AutoresizingFlexibleHeight);
  // The controller owns the page and so the handler; a strong reference would keep both alive for
  // good.
  const std::weak_ptr<ViewController> weakSelf = weak_from_this();
  view->helpCenterButton()->addHandler(
      [weakSelf](platform::Control&) {
        if (const auto self = weakSelf.lock())
          static_cast<ConnectDeviceHelpViewController&>(*self).didTapHelpCenter();
      },
      platform::ControlEventTouchUpInside);
  setView(view);
  title.set(AppLocalizedString("CONNECT_DEVICE_TITLE"));
}

std::shared_ptr<ConnectDeviceHelpView> ConnectDeviceHelpViewController::helpView() {
  // The cast is unchecked: it relies on loadView having set a view of this class.
  return std::static_pointer_cast<ConnectDeviceHelpView>(view());
}

void ConnectDeviceHelpViewController::didTapHelpCenter() {
  app_ui::openURL(kHelpCenterURL);
}
