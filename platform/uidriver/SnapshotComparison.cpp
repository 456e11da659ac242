/*
 * Checks an image against a reference PNG, or overwrites that PNG when the environment asks for
 * it. The tests run from cheap to costly: update mode, loading the reference, size, then a count
 * of differing pixels. Each failure returns at once with a message of its own, so the pixel loop
 * can rely on two images of equal size.
 */
#include "platform/uidriver/SnapshotComparison.h"

#include <cstdlib>
#include <fstream>
#include <string_view>

namespace platform {
namespace {

// One channel beyond the tolerance is enough. With a tolerance of 8, a difference of 8 still
// passes and 9 does not.
bool differs(const Image::Pixel& a, const Image::Pixel& b, int tolerance) {
  return std::abs(a.red - b.red) > tolerance || std::abs(a.green - b.green) > tolerance ||
         std::abs(a.blue - b.blue) > tolerance || std::abs(a.alpha - b.alpha) > tolerance;
}

bool writePng(const Image& image, const std::filesystem::path& path) {
  const auto data = image.pngData();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  // The flush comes before the stream is tested, so an error in writing out buffered bytes is
  // reported too. Empty PNG data counts as a failure.
  return !data.empty() && static_cast<bool>(out.flush());
}

}  // namespace

bool SnapshotComparison::updatesReferences() {
  const char* value = std::getenv("KB_UPDATE_SNAPSHOTS");
  return value && *value && std::string_view(value) != "0";
}

SnapshotComparison SnapshotComparison::compare(const Image& image,
                                               const std::filesystem::path& reference,
                                               Tolerance tolerance) {
  if (updatesReferences()) {
    if (!writePng(image, reference)) return {false, "cannot write " + reference.string()};
    return {true, "reference rewritten: " + reference.string()};
  }
  const auto expected = Image::withContentsOfFile(reference);
  if (!expected)
    return {false,
            "no reference image " + reference.string() + " (KB_UPDATE_SNAPSHOTS=1 writes it)"};
  const int width = image.pixelWidth();
  const int height = image.pixelHeight();
  // Must precede the loop, which reads both images at the same coordinates.
  if (expected->pixelWidth() != width || expected->pixelHeight() != height) {
    return {false, "size " + std::to_string(width) + "x" + std::to_string(height) +
                       " differs from the reference's " + std::to_string(expected->pixelWidth()) +
                       "x" + std::to_string(expected->pixelHeight())};
  }
  long different = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (differs(image.pixelAt(x, y), expected->pixelAt(x, y), tolerance.channelTolerance))
        ++different;
  // The cast rounds down: 320 by 568 pixels at 0.002 give 363.52, so 363 pixels may differ and 364
  // fail.
  const long allowed =
      static_cast<long>(tolerance.differingFraction * static_cast<double>(width) * height);
  if (different > allowed) {
    return {false, std::to_string(different) + " pixels differ from " + reference.string() +
                       " (at most " + std::to_string(allowed) + " may)"};
  }
  return {true, {}};
}

}  // namespace platform
