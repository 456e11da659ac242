#pragma once

// The shared body of the toolkit's image-drawing tools: each names its drawings, and this writes
// every one at 1× and 2× as PNG files into the bundle directory given on the command line.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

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
