/*
 * Looks up named pasteboards in one directory fixed at construction, so a reader and a writer find
 * each other's pasteboards only when their factories use the same directory.
 */
#include "toolbox/CALDefaultPasteboardFactory.h"

std::shared_ptr<CALDefaultPasteboardFactory> CALDefaultPasteboardFactory::factory() {
  return std::make_shared<CALDefaultPasteboardFactory>(
      platform::NamedPasteboard::defaultDirectory());
}

CALDefaultPasteboardFactory::CALDefaultPasteboardFactory(std::string directory)
    : directory_(std::move(directory)) {}

std::shared_ptr<platform::NamedPasteboard> CALDefaultPasteboardFactory::pasteboardWithName(
    const std::string& name, bool create) {
  return platform::NamedPasteboard::withName(name, create, directory_);
}
