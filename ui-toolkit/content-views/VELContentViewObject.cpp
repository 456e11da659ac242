#include "ui-toolkit/content-views/VELContentViewObject.h"

#include <atomic>

namespace {

std::atomic<const platform::TableViewCellClass*>& defaultCellClass() {
  static std::atomic<const platform::TableViewCellClass*> cellClass{nullptr};
  return cellClass;
}

}  // namespace

const platform::TableViewCellClass* VELContentViewObject::defaultTableCellClass() {
  return defaultCellClass().load();
}

void VELContentViewObject::setDefaultTableCellClass(const platform::TableViewCellClass* cellClass) {
  defaultCellClass().store(cellClass);
}
