#pragma once

#include <cstdint>
#include <string>

// One spacing instruction of a multi-line view, inside a line or between lines.
class VELMultiLineViewMetric {
 public:
  enum Type : std::int32_t {
    // In a line: the next view is at least this wide; between lines: the next line is at
    // least this tall.
    MinimumDimension = 1,
    // A fixed horizontal space in a line, a fixed vertical one between lines.
    Space = 2,
    // A space that takes a share of the line's free width (ignored between lines).
    FlexibleSpace = 3,
    // The neighbouring views stretch by a share of the free width (ignored between lines).
    FlexibleEdges = 4,
    // How the next view sits vertically; VerticalAlignmentBaseline puts it on the labels'
    // baseline (ignored between lines).
    VerticalAlignment = 5,
  };
  static constexpr std::uint32_t kVerticalAlignmentBaseline = 1;

  static VELMultiLineViewMetric metricWithMinimumDimension(float dimension);
  static VELMultiLineViewMetric metricWithSpace(float space);
  static VELMultiLineViewMetric metricWithFlexibleMinimumSpace(float space);
  static VELMultiLineViewMetric metricWithFlexibleSpace();
  static VELMultiLineViewMetric metricWithFlexibleEdges();
  static VELMultiLineViewMetric metricWithVerticalAlignment(std::uint32_t alignment);

  Type type() const { return type_; }
  float value() const { return value_; }

  bool operator==(const VELMultiLineViewMetric&) const = default;
  std::string description() const;

 private:
  VELMultiLineViewMetric(Type type, float value) : type_(type), value_(value) {}

  Type type_;
  float value_;
};
