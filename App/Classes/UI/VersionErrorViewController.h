#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/ViewController.h"
#include "ui-toolkit/navigation/VELUIViewController.h"

// Shown for a device whose set-up protocol this app does not know: offers the app's store page.
// It offers nothing that closes it.
class VersionErrorViewController : public platform::ViewController, public VELUIViewController {
 public:
  static constexpr const char* kStorePageURL = "https://apps.veltra.com/kestrelbox";
  static constexpr std::string_view kDownloadUpdateAction = "didTapDownloadUpdate:";

  VersionErrorViewController();

  void loadView() override;
  void didTapDownloadUpdate();

  std::optional<bool> extendsToTopEdge() const override { return false; }
  bool canPerformAction(std::string_view action, const platform::Responder* sender) const override;
  void performAction(std::string_view action, platform::Responder* sender) override;
};
