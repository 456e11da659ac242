/*
 * Turns table delegate calls into the actions attached to the row's object. Each of the three
 * callbacks looks up object and actions through actionsAt(), does its own part if there are any,
 * and then tells all forward delegates, whatever they return.
 */
#include "loom/LMTableViewActions.h"

#include "loom/LMTableViewModel.h"
#include "platform/ui/TableView.h"

using platform::IndexPath;
using platform::TableView;
using platform::TableViewCellAccessoryType;
using platform::TableViewCellSelectionStyle;

LMTableViewActions::LMTableViewActions(std::weak_ptr<platform::Responder> target)
    : LMActions(std::move(target)) {}

// Detail is tested first, so an object with both detail and navigation actions gets the detail
// button.
TableViewCellAccessoryType LMTableViewActions::accessoryTypeForObject(const LMObjectPtr& object) {
  const auto actions = actionForObjectOrClassOfObject(object);
  if (!actions) return TableViewCellAccessoryType::None;
  if (actions->detailAction || actions->detailSelector) {
    return TableViewCellAccessoryType::DetailDisclosureButton;
  }
  if (actions->navigateAction || actions->navigateSelector) {
    return TableViewCellAccessoryType::DisclosureIndicator;
  }
  return TableViewCellAccessoryType::None;
}

// A detail action alone doesn't count: such a row has its button but shows no selection.
TableViewCellSelectionStyle LMTableViewActions::selectionStyleForObject(const LMObjectPtr& object) {
  const auto actions = actionForObjectOrClassOfObject(object);
  if (actions && (actions->navigateAction || actions->tapAction || actions->navigateSelector ||
                  actions->tapSelector)) {
    return selectionStyle_;
  }
  return TableViewCellSelectionStyle::None;
}

// Gives two nulls when the data source isn't an LMTableViewModel, and the object with null actions
// when it isn't actionable. Callers therefore test the actions, not the object.
std::pair<LMObjectPtr, std::shared_ptr<LMObjectActions>> LMTableViewActions::actionsAt(
    TableView& tableView, IndexPath indexPath) {
  const auto model = std::dynamic_pointer_cast<LMTableViewModel>(tableView.dataSource());
  if (!model) return {};
  auto object = model->objectAtIndexPath(indexPath);
  if (!isObjectActionable(object)) return {object, nullptr};
  auto actions = actionForObjectOrClassOfObject(object);
  return {std::move(object), std::move(actions)};
}

bool LMTableViewActions::willDisplayCell(TableView& tableView, platform::TableViewCell& cell,
                                         IndexPath indexPath) {
  if (std::dynamic_pointer_cast<LMTableViewModel>(tableView.dataSource())) {
    const auto [object, actions] = actionsAt(tableView, indexPath);
    // Both properties are written even without actions, so a reused cell doesn't keep the look of
    // its former row.
    cell.setAccessoryType(actions ? accessoryTypeForObject(object)
                                  : TableViewCellAccessoryType::None);
    cell.setSelectionStyle(actions ? selectionStyleForObject(object)
                                   : TableViewCellSelectionStyle::None);
  }
  passOnToAll(&TableViewDelegate::willDisplayCell, tableView, cell, indexPath);
  // Reports the call as handled in any case, because the forward delegates have already been told.
  return true;
}

bool LMTableViewActions::didSelectRowAtIndexPath(TableView& tableView, IndexPath indexPath) {
  if (const auto [object, actions] = actionsAt(tableView, indexPath); actions) {
    // The tap's result decides whether the row is deselected. Navigation comes after that and runs
    // as well, so one touch can trigger both kinds of action.
    if (performTap(*actions, object, indexPath)) tableView.deselectRowAtIndexPath(indexPath, true);
    performNavigation(*actions, object, indexPath);
  }
  passOnToAll(&TableViewDelegate::didSelectRowAtIndexPath, tableView, indexPath);
  return true;
}

bool LMTableViewActions::accessoryButtonTappedForRowWithIndexPath(TableView& tableView,
                                                                  IndexPath indexPath) {
  // The returned pointers hold object and actions until the block ends, even if the action drops
  // them elsewhere.
  if (const auto [object, actions] = actionsAt(tableView, indexPath); actions) {
    performDetail(*actions, object, indexPath);
  }
  passOnToAll(&TableViewDelegate::accessoryButtonTappedForRowWithIndexPath, tableView, indexPath);
  return true;
}
