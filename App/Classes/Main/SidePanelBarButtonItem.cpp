/*
 * Makes a bar button that is its own action target: its action comes back through performAction to
 * didTapNavButton, which looks the panel up from the app's window at that moment instead of
 * holding on to it.
 */
#include "App/Classes/Main/SidePanelBarButtonItem.h"

#include <string>

#include "App/Classes/App/AppDelegate.h"
#include "App/Classes/Main/AppScreen.h"
#include "App/Classes/UI/AppResources.h"
#include "ui-toolkit/panels/VELPanelViewController.h"

std::shared_ptr<SidePanelBarButtonItem> SidePanelBarButtonItem::create() {
  // The target is set here and not in the constructor, where no shared_ptr owns the item yet.
  auto item = std::make_shared<SidePanelBarButtonItem>();
  item->setTarget(item, std::string(kNavButtonAction));
  return item;
}

SidePanelBarButtonItem::SidePanelBarButtonItem()
    : platform::BarButtonItem(AppImageNamed("header_button_sidebar"),
                              platform::BarButtonItemStyle::Plain) {
  setAccessibilityIdentifier(kIdentifier);
}

void SidePanelBarButtonItem::didTapNavButton() {
  const auto app = AppDelegate::shared();
  // Null passes down this chain, and a root that is no panel fails the cast below: the tap then
  // does nothing.
  const auto window = app ? app->window() : nullptr;
  const auto root = window ? AppScreen::controllerOf(window->rootViewController()) : nullptr;
  if (const auto panel = std::dynamic_pointer_cast<VELPanelViewController>(root))
    panel->setPanelHidden(false, true);
}

bool SidePanelBarButtonItem::canPerformAction(std::string_view action,
                                              const platform::Responder* sender) const {
  // Has to accept the same name that performAction handles.
  return action == kNavButtonAction || platform::Responder::canPerformAction(action, sender);
}

void SidePanelBarButtonItem::performAction(std::string_view action, platform::Responder* sender) {
  if (action == kNavButtonAction)
    didTapNavButton();
  else
    platform::Responder::performAction(action, sender);
}
