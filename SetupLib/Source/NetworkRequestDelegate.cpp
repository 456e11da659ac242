/*
 * Gives the cancellation callback an empty default, so delegates may omit it.
 */
#include "SetupLib/Source/NetworkRequestDelegate.h"

void NetworkRequestDelegate::networkRequestWasCancelled(NetworkRequest&) {}
