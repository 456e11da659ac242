/*
 * Hosts a content view inside a table row, and measures such rows before any cell exists. The
 * class object finds the content view class for an object, works out the width left inside the
 * card and asks that class for a height; the cell later builds or keeps a view of the same class
 * and fills it. Layout and insets come from the table's cell style, so measuring and drawing share
 * one source. The actions delegate decides whether a row can be selected and reads as a button,
 * which holds only while the cell sits in its table.
 */
#include "ui-toolkit/table/VELCardTableViewCell.h"

#include "loom/LMTableViewActions.h"
#include "loom/LMTableViewModel.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Transaction.h"
#include "ui-toolkit/common/VELIdiom.h"
#include "ui-toolkit/content-views/VELContentView.h"
#include "ui-toolkit/content-views/VELContentViewObject.h"
#include "ui-toolkit/table/VELTableCellStyle.h"
#include "ui-toolkit/table/VELTableView.h"

// The lambda runs once, on first use, so the class is registered as the default table cell class
// before a caller gets the reference. The inner static keeps the registered address valid after
// the lambda returns.
const VELCardTableViewCellClass& VELCardTableViewCellClass::shared() {
  static const VELCardTableViewCellClass& metadata = []() -> const VELCardTableViewCellClass& {
    static const VELCardTableViewCellClass instance;
    VELContentViewObject::setDefaultTableCellClass(&instance);
    return instance;
  }();
  return metadata;
}

const platform::ViewClass* VELCardTableViewCellClass::superclass() const {
  return &platform::TableViewCellClass::shared();
}

std::shared_ptr<platform::TableViewCell> VELCardTableViewCellClass::makeCell(
    platform::TableViewCellStyle style, std::string reuseIdentifier) const {
  return platform::View::make<VELCardTableViewCell>(
      {0, 0, 320, platform::TableViewCell::kDefaultHeight}, style, std::move(reuseIdentifier));
}

// A null table, a table of another kind and a VELTableView without a style all fall back to the
// shared style class, so callers may pass a missing parent.
const VELTableCellStyleClass& VELCardTableViewCellClass::cellStyleClassForTableView(
    const platform::TableView* tableView) {
  const auto* table = dynamic_cast<const VELTableView*>(tableView);
  return table && table->cellStyle() ? table->cellStyle()->metadata()
                                     : VELTableCellStyleClass::shared();
}

platform::Rect VELCardTableViewCellClass::contentBoundsWithTableView(platform::TableView& tableView,
                                                                     const LMObjectPtr& object) {
  auto bounds = tableView.bounds().insetBy(
      cellStyleClassForTableView(&tableView).contentViewInsetsForTableView(tableView));
  // Without an LMTableViewActions delegate no accessory room is taken. For a 320-wide grouped
  // table on a high-resolution phone the insets leave 320 - 21 = 299, a disclosure indicator then
  // leaves 281 and a detail button 249.
  if (auto actions = std::dynamic_pointer_cast<LMTableViewActions>(tableView.delegate())) {
    switch (actions->accessoryTypeForObject(object)) {
      case platform::TableViewCellAccessoryType::DetailDisclosureButton:
        bounds.size.width -= 50;
        break;
      case platform::TableViewCellAccessoryType::DisclosureIndicator:
        bounds.size.width -= 18;
        break;
      case platform::TableViewCellAccessoryType::None:
        break;
    }
  }
  return bounds;
}

std::optional<float> VELCardTableViewCellClass::heightForObject(
    const LMObjectPtr& object, platform::IndexPath /*indexPath*/,
    platform::TableView& tableView) const {
  const auto* viewClass = VELContentViewObject::contentViewClassOf(object.get());
  const float width = contentBoundsWithTableView(tableView, object).size.width;
  // The width must be known first because the height is asked for that width. A missing view class
  // or height counts as 0 and ends up as the minimum: 0 or 30 gives 50, 72 stays 72.
  const float height = viewClass ? viewClass->heightForObject(object, width).value_or(0) : 0;
  return std::max(height, kMinimumCellHeight);
}

void VELCardTableViewCell::setUp(const platform::Rect& frame) {
  TableViewCell::setUp(frame);
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  // Taken here, before a content view can overwrite them; read later, they could be the values of
  // an earlier object.
  cellAccessibilityHint_ = accessibilityHint();
  cellAccessibilityTraits_ = accessibilityTraits();
}

void VELCardTableViewCell::setSelected(bool selected, bool animated) {
  // Deselecting passes straight through without a table lookup; a request to select is turned into
  // a deselect on rows that do nothing.
  TableViewCell::setSelected(selected && cellIsActionable(), animated);
}

// Walks from the cell to its table, then to the object at its index path and that object's action
// record. A break anywhere in the chain gives false, so a cell outside a table is not actionable.
bool VELCardTableViewCell::cellIsActionable() const {
  auto self = std::const_pointer_cast<platform::View>(shared_from_this());
  const auto table = VELTableCellStyleClass::parentTableViewForCell(*self);
  if (!table) return false;
  const auto model = std::dynamic_pointer_cast<LMTableViewModel>(table->dataSource());
  const auto actions = std::dynamic_pointer_cast<LMTableViewActions>(table->delegate());
  if (!model || !actions) return false;
  const auto object = model->objectAtIndexPath(table->indexPathForCell(*this));
  if (!object || !actions->isObjectActionable(object)) return false;
  const auto record = actions->actionForObjectOrClassOfObject(object);
  return record && (record->tapAction || record->tapSelector || record->detailAction ||
                    record->detailSelector || record->navigateAction || record->navigateSelector);
}

