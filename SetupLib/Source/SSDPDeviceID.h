#pragma once

#include <string>

// A device id as discovery texts carry it: the text after the first "uuid:" (in any case), or
// the whole text when it has none.
std::string ssdp_deviceIDFromText(const std::string& text);
