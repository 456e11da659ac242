/*
 * Checks how the outbox stores reports and controls who may send them. A report is added, claimed
 * by one sender at a time, and then either released for another attempt or removed once sent.
 */
#include "Shared/Feedback/Classes/VSHFeedbackOutbox.h"

#include <gtest/gtest.h>

#include "Shared/Feedback/Classes/tests/FeedbackTestSupport.h"
#include "platform/core/Clock.h"

namespace {

using feedbacktest::ScopedLogCapture;
using feedbacktest::TemporaryDirectory;

std::vector<std::uint8_t> bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

TEST(VSHFeedbackOutboxTest, AReportIsPostedByOneSenderAtATime) {
  const TemporaryDirectory directory;
  VSHFeedbackOutbox outbox(directory.path() / "outbox");
  const auto entry = outbox.add(bytes("report"));
  ASSERT_TRUE(entry);
  // add() leaves the entry claimed by its caller, so a second claim fails until endSending
  // releases it.
  EXPECT_EQ(outbox.beginSending(*entry), std::nullopt);

  outbox.endSending(*entry, false);
  EXPECT_EQ(outbox.beginSending(*entry), bytes("report"));
  outbox.endSending(*entry, true);
  EXPECT_TRUE(outbox.entries().empty());
}

TEST(VSHFeedbackOutboxTest, FullOutboxDropsTheOldestReportsAndSaysSo) {
  // The clock is not advanced, so the order of entries cannot rely on differing times.
  const platform::ScopedManualClock clock;
  const TemporaryDirectory directory;
  const ScopedLogCapture log;
  VSHFeedbackOutbox outbox(directory.path());
  std::vector<std::string> added;
  for (std::size_t i = 0; i < VSHFeedbackOutbox::kCapacity + 2; ++i) {
    const auto entry = outbox.add(bytes(std::to_string(i)));
    ASSERT_TRUE(entry);
    // Releases the report unsent, leaving it waiting.
    outbox.endSending(*entry, false);
    added.push_back(*entry);
  }

  const auto entries = outbox.entries();
  // Oldest first: two reports over capacity push out added[0] and added[1].
  EXPECT_EQ(entries, std::vector<std::string>(added.begin() + 2, added.end()));
  EXPECT_TRUE(log.contains("Outbox full: dropped feedback report " + added[0]));
}

TEST(VSHFeedbackOutboxTest, WithoutAFolderNothingIsKept) {
  // Created before the outbox, so messages from its constructor are captured too.
  const ScopedLogCapture log;
  VSHFeedbackOutbox outbox("");
  EXPECT_EQ(outbox.add(bytes("report")), std::nullopt);
  EXPECT_TRUE(log.contains("No outbox for feedback reports"));
}

}  // namespace
