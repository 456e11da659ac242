/*
 * Answers both device questions by forwarding to the loom core checks.
 */
#include "ui-toolkit/common/VELIdiom.h"

#include "loom/LMCore.h"

bool VELIsPadIdiom() {
  return LMDeviceIsPad();
}

bool VELIsPhoneIdiom() {
  return LMDeviceIsPhone();
}
