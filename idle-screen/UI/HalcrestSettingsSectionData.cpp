/*
 * Builds one settings section by copying either a metadata node itself or its children as rows.
 */
#include "idle-screen/UI/HalcrestSettingsSectionData.h"

HalcrestSettingsSectionData::HalcrestSettingsSectionData(
    const halcrest::UserSettingMetadata& metadata, bool expandChildren) {
  if (!expandChildren) {
    row.push_back(metadata);
    return;
  }
  this->metadata = metadata;
  row.assign(metadata.children().begin(), metadata.children().end());
}
