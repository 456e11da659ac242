#pragma once

#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "tests/fixtures/UiTestEnvironment.h"

namespace loomtest {

// A fresh main screen of the profile, an application, the fake text engine, a manual clock and
// one key window.
using UiFixture = kbtest::UiWindowTestEnvironment;

}  // namespace loomtest
