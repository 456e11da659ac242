#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/ui/IndexPath.h"
#include "platform/ui/Responder.h"

class VELSideViewItem;
class VELSideViewSection;

// Supplies the side view's item list; the container is the side view asking. Optional questions
// answer empty when not implemented.
class VELSideViewItemDataSource {
 public:
  virtual ~VELSideViewItemDataSource() = default;
  virtual std::int32_t numberOfItemsInSection(platform::Responder& container,
                                              std::int32_t section) = 0;
  virtual std::shared_ptr<VELSideViewItem> itemAtIndexPath(platform::Responder& container,
                                                           const platform::IndexPath& path) = 0;
  virtual std::optional<std::int32_t> numberOfItemSections(platform::Responder& /*container*/) {
    return std::nullopt;
  }
  virtual std::optional<std::shared_ptr<VELSideViewSection>> sectionAtIndex(
      platform::Responder& /*container*/, std::int32_t /*index*/) {
    return std::nullopt;
  }
  // Implementing this hands the selection to the data source (multiple selection).
  virtual std::optional<bool> isItemSelectedAtIndexPath(platform::Responder& /*container*/,
                                                        const platform::IndexPath& /*path*/) {
    return std::nullopt;
  }
  virtual bool implementsIsItemSelectedAtIndexPath() const { return false; }
};
