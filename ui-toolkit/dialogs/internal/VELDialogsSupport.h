#pragma once

#include "ui-toolkit/common/VELResources.h"

// Helpers shared by the files of the dialogs library.
namespace vel_dialogs {

inline VELResources& resources() {
  return *VELResources::sharedInstance();
}

}  // namespace vel_dialogs
