#include "App/Classes/App/WorldEventRules.h"

using Event = WorldEventRules::Event;
using Decision = WorldEventRules::Decision;
using Situation = WorldEventRules::Situation;
using Stage = WorldEventRules::Stage;

Decision WorldEventRules::decide(Event event, const Situation& situation) {
  Decision decision = screensAndScan(event, situation);
  // A look waits for a join the user may have chosen: once the link is on a hotspot it has
  // nothing left to wait for, and a later loss of the hotspot is met as any loss is.
  decision.forgetSecondLook = situation.onHotspot;
  return decision;
}

Decision WorldEventRules::screensAndScan(Event event, const Situation& situation) {
  const bool keepsSetup = situation.stage == Stage::kSetup && situation.applyingSettings;
  if (event == Event::kEnteredBackground) {
    // A desktop app runs on while minimised: a set-up looking for its device on the home
    // network goes on looking.
    return {.stopScan = !keepsSetup};
  }
  // From "Set up" to the result the computer leaves the hotspot as part of the road: nothing
  // of the world takes that set-up away.
  if (keepsSetup) return {};
  switch (situation.stage) {
    case Stage::kLaunching:
      return {};
    case Stage::kSetup:
      return duringSetup(event, situation);
    default:
      return outsideSetup(event, situation);
  }
}

Decision WorldEventRules::duringSetup(Event event, const Situation& situation) {
  const bool offHotspot = !situation.onHotspot;
  switch (event) {
    case Event::kReturnedToForeground:
      if (offHotspot) return onReturnOffHotspot(situation);
      // A set-up cancelled on the way has nothing left to resume: it starts afresh.
      return {
          .showInitialState = !situation.hasSetupSession,
          .dismissLostHotspot = situation.lostHotspotShown && situation.onSessionDevicesHotspot};
    case Event::kWindowBackInUse:
      if (offHotspot) return onReturnOffHotspot(situation);
      return {};
    case Event::kSecondLook:
      // Still off every hotspot: the user has turned away from the set-up.
      if (!offHotspot) return {};
      return {.dropSetupSession = true, .showInitialState = true, .startScan = true};
    case Event::kLostHotspotCancelled:
      return {.dropSetupSession = true, .showInitialState = true, .startScan = offHotspot};
    case Event::kWifiChanged:
      return onWifiChangeDuringSetup(situation);
    default:
      return {};
  }
}

Decision WorldEventRules::onReturnOffHotspot(const Situation& situation) {
  // The user meets what the world says at once, whatever changed while they were away: the
  // link may have left the hotspot while the window was minimised, where nothing is asked.
  return {.presentLostHotspot = asksToRejoin(situation), .lookAgainLater = true};
}

Decision WorldEventRules::onWifiChangeDuringSetup(const Situation& situation) {
  if (situation.onHotspot) {
    if (!situation.hasSetupSession) return {.showInitialState = true};
    return {.dismissLostHotspot = situation.lostHotspotShown && situation.onSessionDevicesHotspot};
  }
  return {.presentLostHotspot = asksToRejoin(situation)};
}

bool WorldEventRules::asksToRejoin(const Situation& situation) {
  // Off the hotspot the user is asked to join it again, the set-up kept for when they do. Until
  // the device has told its name there is nothing to recognise its hotspot by: the intro's
  // request for it fails and shows the same screen.
  return situation.hasSetupSession && situation.deviceNamed && !situation.somethingPresented;
}

Decision WorldEventRules::outsideSetup(Event event, const Situation& situation) {
  if (event == Event::kJoinHelpShown) {
    // On a hotspot already, the help has nothing left to wait for.
    if (situation.stage != Stage::kElsewhere || !situation.onHotspot) return {};
    return {.showInitialState = true, .stopScan = true};
  }
  const bool followsWifi = event == Event::kReturnedToForeground ||
                           (event == Event::kWifiChanged && situation.stage == Stage::kElsewhere);
  if (!followsWifi) return {};
  // On a hotspot the set-up begins, and the device scan stops, as a phone's does while the user
  // is away joining the hotspot: the set-up's last search then reads the device anew, with the
  // name and network the set-up gave it. Elsewhere what the window shows stays, with the devices
  // looked for.
  if (situation.onHotspot) return {.showInitialState = true, .stopScan = true};
  return {.startScan = true};
}
