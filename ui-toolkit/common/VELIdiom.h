#pragma once

// Whether the device is a tablet / a phone; decided once per main screen.
bool VELIsPadIdiom();
bool VELIsPhoneIdiom();
