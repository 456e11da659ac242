#pragma once

#include <memory>

#include "SDK/Framework/Classes/PLXDevice.h"

// The scanner's bookkeeping for one device id.
struct PLXDeviceScannerEntry {
  explicit PLXDeviceScannerEntry(std::shared_ptr<PLXDevice> d) : device(std::move(d)) {}

  std::shared_ptr<PLXDevice> device;  // the live record listeners receive
  bool needsFiltering = false;
  bool isFiltering = false;
  bool notifiedOnline = false;
  bool changed = false;
  bool invalid = false;
  bool filtered = false;
  double lastDiscoveredTimestamp = 0;  // seconds since 1970
  double lastFilteredTimestamp = 0;
};
