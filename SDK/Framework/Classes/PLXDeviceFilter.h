#pragma once

#include <memory>
#include <optional>

#include "SDK/Framework/Classes/PLXDevice.h"
#include "SDK/Framework/Classes/PLXDeviceFilterDelegate.h"
#include "SDK/Framework/Classes/PLXFilterCriteria.h"

// Checks one device at a time against the filter criteria and reports to its delegate.
class PLXDeviceFilter {
 public:
  virtual ~PLXDeviceFilter() = default;

  // Abandons a running check without a report and starts one for device.
  virtual void filterDevice(const std::shared_ptr<PLXDevice>& device) = 0;
  // Ends the running check without a report.
  virtual void stop() = 0;
  virtual bool active() const = 0;

  const std::optional<PLXFilterCriteria>& filterCriteria() const { return filterCriteria_; }
  void setFilterCriteria(std::optional<PLXFilterCriteria> criteria) {
    filterCriteria_ = std::move(criteria);
  }
  std::shared_ptr<PLXDeviceFilterDelegate> delegate() const { return delegate_.lock(); }

 protected:
  explicit PLXDeviceFilter(std::weak_ptr<PLXDeviceFilterDelegate> delegate)
      : delegate_(std::move(delegate)) {}

 private:
  std::weak_ptr<PLXDeviceFilterDelegate> delegate_;
  std::optional<PLXFilterCriteria> filterCriteria_;
};
