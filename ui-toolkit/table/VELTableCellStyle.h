#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "loom/LMObject.h"
#include "platform/gfx/EdgeInsets.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"
#include "ui-toolkit/common/VELCardStyle.h"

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

// The card look of grouped tables: decorates rows as they are displayed with the card style's
// images and colours.
class VELTableCellStyle : public VELCardStyle {
 public:
  VELTableCellStyle();

  virtual const VELTableCellStyleClass& metadata() const {
    return VELTableCellStyleClass::shared();
  }

  platform::EdgeInsets sectionHeaderInsets() const { return sectionHeaderInsets_; }

  void willDisplayCell(platform::TableView& table, platform::TableViewCell& cell,
                       platform::IndexPath indexPath);
  // A section's header card: a card cell showing the object, the card's top in the section's
  // look, inset like the rows' cards.
  std::shared_ptr<platform::View> viewForContentViewObject(platform::TableView& table,
                                                           const LMObjectPtr& object,
                                                           std::int32_t section);
  // A bare cell the table's delegate decorates to tell which accessory a row gets; kept with
  // the style, so it goes with the table's screen.
  platform::TableViewCell& measuringCell();

  // Redraws a header card after its section changed its number of rows.
  void updateBackgroundForHeaderView(platform::TableView& table, platform::View& header,
                                     std::int32_t section);

 private:
  std::shared_ptr<platform::View> headerBackgroundView(platform::TableView& table,
                                                       std::int32_t section);
  void sizeSectionsFromVisibleCells(platform::TableView& table);

  platform::EdgeInsets sectionHeaderInsets_;
  bool didSizeSections_ = false;
  std::shared_ptr<platform::TableViewCell> measuringCell_;
};
