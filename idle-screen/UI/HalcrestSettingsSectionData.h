#pragma once

#include <optional>
#include <vector>

#include "halcrest_user_settings_root.pb.h"

// One section of the settings table: the rows' setting descriptions and, for the options of a
// radio list, the list itself (its title is the section's title).
class HalcrestSettingsSectionData {
 public:
  // No metadata, no rows.
  HalcrestSettingsSectionData() = default;
  // expandChildren: the metadata's children as rows under the metadata; else the metadata as
  // the only row, with no section metadata.
  HalcrestSettingsSectionData(const halcrest::UserSettingMetadata& metadata, bool expandChildren);

  std::optional<halcrest::UserSettingMetadata> metadata;
  std::vector<halcrest::UserSettingMetadata> row;
};
