#pragma once

#include <memory>
#include <string>

#include "toolbox/CALPasteboardFactory.h"

// Answers from the user's named pasteboards (a given slot directory in tests).
class CALDefaultPasteboardFactory final : public CALPasteboardFactory {
 public:
  static std::shared_ptr<CALDefaultPasteboardFactory> factory();

  explicit CALDefaultPasteboardFactory(std::string directory);

  std::shared_ptr<platform::NamedPasteboard> pasteboardWithName(const std::string& name,
                                                                bool create) override;

 private:
  std::string directory_;
};
