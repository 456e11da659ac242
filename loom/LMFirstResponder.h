#pragma once

#include <memory>

#include "platform/ui/Responder.h"

// The application's current first responder (the key window's), or null.
std::shared_ptr<platform::Responder> loom_currentFirstResponder();
