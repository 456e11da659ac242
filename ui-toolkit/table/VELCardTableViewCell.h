#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "loom/LMCell.h"
#include "loom/LMGroupedCellAppearance.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "ui-toolkit/table/VELGroupedCell.h"

class VELTableCellStyleClass;

class VELCardTableViewCellClass : public LMCellClass {
 public:
  static const VELCardTableViewCellClass& shared();
  std::string_view name() const override { return "VELCardTableViewCell"; }
  const ViewClass* superclass() const override;
  std::shared_ptr<platform::TableViewCell> makeCell(platform::TableViewCellStyle style,
                                                    std::string reuseIdentifier) const override;
  std::optional<bool> shouldAppendObjectClassToReuseIdentifier() const override { return true; }
  // The content view's height for the object in the row's content width, at least
  // kMinimumCellHeight.
  std::optional<float> heightForObject(const LMObjectPtr& object, platform::IndexPath indexPath,
                                       platform::TableView& tableView) const override;

  static constexpr float kMinimumCellHeight = 50;
  // The table's bounds less the card insets and the room of the object's accessory.
  static platform::Rect contentBoundsWithTableView(platform::TableView& tableView,
                                                   const LMObjectPtr& object);
  static const VELTableCellStyleClass& cellStyleClassForTableView(
      const platform::TableView* tableView);
};

// A card row that hosts the content view named by its object.
class VELCardTableViewCell : public platform::TableViewCell,
                             public LMCell,
                             public LMGroupedCellAppearance,
                             public VELGroupedCell {
 public:
  using TableViewCell::TableViewCell;

  const platform::ViewClass& metadata() const override {
    return VELCardTableViewCellClass::shared();
  }
  void setUp(const platform::Rect& frame) override;

  const std::shared_ptr<platform::View>& cardContentView() const { return cardContentView_; }

  // Only rows with a tap, detail or navigate action show themselves selected.
  void setSelected(bool selected, bool animated = false) override;
  bool cellIsActionable() const;

  bool shouldUpdateCellWithObject(const LMObjectPtr& object) override;
  void prepareForReuse() override;
  void layoutSubviews() override;
  void willTransitionToState(std::uint32_t state) override;
  void didTransitionToState(std::uint32_t state) override;
  void addTapToCancelEditing();
  void removeTapToCancelEditing();

 private:
  // Reads label, value, hint and traits out to assistive technology from the content view,
  // marking actionable rows as buttons.
  void updateAccessibilityFromContentView();

  std::shared_ptr<platform::View> cardContentView_;
  bool stateTransitioning_ = false;
  // The cell's own hint and traits, shown where the content view has none.
  std::optional<std::string> cellAccessibilityHint_;
  std::uint64_t cellAccessibilityTraits_ = 0;
};
