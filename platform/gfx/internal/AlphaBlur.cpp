/*
 * Approximates a Gaussian with successive box blurs, each run over the rows and then the columns.
 * The boxes use a running sum, so the work per sample does not grow with the radius.
 */
#include "platform/gfx/internal/AlphaBlur.h"

#include <array>
#include <cmath>
#include <vector>

namespace platform {

namespace {

constexpr int kPasses = 3;

// Radii of kPasses box blurs whose succession approximates a Gaussian of sigma.
std::array<int, kPasses> boxRadii(float sigma) {
  // Box widths are odd so that each has a centre sample. Sigma 2 gives variance 48, lower 3, upper
  // 5 and m = 1.5, rounded to 2: widths 3, 3, 5 and radii 1, 1, 2.
  const double variance = 12.0 * sigma * sigma;
  int lower = static_cast<int>(std::floor(std::sqrt(variance / kPasses + 1)));
  if (lower % 2 == 0) --lower;
  const int upper = lower + 2;
  const double m = (variance - kPasses * lower * lower - 4.0 * kPasses * lower - 3.0 * kPasses) /
                   (-4.0 * lower - 4);
  const int lowerCount = static_cast<int>(std::lround(m));
  std::array<int, kPasses> radii{};
  for (int i = 0; i < kPasses; ++i) radii[i] = ((i < lowerCount ? lower : upper) - 1) / 2;
  return radii;
}

// One box blur along a line of count samples spaced step apart, through scratch.
void boxBlurLine(std::uint8_t* line, int count, int step, int radius, std::vector<int>& scratch) {
  // The line is overwritten while the window still needs its old values, hence the copy.
  scratch.assign(count, 0);
  for (int i = 0; i < count; ++i) scratch[i] = line[i * step];
  const int window = 2 * radius + 1;
  int sum = 0;
  for (int i = 0; i < radius && i < count; ++i) sum += scratch[i];
  for (int i = 0; i < count; ++i) {
    if (i + radius < count) sum += scratch[i + radius];
    if (i - radius - 1 >= 0) sum -= scratch[i - radius - 1];
    // Dividing by the full window even near the ends is what makes outside samples count as zero;
    // window / 2 rounds to nearest.
    line[i * step] = static_cast<std::uint8_t>((sum + window / 2) / window);
  }
}

}  // namespace

void blurAlpha(std::uint8_t* pixels, int width, int height, int stride, float sigma) {
  if (sigma <= 0 || width <= 0 || height <= 0) return;
  std::vector<int> scratch;
  for (const int radius : boxRadii(sigma)) {
    if (radius <= 0) continue;
    for (int y = 0; y < height; ++y) boxBlurLine(pixels + y * stride, width, 1, radius, scratch);
    for (int x = 0; x < width; ++x) boxBlurLine(pixels + x, height, stride, radius, scratch);
  }
}

}  // namespace platform
