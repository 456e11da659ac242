/*
 * Connects the page's one button to the store page by way of a named action. The button sends the
 * name to this controller, canPerformAction() claims it, and performAction() turns it into a call
 * of didTapDownloadUpdate().
 */
#include "App/Classes/UI/VersionErrorViewController.h"

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/SetupScreenSupport.h"
#include "App/Classes/UI/VersionErrorView.h"
#include "internal/AppUISupport.h"

VersionErrorViewController::VersionErrorViewController() {
  title.set(AppLocalizedString("VERSION_ERROR_TITLE"));
  navigationItem.set(std::make_shared<platform::NavigationItem>());
}

void VersionErrorViewController::loadView() {
  auto view = platform::View::make<VersionErrorView>();
  view->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                            platform::AutoresizingFlexibleHeight);
  // Connected here and not in the constructor, where shared_from_this() does not work yet.
  view->downloadUpdateButton()->addTarget(shared_from_this(), std::string(kDownloadUpdateAction),
                                          platform::ControlEventTouchUpInside);
  setView(view);
}

void VersionErrorViewController::didTapDownloadUpdate() {
  // The result can be ignored, since openURL() shows the error dialog itself.
  app_ui::openURL(kStorePageURL);
}

bool VersionErrorViewController::canPerformAction(std::string_view action,
                                                  const platform::Responder* sender) const {
  // Has to accept the same name that performAction() handles; other names are left to the base
  // class.
  return action == kDownloadUpdateAction || ViewController::canPerformAction(action, sender);
}

void VersionErrorViewController::performAction(std::string_view action,
                                               platform::Responder* sender) {
  if (action == kDownloadUpdateAction) return didTapDownloadUpdate();
  ViewController::performAction(action, sender);
}
