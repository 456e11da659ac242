/*
 * Declares a sidebar row model that differs from its base in the cell class its constructor sets
 * and in the runtime class object it reports.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui-toolkit/panels/VELSidebarCellObject.h"

// A sidebar row shown in the light appearance's cell.
class VELFennickSidebarCellObject : public VELSidebarCellObject {
 public:
  explicit VELFennickSidebarCellObject(std::optional<std::string> title = std::nullopt,
                                       std::shared_ptr<const platform::Image> image = nullptr);
  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }
};
