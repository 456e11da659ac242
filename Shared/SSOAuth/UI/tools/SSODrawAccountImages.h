#pragma once

#include <vector>

#include "ui-toolkit/common/tools/VELImageDrawingTool.h"

// The sign-in bundle's pictures for managing accounts: remove, add, guest and the maker's mark.
std::vector<vel_tools::Drawing> ssoAccountDrawings();
