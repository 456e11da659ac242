#pragma once

// Decoding and encoding of image files.

#include <cstdint>
#include <span>
#include <vector>

#include "CairoPtr.h"

namespace platform {

// The largest bitmap a decoder produces: files that declare more are refused before any pixel
// memory is taken (image files may come from outside).
inline constexpr int kMaxImageSide = 16384;
inline constexpr std::int64_t kMaxImagePixels = 50'000'000;

// A PNG or JPEG file as an image surface (ARGB32 when the file has alpha, RGB24 otherwise); null
// for anything else, for a damaged file and for a bitmap beyond the limits.
CairoSurfacePtr decodeImage(std::span<const std::uint8_t> data);

// The surface as a PNG file.
std::vector<std::uint8_t> encodePng(cairo_surface_t* surface);

// The surface as a baseline JPEG file at a libjpeg quality (0 to 100); alpha is dropped, so
// transparent parts come out black. Empty when the surface cannot be encoded.
std::vector<std::uint8_t> encodeJpeg(cairo_surface_t* surface, int quality);

}  // namespace platform
