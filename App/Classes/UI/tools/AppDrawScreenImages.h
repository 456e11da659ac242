#pragma once

#include <vector>

#include "ui-toolkit/common/tools/VELImageDrawingTool.h"

// The pictures of the device list and of the side panel's rows.
std::vector<vel_tools::Drawing> appScreenDrawings();
