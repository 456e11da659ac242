/*
 * Builds the help page as the controller's view and tells the app delegate when the page has
 * appeared.
 */
#include "App/Classes/UI/AddDeviceHelpViewController.h"

#include "App/Classes/App/AppDelegate.h"
#include "App/Classes/UI/AppResources.h"

void AddDeviceHelpViewController::loadView() {
  auto view = platform::View::make<AddDeviceHelpView>();
  view->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                            platform::AutoresizingFlexibleHeight);
  setView(view);
  title.set(AppLocalizedString("ADD_DEVICE_TITLE"));
}

void AddDeviceHelpViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  // The delegate may be absent, in which case the appearance goes unreported.
  if (const auto app = AppDelegate::shared()) app->joinHelpDidAppear();
}

// The unchecked cast relies on loadView having installed an AddDeviceHelpView.
std::shared_ptr<AddDeviceHelpView> AddDeviceHelpViewController::helpView() {
  return std::static_pointer_cast<AddDeviceHelpView>(view());
}
