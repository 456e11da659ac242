#pragma once

#include <cstdint>

namespace platform {

// Blurs an 8-bit alpha bitmap in place with a Gaussian of the given standard deviation (in
// pixels), approximated by three box blurs per axis; pixels beyond the edges count as clear.
void blurAlpha(std::uint8_t* pixels, int width, int height, int stride, float sigma);

}  // namespace platform
