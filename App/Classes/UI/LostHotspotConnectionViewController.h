#pragma once

#include <memory>

#include "App/Classes/App/AppScreens.h"
#include "App/Classes/App/AppSetupSession.h"
#include "App/Classes/App/SetupHotspotDetector.h"
#include "App/Classes/UI/LostHotspotConnectionView.h"
#include "platform/ui/KeyPress.h"
#include "platform/ui/ViewController.h"

// Shown during set-up when the phone has left the device's hotspot: tells the user how to join
// it again. It has no control of its own; the app takes it away when the phone is back on the
// hotspot, or drops the set-up when the user turns away from it (Escape, as on an alert). Holds
// the set-up session while shown.
class LostHotspotConnectionViewController : public platform::ViewController,
                                            public LostHotspotScreen,
                                            public platform::KeyResponder {
 public:
  // When the application delegate finds the phone on no set-up hotspot, presents the screen for
  // the session over the presenter (animated) and answers true; otherwise does nothing and
  // answers false.
  static bool presentInViewController(const std::shared_ptr<platform::ViewController>& presenter,
                                      const std::shared_ptr<AppSetupSession>& session);
  // The same, asking this detector.
  static bool presentInViewController(const std::shared_ptr<platform::ViewController>& presenter,
                                      const std::shared_ptr<AppSetupSession>& session,
                                      const SetupHotspotDetector& hotspot);

  explicit LostHotspotConnectionViewController(std::shared_ptr<AppSetupSession> session)
      : session_(std::move(session)) {}

  void loadView() override;
  // Dismisses itself, animated, 0.5 s later.
  void dismissWithDelay() override;
  // Escape tells the application delegate that the user turns away from the set-up.
  bool pressKey(platform::Key key) override;

  const std::shared_ptr<AppSetupSession>& session() const { return session_; }
  std::shared_ptr<LostHotspotConnectionView> lostHotspotView();

 private:
  std::shared_ptr<AppSetupSession> session_;
};
