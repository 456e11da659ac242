/*
 * Each report locks the weak pointer and, while the set-up scanner still exists, hands it on
 * within the same call; after that the report is dropped without a sign. Scan reports go to the
 * scanner's notify methods, device reports to methods of the same name.
 */
#include "SetupLib/Source/SetupDeviceScannerWeakListener.h"

#include "SetupLib/Source/SetupDeviceScanner.h"

SetupDeviceScannerWeakListener::SetupDeviceScannerWeakListener(
    std::weak_ptr<SetupDeviceScanner> scanner)
    : deviceManager_(std::move(scanner)) {}

void SetupDeviceScannerWeakListener::scanStarted() {
  // The locked pointer holds the scanner until the call returns, so it can't be destroyed halfway
  // through a report.
  if (const auto scanner = deviceManager_.lock()) scanner->notifyScanDidStart();
}

void SetupDeviceScannerWeakListener::scanStopped() {
  if (const auto scanner = deviceManager_.lock()) scanner->notifyScanDidStop();
}

void SetupDeviceScannerWeakListener::deviceDidComeOnline(
    const std::shared_ptr<SSDPDevice>& device) {
  if (const auto scanner = deviceManager_.lock()) scanner->deviceDidComeOnline(device);
}

void SetupDeviceScannerWeakListener::deviceDidGoOffline(const std::shared_ptr<SSDPDevice>& device) {
  if (const auto scanner = deviceManager_.lock()) scanner->deviceDidGoOffline(device);
}

void SetupDeviceScannerWeakListener::deviceDidAnswerAgain(
    const std::shared_ptr<SSDPDevice>& device) {
  if (const auto scanner = deviceManager_.lock()) scanner->deviceDidAnswerAgain(device);
}

void SetupDeviceScannerWeakListener::deviceDidAnswerSearch(const std::string& deviceID) {
  if (const auto scanner = deviceManager_.lock()) scanner->deviceDidAnswerSearch(deviceID);
}
