#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "loom/LMGroupedCellBackground.h"
#include "platform/gfx/EdgeInsets.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

// View tags of the card style.
inline constexpr std::int32_t kVELNilHeaderViewTag = 100000;
inline constexpr std::int32_t kVELSectionHeaderBackgroundTag = 100001;
inline constexpr std::int32_t kVELTransparentBackgroundTag = 100002;

// 1 pt plus half a point on high-resolution screens: how far a card's rim reaches into its
// first and last rows.
float VELCardEdgeHeight();

// The geometry of card tables; subclasses of the style override these in their own metadata.
class VELTableCellStyleClass {
 public:
  static const VELTableCellStyleClass& shared();
  virtual ~VELTableCellStyleClass() = default;

  // The nearest table view among the view and its ancestors.
  static std::shared_ptr<platform::TableView> parentTableViewForCell(platform::View& view);

  virtual float backgroundViewHorizontalInsetForTableView(const platform::TableView& table) const;
  virtual platform::EdgeInsets contentViewInsetsForTableView(
      const platform::TableView& table) const;
  virtual platform::EdgeInsets contentViewInsetsAtIndexPath(platform::IndexPath indexPath,
                                                            platform::TableView& table) const;
  virtual float extraHeightForCellAtIndexPath(platform::IndexPath indexPath,
                                              platform::TableView& table) const;
  virtual float heightForHeaderInSection(platform::TableView& table, std::int32_t section,
                                         const std::optional<std::string>& sectionTitle) const;
  virtual float heightForFooterInSection(platform::TableView& table, std::int32_t section) const;
  virtual void prepareTableView(platform::TableView& table) const;
  std::shared_ptr<platform::View> nilHeaderViewForTableView(const platform::TableView& table) const;

  // Frames the card background and the content view of a card cell for its row.
  void layoutSubviewsOfCell(platform::TableViewCell& cell) const;
  void layoutSubviewsOfCell(platform::TableViewCell& cell, bool hasCellDivider) const;
  virtual void layoutSubviewsOfCell(platform::TableViewCell& cell,
                                    const std::shared_ptr<platform::TableView>& table,
                                    bool hasCellDivider) const;

 protected:
  VELTableCellStyleClass() = default;
};

// The card look of grouped tables: decorates rows as they are displayed. Built on the grouped
// background's card images until the toolkit's card style takes that place.
class VELTableCellStyle : public LMGroupedCellBackground {
 public:
  VELTableCellStyle();

  virtual const VELTableCellStyleClass& metadata() const {
    return VELTableCellStyleClass::shared();
  }

  bool usesDarkTheme() const { return usesDarkTheme_; }
  void setUsesDarkTheme(bool dark) { usesDarkTheme_ = dark; }
  platform::EdgeInsets sectionHeaderInsets() const { return sectionHeaderInsets_; }

  void willDisplayCell(platform::TableView& table, platform::TableViewCell& cell,
                       platform::IndexPath indexPath);

 private:
  platform::EdgeInsets sectionHeaderInsets_;
  bool usesDarkTheme_ = false;
};
