#pragma once

#include <string>

// The texts of the app's device, settings and navigation screens: the main bundle's
// "AppScreens" table in the user's language.
std::string AppScreensString(const std::string& key);
// The text of the key with its one "%@" filled in.
std::string AppScreensFormat(const std::string& key, const std::string& value);
