#pragma once

#include <vector>

#include "ui-toolkit/common/tools/VELImageDrawingTool.h"

// The pictures of the app's main screens: the device, the device list, set-up results, the
// side panel's rows and its button in the header.
std::vector<vel_tools::Drawing> appScreenDrawings();
