#pragma once

#include <string>

#include "analytics.pb.h"

// The compact JSON-array text in which analytics messages are uploaded: one slot per field
// number, slot 0 always empty, absent fields leaving their slot empty.
std::string JSONArrayStringValue(const plxl::PLXLKestrelboxExtension& message);
std::string JSONArrayStringValue(const plxl::PLXLAppContext& message);
std::string JSONArrayStringValue(const plxl::PLXLPlatform& message);
std::string JSONArrayStringValue(const plxl::PLXLApp& message);
std::string JSONArrayStringValue(const plxl::PLXLEnvironmentProperties& message);
std::string JSONArrayStringValue(const plxl::PLXLKestrelboxDevice& message);
std::string JSONArrayStringValue(const plxl::PLXLEvent& message);
