#pragma once

#include "platform/core/Error.h"

// The error dialog that tells the user why a link was not opened: "The link could not be
// opened." over the reason. Every screen that opens links shows it the same way.
void AppShowLinkOpenError(const platform::Error& error);
