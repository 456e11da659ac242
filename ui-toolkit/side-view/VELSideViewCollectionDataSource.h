/*
 * Gives the two list sources a common base that answers both data and layout questions and can
 * reach the controller. The controller owns the sources, so they point back to it weakly, and each
 * answer starts by locking that pointer.
 */
#pragma once

#include <memory>

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"

class VELSideViewController;

// Serves one of the side view's two lists to the controller, which forwards its collection
// view's questions here.
class VELSideViewCollectionDataSource : public platform::CollectionViewDataSource,
                                        public platform::CollectionViewDelegateFlowLayout {
 public:
  explicit VELSideViewCollectionDataSource(std::weak_ptr<VELSideViewController> controller)
      : sideViewController_(std::move(controller)) {}
  static std::shared_ptr<VELSideViewCollectionDataSource> profileDataSourceWithSideViewController(
      std::weak_ptr<VELSideViewController> controller);
  static std::shared_ptr<VELSideViewCollectionDataSource> itemDataSourceWithSideViewController(
      std::weak_ptr<VELSideViewController> controller);

  // Both sources register on the same collection view, so their reuse identifiers must differ.
  virtual void registerClassesForCollectionView(platform::CollectionView& collectionView) = 0;

 protected:
  // Null once the controller has gone. Subclasses check it on each call and fall back to empty
  // answers.
  std::shared_ptr<VELSideViewController> sideViewController() const {
    return sideViewController_.lock();
  }

 private:
  std::weak_ptr<VELSideViewController> sideViewController_;
};
