#pragma once

// What the app does when the world around it changes: the app goes to the background or comes
// back, its window comes back into use, the computer's Wi-Fi link changes, or the user turns
// away from the screen that asks to join the device's hotspot again. Every such event is decided
// here, from where the app stands, so that the rules for keeping or dropping a set-up cannot
// differ from one event to the next. Pure: the app delegate gathers the situation and carries
// out the decision.
class WorldEventRules {
 public:
  enum class Event {
    kEnteredBackground,
    kReturnedToForeground,
    // The user came back to the window from another one while in the foreground (the window's
    // own menus are no return).
    kWindowBackInUse,
    kWifiChanged,
    // The second look that a return off every hotspot asked for, a few seconds later.
    kSecondLook,
    // Escape on the screen that asks to join the hotspot again: as the cancel of an alert.
    kLostHotspotCancelled,
    // The help that asks the user to join a new device's hotspot came into view: the link may
    // have joined one while the app showed a screen that does not follow it (the end of a
    // set-up), so no change of the link will come to start the set-up.
    kJoinHelpShown,
  };

  // The app's screens as the rules tell them apart.
  enum class Stage {
    kLaunching,
    kTermsOfService,
    kSetup,
    kSetupFinished,
    // The start screen and the screens of the side panel.
    kElsewhere,
  };

  // Where the app stands when the event comes.
  struct Situation {
    Stage stage = Stage::kLaunching;
    bool hasSetupSession = false;
    // The session's device has told its name, by which its hotspot is recognised.
    bool deviceNamed = false;
    // From "Set up" until the set-up's result: leaving the hotspot is then part of the road.
    bool applyingSettings = false;
    bool lostHotspotShown = false;
    // Any screen presented over the window's root.
    bool somethingPresented = false;
    bool onHotspot = false;
    bool onSessionDevicesHotspot = false;
  };

  // What to do, in this order: forget a look asked for earlier, drop the session, show the
  // initial state (the screens it replaces take their alerts with them), dismiss or present the
  // lost-hotspot screen, start or stop the device scan, look again later (in place of any look
  // asked for before).
  struct Decision {
    bool forgetSecondLook = false;
    bool dropSetupSession = false;
    bool showInitialState = false;
    bool dismissLostHotspot = false;
    bool presentLostHotspot = false;
    bool startScan = false;
    bool stopScan = false;
    bool lookAgainLater = false;
  };

  // How long a return to the app off every hotspot waits before dropping the set-up: a join
  // chosen in the desktop's menu takes a few seconds to complete.
  static constexpr double kSecondLookDelay = 6.0;

  static Decision decide(Event event, const Situation& situation);

 private:
  // The decision but for what becomes of a look asked for earlier.
  static Decision screensAndScan(Event event, const Situation& situation);
  static Decision duringSetup(Event event, const Situation& situation);
  static Decision outsideSetup(Event event, const Situation& situation);
  // The user back at the window, from another one or from a minimise, off every hotspot.
  static Decision onReturnOffHotspot(const Situation& situation);
  static Decision onWifiChangeDuringSetup(const Situation& situation);
  // Whether the screen that asks to join the hotspot again is to be shown off the hotspot.
  static bool asksToRejoin(const Situation& situation);
};
