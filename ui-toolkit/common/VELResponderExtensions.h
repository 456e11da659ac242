#pragma once

#include <memory>

#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

// The application's current first responder, or null.
std::shared_ptr<platform::Responder> vel_firstResponder();
// The view itself when it is first responder, else the first responder when it lies inside
// the view, else null.
std::shared_ptr<platform::View> vel_findFirstResponder(platform::View& view);
