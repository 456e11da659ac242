/*
 * Makes footers under shared ownership and provides their class object, a child of LMObject's that
 * is built once.
 */
#include "loom/LMTableViewModelFooter.h"

std::shared_ptr<LMTableViewModelFooter> LMTableViewModelFooter::footerWithTitle(
    std::optional<std::string> title) {
  return std::make_shared<LMTableViewModelFooter>(std::move(title));
}

const LMClass& LMTableViewModelFooter::classObject() {
  static const LMClass cls("LMTableViewModelFooter", &LMObject::classObject());
  return cls;
}
