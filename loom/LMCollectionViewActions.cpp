/*
 * Answers a collection view's highlight and selection calls from the actions attached to the
 * item's object. Both go through actionsAt, which reaches the object by way of the view's data
 * source.
 */
#include "loom/LMCollectionViewActions.h"

#include "loom/LMCollectionViewModel.h"
#include "platform/ui/CollectionView.h"

std::pair<LMObjectPtr, std::shared_ptr<LMObjectActions>> LMCollectionViewActions::actionsAt(
    platform::CollectionView& collectionView, const platform::IndexPath& indexPath) {
  const auto model = std::dynamic_pointer_cast<LMCollectionViewModel>(collectionView.dataSource());
  if (!model) return {};
  auto object = model->objectAtIndexPath(indexPath);
  // The empty pair holds two nulls, so callers need to test only the actions.
  if (!isObjectActionable(object)) return {};
  auto actions = actionForObjectOrClassOfObject(object);
  return {std::move(object), std::move(actions)};
}

std::optional<bool> LMCollectionViewActions::shouldHighlightItemAtIndexPath(
    platform::CollectionView& collectionView, const platform::IndexPath& indexPath) {
  const auto [object, actions] = actionsAt(collectionView, indexPath);
  // One action or selector of the six is enough. Without actions the answer is a definite false,
  // not an empty optional.
  return actions && (actions->tapAction || actions->detailAction || actions->navigateAction ||
                     actions->tapSelector || actions->detailSelector || actions->navigateSelector);
}

bool LMCollectionViewActions::didSelectItemAtIndexPath(platform::CollectionView& collectionView,
                                                       const platform::IndexPath& indexPath) {
  const auto [object, actions] = actionsAt(collectionView, indexPath);
  if (!actions) return false;
  const bool deselect = performTap(*actions, object, indexPath);
  performDetail(*actions, object, indexPath);
  performNavigation(*actions, object, indexPath);
  // The tap's answer is applied only after detail and navigation have run, so those two still see
  // the item selected.
  if (deselect) collectionView.deselectItemAtIndexPath(indexPath, true);
  return true;
}
