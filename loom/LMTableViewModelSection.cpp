/*
 * Makes a new default-constructed section under shared ownership on each call.
 */
#include "loom/LMTableViewModelSection.h"

std::shared_ptr<LMTableViewModelSection> LMTableViewModelSection::section() {
  return std::make_shared<LMTableViewModelSection>();
}
