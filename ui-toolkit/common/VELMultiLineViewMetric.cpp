/*
 * Builds metrics through named factories, each pairing a type with one float whose meaning depends
 * on that type, and formats them as text.
 */
#include "ui-toolkit/common/VELMultiLineViewMetric.h"

#include "platform/core/Format.h"

VELMultiLineViewMetric VELMultiLineViewMetric::metricWithMinimumDimension(float dimension) {
  return {MinimumDimension, dimension};
}

VELMultiLineViewMetric VELMultiLineViewMetric::metricWithSpace(float space) {
  return {Space, space};
}

VELMultiLineViewMetric VELMultiLineViewMetric::metricWithFlexibleMinimumSpace(float space) {
  return {FlexibleSpace, space};
}

// This is a flexible space with a minimum of 0, so it compares equal to
// metricWithFlexibleMinimumSpace(0).
VELMultiLineViewMetric VELMultiLineViewMetric::metricWithFlexibleSpace() {
  return metricWithFlexibleMinimumSpace(0);
}

VELMultiLineViewMetric VELMultiLineViewMetric::metricWithFlexibleEdges() {
  return {FlexibleEdges, 0};
}

// The alignment travels in the same float as the lengths; whole numbers up to 2^24 are exact
// there, so kVerticalAlignmentBaseline comes back unchanged.
VELMultiLineViewMetric VELMultiLineViewMetric::metricWithVerticalAlignment(
    std::uint32_t alignment) {
  return {VerticalAlignment, static_cast<float>(alignment)};
}

std::string VELMultiLineViewMetric::description() const {
  return platform::format("{<VELMultiLineViewMetric> {metric:%d}, {value:%f}}",
                          static_cast<int>(type_), static_cast<double>(value_));
}
