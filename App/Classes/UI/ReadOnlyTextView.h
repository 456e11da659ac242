#pragma once

#include <memory>
#include <string>

#include "platform/text/Font.h"
#include "platform/ui/TextView.h"

// A text view the user can neither edit nor scroll, on the app's background colour: how the
// app's screens show paragraphs.
std::shared_ptr<platform::TextView> MakeReadOnlyTextView(const platform::Font& font,
                                                         const std::string& text = {});
