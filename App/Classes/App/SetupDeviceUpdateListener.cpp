/*
 * Registers the new listener with the scanner before returning it, so an update can reach the
 * function before the caller has stored the result.
 */
#include "App/Classes/App/SetupDeviceUpdateListener.h"

std::shared_ptr<SetupDeviceUpdateListener> SetupDeviceUpdateListener::listen(
    SetupDeviceScanner& scanner, DidUpdate didUpdate) {
  auto listener = std::make_shared<SetupDeviceUpdateListener>(std::move(didUpdate));
  scanner.addSetupListener(listener);
  return listener;
}
