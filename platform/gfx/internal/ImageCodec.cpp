/*
 * Turns PNG and JPEG bytes into cairo image surfaces and surfaces back into file bytes. Decoding
 * picks the format by the leading bytes and checks the declared size before the pixel surface is
 * created. PNG data passes through cairo's stream callbacks, with a cursor or a vector as the
 * closure. JPEG data goes through libjpeg row by row, directly from or into the surface's pixel
 * memory. libjpeg failures jump back into the function that called it, so those functions hold
 * plain C data and the C++ wrappers take over once they have returned.
 */
#include "ImageCodec.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint8_t kJpegSignature[] = {0xff, 0xd8, 0xff};

bool startsWith(std::span<const std::uint8_t> data, std::span<const std::uint8_t> prefix) {
  return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
}

// Both sides are bounded before they are multiplied, so the product is at most 16384 · 16384 and
// cannot overflow. A 10000 × 5000 image has exactly 50,000,000 pixels and passes; 10000 × 5001
// fails although each side is allowed.
bool withinLimits(std::uint64_t width, std::uint64_t height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= static_cast<std::uint64_t>(kMaxImagePixels);
}

std::uint32_t readBigEndian32(const std::uint8_t* bytes) {
  // Each byte is widened to unsigned before the shift; promoted to int, a first byte of 0x80 or
  // more would be shifted into the sign bit. The bytes 0, 0, 1, 2 give 258.
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
         (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

struct ReadCursor {
  std::span<const std::uint8_t> data;
  std::size_t offset = 0;
};

cairo_status_t readPng(void* closure, unsigned char* buffer, unsigned int length) {
  auto* cursor = static_cast<ReadCursor*>(closure);
  // The offset never passes the end of the data, so this subtraction cannot wrap, whereas offset +
  // length could. A short read is an error and copies nothing.
  if (cursor->data.size() - cursor->offset < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(buffer, cursor->data.data() + cursor->offset, length);
  cursor->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

CairoSurfacePtr decodePng(std::span<const std::uint8_t> data) {
  // The image header chunk follows the signature: length, "IHDR", width, height.
  constexpr std::size_t kHeaderEnd = 24;
  // The offsets count from the file start: 8 signature bytes and a 4-byte length put the chunk
  // name at 12, the width at 16 and the height at 20. The size test comes first so that none of
  // these reads leaves the data.
  if (data.size() < kHeaderEnd || std::memcmp(data.data() + 12, "IHDR", 4) != 0) return nullptr;
  if (!withinLimits(readBigEndian32(data.data() + 16), readBigEndian32(data.data() + 20))) {
    return nullptr;
  }
  // The cursor can live on the stack because cairo does its reading within the call below. It
  // starts at offset 0, since cairo expects the signature too.
  ReadCursor cursor{data};
  return adoptSurface(cairo_image_surface_create_from_png_stream(readPng, &cursor));
}

struct JpegErrorManager {
  // Must stay the first member: libjpeg hands back a pointer to it, and onJpegError casts that
  // pointer to the whole struct.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return. The jump makes setjmp in the running decoder
// or encoder return 1, which enters its cleanup branch.
[[noreturn]] void onJpegError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

// Replaces libjpeg's standard output of messages to stderr.
void ignoreJpegMessage(j_common_ptr) {}

// Only plain C objects live across setjmp here: libjpeg reports errors by a long jump.
cairo_surface_t* decodeJpegSurface(const std::uint8_t* bytes, unsigned long length) {
  jpeg_decompress_struct info;
  JpegErrorManager errors;
  // Volatile because it is assigned after setjmp and read after the jump; an ordinary local would
  // have an indeterminate value there. Null tells the cleanup branch that no surface exists yet.
  cairo_surface_t* volatile surface = nullptr;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = onJpegError;
  errors.manager.output_message = ignoreJpegMessage;
  // The jump target has to be set before the first libjpeg call that can fail.
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    if (surface) cairo_surface_destroy(surface);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes, length);
  jpeg_read_header(&info, TRUE);
  if (!withinLimits(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  // Cairo's RGB24 pixel is a native-endian 32-bit xRGB word.
  info.out_color_space = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;
  // The output size is known only after this call, and the colour space must be chosen before it.
  jpeg_start_decompress(&info);
  surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(info.output_width),
                                       static_cast<int>(info.output_height));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    jpeg_destroy_decompress(&info);
    cairo_surface_destroy(surface);
    return nullptr;
  }
  unsigned char* pixels = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  while (info.output_scanline < info.output_height) {
    // Rows are found by cairo's stride, which may be larger than four bytes times the width.
    JSAMPROW row = pixels + static_cast<std::size_t>(info.output_scanline) * stride;
    // Advances output_scanline by the row it delivers, which is what ends the loop.
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  // Cairo has to be told about pixels written behind its back before it uses the surface again.
  cairo_surface_mark_dirty(surface);
  return surface;
}

// Only plain C objects live across setjmp here, as in the decoder. The rows are read from a
// flushed image surface (ARGB32 or RGB24, both a native-endian 32-bit word a pixel).
bool encodeJpegSurface(cairo_surface_t* surface, int quality, unsigned char** out,
                       unsigned long* outSize) {
  jpeg_compress_struct info;
  JpegErrorManager errors;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = onJpegError;
  errors.manager.output_message = ignoreJpegMessage;
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, out, outSize);
  info.image_width = static_cast<JDIMENSION>(cairo_image_surface_get_width(surface));
  info.image_height = static_cast<JDIMENSION>(cairo_image_surface_get_height(surface));
  // Four bytes a pixel, the unused or alpha byte included; the colour space below tells libjpeg to
  // skip it.
  info.input_components = 4;
  info.in_color_space = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;
  // Reads in_color_space to choose the colours of the file, so that must be set already. It also
  // resets the quality, so jpeg_set_quality has to follow.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  unsigned char* pixels = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = pixels + static_cast<std::size_t>(info.next_scanline) * stride;
    jpeg_write_scanlines(&info, &row, 1);
  }
  // Flushes the remaining output and stores the final buffer and length through out and outSize;
  // they are meaningful only after this.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

// Cairo hands over the file in consecutive chunks, so each one goes at the end.
cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(closure);
  bytes->insert(bytes->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

CairoSurfacePtr decodeImage(std::span<const std::uint8_t> data) {
  if (startsWith(data, kPngSignature)) return decodePng(data);
  if (startsWith(data, kJpegSignature)) {
    // The surface gets its C++ owner only here, after the function with the setjmp has returned.
    return adoptSurface(decodeJpegSurface(data.data(), data.size()));
  }
  return nullptr;
}

std::vector<std::uint8_t> encodePng(cairo_surface_t* surface) {
  std::vector<std::uint8_t> bytes;
  if (cairo_surface_write_to_png_stream(surface, appendPng, &bytes) != CAIRO_STATUS_SUCCESS) {
    // Drops the chunks gathered before a failure, so a caller never gets half a file.
    return {};
  }
  return bytes;
}

std::vector<std::uint8_t> encodeJpeg(cairo_surface_t* surface, int quality) {
  if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return {};
  const cairo_format_t format = cairo_image_surface_get_format(surface);
  // Other formats do not use the 32-bit colour word that the encoder's four components describe.
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return {};
  if (cairo_image_surface_get_width(surface) <= 0 || cairo_image_surface_get_height(surface) <= 0)
    return {};
  // Completes pending drawing before the pixels are read directly.
  cairo_surface_flush(surface);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // A quality of 150 is encoded as 100 and one of -5 as 0.
  const bool encoded = encodeJpegSurface(surface, std::clamp(quality, 0, 100), &buffer, &size);
  std::vector<std::uint8_t> bytes;
  if (encoded && buffer) bytes.assign(buffer, buffer + size);
  // libjpeg allocated the buffer with malloc, hence free rather than delete; the bytes have been
  // copied by now.
  std::free(buffer);
  return bytes;
}

}  // namespace platform
