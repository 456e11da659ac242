#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class HalcrestSettingsTableViewCellClass : public platform::TableViewCellClass {
 public:
  static const HalcrestSettingsTableViewCellClass& shared();
  std::string_view name() const override { return "HalcrestSettingsTableViewCell"; }
  const platform::ViewClass* superclass() const override {
    return &platform::TableViewCellClass::shared();
  }
  std::shared_ptr<platform::TableViewCell> makeCell(platform::TableViewCellStyle style,
                                                    std::string reuseIdentifier) const override;
};

// A settings row: the title and detail of the value-1 style at the top, and below the title a
// description of as many lines as it needs.
class HalcrestSettingsTableViewCell : public platform::TableViewCell {
 public:
  static constexpr float kTopMargin = 8;
  static constexpr float kDescriptionMargin = 16;
  static constexpr float kLegacyDescriptionSpacer = 10;

  HalcrestSettingsTableViewCell(platform::TableViewCellStyle style, std::string reuseIdentifier);

  const platform::ViewClass& metadata() const override {
    return HalcrestSettingsTableViewCellClass::shared();
  }
  void setUp(const platform::Rect& frame) override;
  void layoutSubviews() override;

  const std::shared_ptr<platform::Label>& descriptionLabel() const { return descriptionLabel_; }

 private:
  std::shared_ptr<platform::Label> descriptionLabel_;
};
