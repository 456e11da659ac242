#pragma once

#include <vector>

#include "ui-toolkit/common/tools/VELImageDrawingTool.h"

// The accessories of the idle-screen settings lists: link and unlink a device, remove a place.
std::vector<vel_tools::Drawing> halcrestAccessoryDrawings();