void VELCardTableViewCell::updateAccessibilityFromContentView() {
  const auto* content = cardContentView_.get();
  setAccessibilityLabel(content ? content->accessibilityLabel() : std::nullopt);
  setAccessibilityValue(content ? content->accessibilityValue() : std::nullopt);
  setAccessibilityHint(content && content->accessibilityHint() ? content->accessibilityHint()
                                                               : cellAccessibilityHint_);
  const std::uint64_t contentTraits = content ? content->accessibilityTraits() : 0;
  // Traits are rebuilt from the content view or the saved value, not from the current ones, so a
  // button trait set for an earlier object does not linger.
  std::uint64_t traits = contentTraits != 0 ? contentTraits : cellAccessibilityTraits_;
  if (cellIsActionable()) traits |= platform::AccessibilityTraitButton;
  setAccessibilityTraits(traits);
}

bool VELCardTableViewCell::shouldUpdateCellWithObject(const LMObjectPtr& object) {
  const auto* viewClass = VELContentViewObject::contentViewClassOf(object.get());
  // Class objects are compared by address. A view of the same class is kept and refilled; another
  // class, or none, drops the old view first.
  if (cardContentView_ && (!viewClass || &cardContentView_->metadata() != viewClass)) {
    cardContentView_->removeFromSuperview();
    cardContentView_ = nullptr;
  }
  if (!cardContentView_ && viewClass) {
    cardContentView_ = viewClass->makeContentView();
    // The view fills the content area now, and the flexible width and height keep it filled when
    // the style later resizes that area.
    cardContentView_->setFrame(contentView()->bounds());
    cardContentView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                          platform::AutoresizingFlexibleHeight);
    contentView()->addSubview(cardContentView_);
  }
  if (cardContentView_) {
    if (auto* content = VELContentViewOf(*cardContentView_)) content->updateViewWithObject(object);
  }
  updateAccessibilityFromContentView();
  setNeedsLayout();
  return true;
}

void VELCardTableViewCell::prepareForReuse() {
  TableViewCell::prepareForReuse();
  if (cardContentView_) {
    // The content view stays in place after its reset, so the next object of the same class needs
    // no new one.
    if (auto* content = VELContentViewOf(*cardContentView_)) content->prepareForReuse();
  }
}

void VELCardTableViewCell::layoutSubviews() {
  platform::Transaction::begin();
  // Implicit animations run only between willTransitionToState and didTransitionToState; ordinary
  // layout, as in scrolling, jumps straight to the new frames. The style runs after the base
  // layout so that its frames win.
  platform::Transaction::setDisableActions(!stateTransitioning_);
  TableViewCell::layoutSubviews();
  const auto table = VELTableCellStyleClass::parentTableViewForCell(*this);
  VELCardTableViewCellClass::cellStyleClassForTableView(table.get()).layoutSubviewsOfCell(*this);
  platform::Transaction::commit();
  // Whether the row is actionable is known only once it sits in its table.
  updateAccessibilityFromContentView();
}

void VELCardTableViewCell::willTransitionToState(std::uint32_t state) {
  TableViewCell::willTransitionToState(state);
  stateTransitioning_ = true;
  const bool showsBoth = state == (platform::TableViewCellStateShowingEditControl |
                                   platform::TableViewCellStateShowingDeleteConfirmation);
  if (VELIsPadIdiom()) {
    if (state == platform::TableViewCellStateDefault && backgroundView()) {
      backgroundView()->setFrame(backgroundView()->frame().insetBy(14, 14));
    }
  } else if (cardContentView_) {
    auto frame = cardContentView_->frame();
    // The offset is set outright, not added, so repeated transitions cannot push the content
    // further: it is 10 with the edit control and 0 without.
    frame.origin.x = (state & platform::TableViewCellStateShowingEditControl) != 0 ? 10 : 0;
    cardContentView_->setFrame(frame);
  }
  if (showsBoth) {
    addTapToCancelEditing();
  } else {
    removeTapToCancelEditing();
  }
}

void VELCardTableViewCell::addTapToCancelEditing() {
  auto table = std::dynamic_pointer_cast<VELTableView>(
      VELTableCellStyleClass::parentTableViewForCell(*this));
  if (table) table->addTapToCancelEditing();
}

void VELCardTableViewCell::removeTapToCancelEditing() {
  auto table = std::dynamic_pointer_cast<VELTableView>(
      VELTableCellStyleClass::parentTableViewForCell(*this));
  if (table) table->removeTapToCancelEditing();
}

void VELCardTableViewCell::didTransitionToState(std::uint32_t state) {
  // The flag falls after the base call, so layout done inside that call still counts as part of
  // the transition.
  TableViewCell::didTransitionToState(state);
  stateTransitioning_ = false;
}
