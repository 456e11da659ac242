#pragma once

#include <memory>
#include <string>

#include "platform/core/NamedPasteboard.h"

// Hands out the named pasteboards of a log ring.
class CALPasteboardFactory {
 public:
  virtual ~CALPasteboardFactory() = default;
  // The named pasteboard, created when missing and asked to; null otherwise.
  virtual std::shared_ptr<platform::NamedPasteboard> pasteboardWithName(const std::string& name,
                                                                        bool create) = 0;
};
