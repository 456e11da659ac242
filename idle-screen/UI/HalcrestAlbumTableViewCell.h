#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class HalcrestAlbumTableViewCellClass : public platform::TableViewCellClass {
 public:
  static const HalcrestAlbumTableViewCellClass& shared();
  std::string_view name() const override { return "HalcrestAlbumTableViewCell"; }
  const platform::ViewClass* superclass() const override {
    return &platform::TableViewCellClass::shared();
  }
  std::shared_ptr<platform::TableViewCell> makeCell(platform::TableViewCellStyle style,
                                                    std::string reuseIdentifier) const override;
};

// An album row: the check mark (the accessory) in a strip at the left, title and photo count beside
// it and the album's picture at the right edge.
class HalcrestAlbumTableViewCell : public platform::TableViewCell {
 public:
  static constexpr float kCheckmarkWidth = 45;
  static constexpr float kImageWidth = 80;
  static constexpr float kImageHeight = 60;

  explicit HalcrestAlbumTableViewCell(std::string reuseIdentifier);

  const platform::ViewClass& metadata() const override {
    return HalcrestAlbumTableViewCellClass::shared();
  }
  void setUp(const platform::Rect& frame) override;
  void layoutSubviews() override;

  // The check mark, drawn centred in the left strip.
  bool isChecked() const;
  void setChecked(bool checked);

 private:
  std::shared_ptr<platform::View> checkmark_;
};
