/*
 * Checks that the general pasteboard stores text, counts each write, and passes reads and writes
 * to whichever backend is set last, even for pasteboard objects obtained earlier.
 */
#include "platform/ui/Pasteboard.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(PasteboardTest, GeneralPasteboardKeepsTextAndCountsChanges) {
  // Passing null gives a fresh start: the next read finds no text.
  Pasteboard::setGeneralBackend(nullptr);
  const auto pasteboard = Pasteboard::general();
  EXPECT_EQ(pasteboard->string(), std::nullopt);
  const auto before = pasteboard->changeCount();

  pasteboard->setString("tel:555-0100");
  pasteboard->setString("");
  EXPECT_EQ(pasteboard->string(), std::optional<std::string>(""));
  EXPECT_EQ(pasteboard->changeCount(), before + 2);
}

TEST(PasteboardTest, AnotherBackendIsSeenByExistingHolders) {
  const auto holder = Pasteboard::general();
  holder->setString("old");
  const auto host = PasteboardBackend::inMemory();
  host->setString("from the host");

  Pasteboard::setGeneralBackend(host);
  EXPECT_EQ(holder->string(), std::optional<std::string>("from the host"));
  holder->setString("copied here");
  EXPECT_EQ(host->string(), std::optional<std::string>("copied here"));
  // The backend is shared process-wide, so the host must not stay behind for later tests.
  Pasteboard::setGeneralBackend(nullptr);
}

}  // namespace
}  // namespace platform
