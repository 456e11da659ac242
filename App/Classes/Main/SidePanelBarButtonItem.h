#pragma once

#include <memory>
#include <string_view>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Responder.h"

// The left bar button of the screens inside the side panel that don't bring their own: it
// opens the panel that is the window's root. It is its own target, so it lives exactly as long
// as the navigation item that shows it.
class SidePanelBarButtonItem : public platform::BarButtonItem,
                               public platform::Responder,
                               public std::enable_shared_from_this<SidePanelBarButtonItem> {
 public:
  static constexpr std::string_view kNavButtonAction = "didTapNavButton:";
  static constexpr const char* kIdentifier = "SidePanelButton";

  static std::shared_ptr<SidePanelBarButtonItem> create();
  SidePanelBarButtonItem();

  void didTapNavButton();

  bool canPerformAction(std::string_view action, const platform::Responder* sender) const override;
  void performAction(std::string_view action, platform::Responder* sender) override;

 protected:
  std::shared_ptr<platform::Responder> responderPointer() override { return shared_from_this(); }
};
