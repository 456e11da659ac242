/*
 * Decides whether the lost-hotspot page is needed, presents it, and takes it away again.
 * Presentation depends on a detector's answer, the page's text on the session's device. Escape is
 * only reported to the application delegate; the one dismissal here is the delayed one.
 */
#include "App/Classes/UI/LostHotspotConnectionViewController.h"

#include "App/Classes/App/AppDelegate.h"
#include "SetupLib/Source/SetupPlixDevice.h"
#include "platform/core/DispatchQueue.h"

namespace {

constexpr double kDismissDelay = 0.5;

}  // namespace

bool LostHotspotConnectionViewController::presentInViewController(
    const std::shared_ptr<platform::ViewController>& presenter,
    const std::shared_ptr<AppSetupSession>& session) {
  const auto delegate = AppDelegate::shared();
  // Without an application delegate a default-made detector is asked. With one, its detector must
  // exist, since it is dereferenced unchecked.
  return presentInViewController(presenter, session,
                                 delegate ? *delegate->hotspotDetector() : SetupHotspotDetector());
}

bool LostHotspotConnectionViewController::presentInViewController(
    const std::shared_ptr<platform::ViewController>& presenter,
    const std::shared_ptr<AppSetupSession>& session, const SetupHotspotDetector& hotspot) {
  if (hotspot.isOnSetupNetwork()) return false;
  presenter->presentViewController(std::make_shared<LostHotspotConnectionViewController>(session),
                                   true);
  return true;
}

void LostHotspotConnectionViewController::loadView() {
  const auto device = session_ ? session_->device() : nullptr;
  // A missing session, device or friendly name each ends in an empty name, so the page can still
  // be built.
  const std::string ssid = device ? device->friendlyName().value_or("") : "";
  auto view = platform::View::make<LostHotspotConnectionView>({}, ssid);
  view->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                            platform::AutoresizingFlexibleHeight);
  setView(view);
}

std::shared_ptr<LostHotspotConnectionView> LostHotspotConnectionViewController::lostHotspotView() {
  // The cast is unchecked and holds because loadView sets a view of this type; a change there must
  // be matched here.
  return std::static_pointer_cast<LostHotspotConnectionView>(view());
}

void LostHotspotConnectionViewController::dismissWithDelay() {
  // The queued step holds the screen until it has run.
  const auto self = shared_from_this();
  platform::DispatchQueue::main()->after(kDismissDelay,
                                         [self] { self->dismissViewController(true); });
}

bool LostHotspotConnectionViewController::pressKey(platform::Key key) {
  // Other keys are answered with false, as not handled. Escape counts as handled even when there
  // is no delegate to tell.
  if (key != platform::Key::Escape) return false;
  if (const auto delegate = AppDelegate::shared()) delegate->lostHotspotScreenWasCancelled();
  return true;
}
