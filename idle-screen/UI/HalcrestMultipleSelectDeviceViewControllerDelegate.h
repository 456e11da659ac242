#pragma once

class HalcrestMultipleSelectDeviceViewController;

// Hears how the multiple-select screen ended, once its navigation controller is dismissed.
class HalcrestMultipleSelectDeviceViewControllerDelegate {
 public:
  virtual ~HalcrestMultipleSelectDeviceViewControllerDelegate() = default;
  // success: devices were chosen and every one of them linked.
  virtual void didDismiss(HalcrestMultipleSelectDeviceViewController& controller, bool success) = 0;
};
