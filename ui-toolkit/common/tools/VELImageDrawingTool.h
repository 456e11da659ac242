#pragma once

// The shared body of the toolkit's image-drawing tools: each names its drawings, and this writes
// every one at 1× and 2× as PNG files into the bundle directory given on the command line.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"

namespace vel_tools {

using Draw = std::function<void(platform::GraphicsContext&, const platform::Rect&)>;

struct Drawing {
  std::string name;
  platform::Size size;
  Draw draw;
};

inline bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

inline platform::Rect insetRect(const platform::Rect& rect, float by) {
  return {rect.minX() + by, rect.minY() + by, rect.size.width - 2 * by, rect.size.height - 2 * by};
}

inline void addRoundedRect(platform::GraphicsContext& context, const platform::Rect& rect,
                           float radius) {
  const float minX = rect.minX(), minY = rect.minY(), maxX = rect.maxX(), maxY = rect.maxY();
  context.moveTo({minX + radius, minY});
  context.addArcToPoint({maxX, minY}, {maxX, maxY}, radius);
  context.addArcToPoint({maxX, maxY}, {minX, maxY}, radius);
  context.addArcToPoint({minX, maxY}, {minX, minY}, radius);
  context.addArcToPoint({minX, minY}, {maxX, minY}, radius);
  context.closePath();
}

// Makes transparent what the shape added by addShape covers: holes cut into a filled drawing.
inline void clearShape(platform::GraphicsContext& context,
                       const std::function<void(platform::GraphicsContext&)>& addShape) {
  context.saveGState();
  addShape(context);
  context.clip();
  context.clearRect(context.clipBoundingBox());
  context.restoreGState();
}

// A cog wheel filled with the current fill colour, with a round hole in the middle.
inline void fillGear(platform::GraphicsContext& context, const platform::Rect& box, int teeth) {
  const platform::Point centre{box.midX(), box.midY()};
  const float outer = box.size.width * 0.5f;
  const float root = outer * 0.76f;
  const float step = 2 * std::numbers::pi_v<float> / static_cast<float>(teeth);
  const auto at = [&](float radius, float angle) {
    return platform::Point{centre.x + radius * std::cos(angle),
                           centre.y + radius * std::sin(angle)};
  };
  for (int tooth = 0; tooth < teeth; ++tooth) {
    const float start = step * static_cast<float>(tooth);
    const auto first = at(root, start);
    tooth == 0 ? context.moveTo(first) : context.addLineTo(first);
    context.addLineTo(at(outer, start + step * 0.12f));
    context.addLineTo(at(outer, start + step * 0.38f));
    context.addLineTo(at(root, start + step * 0.5f));
    context.addLineTo(at(root, start + step * 0.75f));
  }
  context.closePath();
  context.fillPath();
  const float hole = outer * 0.36f;
  clearShape(context, [&](platform::GraphicsContext& c) {
    c.addEllipseInRect({centre.x - hole, centre.y - hole, 2 * hole, 2 * hole});
  });
}

// A stroked open polyline: chevrons, check marks, crosses.
inline void strokeLine(platform::GraphicsContext& context,
                       const std::vector<platform::Point>& points, const platform::Color& color,
                       float width) {
  context.setStrokeColor(color);
  context.setLineWidth(width);
  context.moveTo(points.front());
  for (std::size_t i = 1; i < points.size(); ++i) context.addLineTo(points[i]);
  context.strokePath();
}

// The tool's main: 2 for a wrong command line, 1 when a file cannot be written.
inline int drawInto(int argc, char** argv, const std::vector<Drawing>& drawings) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <bundle directory>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path directory = argv[1];
  std::filesystem::create_directories(directory);
  for (const auto& drawing : drawings) {
    for (const int scale : {1, 2}) {
      const auto context =
          platform::GraphicsContext::createBitmap(drawing.size, false, static_cast<float>(scale));
      drawing.draw(*context, {{0, 0}, drawing.size});
      const std::string suffix = scale == 1 ? ".png" : "@2x.png";
      if (!writeFile(directory / (drawing.name + suffix), context->makeImage()->pngData())) {
        std::fprintf(stderr, "cannot write %s%s\n", drawing.name.c_str(), suffix.c_str());
        return 1;
      }
    }
  }
  return 0;
}

}  // namespace vel_tools
