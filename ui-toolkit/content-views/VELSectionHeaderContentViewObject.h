/*
 * Declares a heading row as a text row with other defaults. The two virtual overrides let code
 * that holds only a base reference still reach the heading's own class object and view class.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui-toolkit/content-views/VELTextContentViewObject.h"

// The heading of a section, in the card header font and the light text colour.
class VELSectionHeaderContentViewObject : public VELTextContentViewObject {
 public:
  // With all arguments defaulted, an empty heading can be made and filled in later.
  explicit VELSectionHeaderContentViewObject(std::optional<std::string> title = std::nullopt,
                                             std::optional<std::string> subtitle = std::nullopt,
                                             std::shared_ptr<const platform::Image> image = nullptr,
                                             std::uint64_t accessibilityTraits = 0);
  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }
  const VELContentViewClass& contentViewClass() const override;
};
