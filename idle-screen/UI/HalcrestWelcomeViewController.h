#pragma once

#include <memory>

#include "idle-screen/UI/HalcrestAppServices.h"
#include "idle-screen/UI/HalcrestWelcomeView.h"
#include "platform/ui/ViewController.h"
#include "ui-toolkit/navigation/VELUIViewController.h"

// The one-time page that introduces the idle-screen feature; either answer keeps it from coming
// back: OK leads to the idle-screen home, cancel to the device list.
class HalcrestWelcomeViewController : public platform::ViewController, public VELUIViewController {
 public:
  static constexpr const char* kHasSeenWelcomeScreenKey = "HasSeenHalcrestWelcomeScreen";

  // services: the shared application delegate's when null.
  static std::shared_ptr<HalcrestWelcomeViewController> create(
      std::shared_ptr<HalcrestAppServices> services = nullptr);
  explicit HalcrestWelcomeViewController(std::shared_ptr<HalcrestAppServices> services);

  // In the standard user defaults.
  static bool hasSeenHalcrestWelcomeScreen();
  static void setHasSeenHalcrestWelcomeScreen();

  void loadView() override;
  std::optional<bool> extendsToTopEdge() const override { return false; }
  std::shared_ptr<HalcrestWelcomeView> welcomeView();

  void didTapOkButton();
  void didTapCancelButton();

 protected:
  bool canPerformAction(std::string_view action, const Responder* sender) const override;
  void performAction(std::string_view action, Responder* sender) override;

 private:
  std::shared_ptr<HalcrestAppServices> services_;
};
