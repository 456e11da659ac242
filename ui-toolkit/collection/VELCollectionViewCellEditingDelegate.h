/*
 * Lets an owner steer swipe-to-delete, selection and highlighting item by item, by overriding just
 * the calls it needs. Before a selection, a highlight or the start of editing, the swipe container
 * asks the matching question and sends the news only on a yes. It reads an empty answer as a no,
 * so an owner that overrides nothing gets no swipes and no selections.
 */
#pragma once

#include <optional>

#include "platform/ui/IndexPath.h"

class VELCollectionView;

// What a cell's swipe-to-delete container asks and tells about its item. Questions answer empty
// and news answer false when not implemented.
class VELCollectionViewCellEditingDelegate {
 public:
  virtual ~VELCollectionViewCellEditingDelegate() = default;
  // Asked when a swipe is about to begin and again when the container opens, so both answers
  // should agree.
  virtual std::optional<bool> vel_canEditCell(VELCollectionView& /*collectionView*/,
                                              const platform::IndexPath& /*indexPath*/) {
    return std::nullopt;
  }
  virtual bool vel_willBeginEditingCell(VELCollectionView& /*collectionView*/,
                                        const platform::IndexPath& /*indexPath*/) {
    return false;
  }
  // Sent when an open container closes; no question precedes it.
  virtual bool vel_didEndEditingCell(VELCollectionView& /*collectionView*/,
                                     const platform::IndexPath& /*indexPath*/) {
    return false;
  }
  virtual std::optional<bool> vel_shouldSelectCell(VELCollectionView& /*collectionView*/,
                                                   const platform::IndexPath& /*indexPath*/) {
    return std::nullopt;
  }
  virtual bool vel_didSelectCell(VELCollectionView& /*collectionView*/,
                                 const platform::IndexPath& /*indexPath*/) {
    return false;
  }
  virtual std::optional<bool> vel_shouldDeselectCell(VELCollectionView& /*collectionView*/,
                                                     const platform::IndexPath& /*indexPath*/) {
    return std::nullopt;
  }
  virtual bool vel_didDeselectCell(VELCollectionView& /*collectionView*/,
                                   const platform::IndexPath& /*indexPath*/) {
    return false;
  }
  // Reports a tap on the delete button. The container removes nothing itself, so changing the data
  // is left to the implementer.
  virtual bool vel_didDeleteCell(VELCollectionView& /*collectionView*/,
                                 const platform::IndexPath& /*indexPath*/) {
    return false;
  }
  virtual std::optional<bool> vel_shouldHighlightCell(VELCollectionView& /*collectionView*/,
                                                      const platform::IndexPath& /*indexPath*/) {
    return std::nullopt;
  }
  virtual bool vel_didHighlightCell(VELCollectionView& /*collectionView*/,
                                    const platform::IndexPath& /*indexPath*/) {
    return false;
  }
  virtual bool vel_didUnhighlightCell(VELCollectionView& /*collectionView*/,
                                      const platform::IndexPath& /*indexPath*/) {
    return false;
  }
};
