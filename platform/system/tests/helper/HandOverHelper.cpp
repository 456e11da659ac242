// A later start of the test application "com.example.HandOver", as the desktop makes it with a
// URL: hands its arguments to the running instance, as the application itself does at start.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/system/SingleInstance.h"

int main(int argc, char** argv) {
  const std::vector<std::string> urls(argv + 1, argv + argc);
  std::optional<platform::Error> error;
  const auto claim = platform::SingleInstance::claim(
      "com.example.HandOver", urls, {}, platform::SingleInstance::defaultDirectory(), &error);
  if (claim.handedOver) return 0;
  std::fprintf(stderr, "%s\n",
               claim.instance ? "no running instance" : error->description().c_str());
  return 1;
}
