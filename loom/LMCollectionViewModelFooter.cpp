/*
 * Makes footers holding an optional title and supplies their class record, built on first use with
 * LMObject's as its parent.
 */
#include "loom/LMCollectionViewModelFooter.h"

std::shared_ptr<LMCollectionViewModelFooter> LMCollectionViewModelFooter::footerWithTitle(
    std::optional<std::string> title) {
  return std::make_shared<LMCollectionViewModelFooter>(std::move(title));
}

const LMClass& LMCollectionViewModelFooter::classObject() {
  static const LMClass cls("LMCollectionViewModelFooter", &LMObject::classObject());
  return cls;
}
