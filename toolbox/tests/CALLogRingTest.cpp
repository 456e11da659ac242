/*
 * Tests the log ring, whose lines live in pasteboards named "ring.0", "ring.1" and so on, with a
 * JSON "ring.description" giving the start index and line count. Some tests write through
 * CALLogWriter and read back through CALLogReader; others plant slots by hand to show what the
 * reader accepts. An empty optional means no readable ring, while an empty list means a valid ring
 * without lines.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "toolbox/CALDefaultPasteboardFactory.h"
#include "toolbox/CALLogDescription.h"
#include "toolbox/CALLogReader.h"
#include "toolbox/CALLogWriter.h"
#include "toolbox/VXTLogger.h"

namespace {

using RingLines = std::vector<std::string>;

// Gives each test its own temporary directory behind the pasteboard factory, so rings cannot leak
// between tests.
class CALLogRingTest : public ::testing::Test {
 protected:
  CALLogRingTest() {
    // A writable array is needed because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/kb-ring-XXXXXX";
    directory = ::mkdtemp(pattern);
    factory = std::make_shared<CALDefaultPasteboardFactory>(directory);
  }
  ~CALLogRingTest() override { std::filesystem::remove_all(directory); }

  std::optional<std::string> slot(const std::string& name) {
    const auto pasteboard = factory->pasteboardWithName(name, false);
    return pasteboard ? pasteboard->string() : std::nullopt;
  }
  void setSlot(const std::string& name, const std::string& text) {
    factory->pasteboardWithName(name, true)->setString(text);
  }
  // Builds a new reader each time, so the result comes from the stored slots and not from state
  // kept by an earlier reader.
  std::optional<RingLines> read() { return CALLogReader("ring", factory).logs(); }

  std::string directory;
  std::shared_ptr<CALDefaultPasteboardFactory> factory;
};

// Lines a, b and c fill slots 0 to 2, then d and e overwrite slots 0 and 1. The next slot, 5 mod 3
// = 2, now holds the oldest line, so reading starts there and goes 2, 0, 1.
TEST_F(CALLogRingTest, RingOfThreeAfterFiveLines) {
  CALLogWriter writer("ring", 3, factory);
  for (const char* line : {"a", "b", "c", "d", "e"}) writer.logMessage(line);
  EXPECT_EQ(slot("ring.0"), "d");
  EXPECT_EQ(slot("ring.1"), "e");
  EXPECT_EQ(slot("ring.2"), "c");
  EXPECT_EQ(CALLogDescription::logDescriptionFromJSONString(slot("ring.description")),
            CALLogDescription(2, 3));
  EXPECT_EQ(read(), (RingLines{"c", "d", "e"}));
}

TEST_F(CALLogRingTest, WriterContinuesAFittingRingAndRestartsOtherwise) {
  {
    CALLogWriter writer("ring", 5, factory);
    writer.logMessage("a");
    writer.logMessage("b");
  }
  CALLogWriter continued("ring", 5, factory);
  EXPECT_EQ(continued.logCount(), 2u);
  continued.logMessage("c");
  EXPECT_EQ(read(), (RingLines{"a", "b", "c"}));

  // A count of 8 cannot fit a ring of 5, so the new writer starts over with index and count at
  // zero instead of continuing.
  setSlot("ring.description", R"({"version":1,"log_index":0,"log_count":8})");
  CALLogWriter restarted("ring", 5, factory);
  EXPECT_EQ(restarted.logIndex(), 0u);
  EXPECT_EQ(restarted.logCount(), 0u);
  EXPECT_EQ(read(), RingLines{});
}

TEST_F(CALLogRingTest, ReaderRefusesMissingOrInvalidDescriptions) {
  EXPECT_EQ(read(), std::nullopt);
  // The refused texts cover broken JSON, an unsupported version, a negative count, an index of the
  // wrong type, a missing index and a top-level array.
  for (const char* text : {"not json", R"({"version":2,"log_index":0,"log_count":1})",
                           R"({"version":1,"log_index":0,"log_count":-1})",
                           R"({"version":1,"log_index":"0","log_count":1})",
                           R"({"version":1,"log_count":1})", "[1,2]"}) {
    setSlot("ring.description", text);
    EXPECT_EQ(read(), std::nullopt) << text;
  }
  // Version 0 is accepted, and a count of zero is a valid empty ring.
  setSlot("ring.description", R"({"version":0,"log_index":0,"log_count":0})");
  EXPECT_EQ(read(), RingLines{});
}

// Start 1 with count 3 visits slots 1, 2 and 0; slot 1 was never written and is skipped without
// failing the read.
TEST_F(CALLogRingTest, ReaderSkipsMissingLinesAndWraps) {
  setSlot("ring.description", R"({"version":1,"log_index":1,"log_count":3})");
  setSlot("ring.0", "third");
  setSlot("ring.2", "second");
  EXPECT_EQ(read(), (RingLines{"second", "third"}));
}

// The description comes from another program: a count no ring holds, or a start outside the
// ring, is a corrupt ring and reads as none.
TEST_F(CALLogRingTest, ReaderRefusesCorruptRings) {
  setSlot("ring.0", "first");
  for (const char* text : {R"({"version":1,"log_index":0,"log_count":2147483647})",
                           R"({"version":1,"log_index":0,"log_count":10001})",
                           R"({"version":1,"log_index":1,"log_count":1})",
                           R"({"version":1,"log_index":7,"log_count":3})",
                           R"({"version":1,"log_index":1,"log_count":0})"}) {
    setSlot("ring.description", text);
    EXPECT_EQ(read(), std::nullopt) << text;
  }
  // The largest accepted count is 10000, one below the refused 10001. Only slot 0 exists, so one
  // line comes back.
  setSlot("ring.description", R"({"version":1,"log_index":0,"log_count":10000})");
  EXPECT_EQ(read(), RingLines{"first"});
}

// Logging to a ring of size zero still leaves a readable description, hence an empty list and not
// an empty optional.
TEST_F(CALLogRingTest, RingOfNoLinesKeepsNothing) {
  CALLogWriter writer("ring", 0, factory);
  writer.logMessage("a");
  EXPECT_EQ(read(), RingLines{});
}

TEST(CALLogWriterTest, DebugFactoryGivesNoWriter) {
  EXPECT_EQ(CALLogWriter::activatedLoggerForDebuggingWithLogIdentifier("x", 10), nullptr);
}

}  // namespace

namespace {

// Keeps messages in arrival order and drops the level, to show what the original writer receives.
struct MessageRecorder : VXTLogWriter {
  void logMessage(const std::string& message, VXTLoggerLevel) override { lines.push_back(message); }
  RingLines lines;
};

TEST_F(CALLogRingTest, ActiveWriterKeepsSharedLoggerLinesAndPassesThemOn) {
  // The shared logger is global to the process, so it is saved here and put back at the end to
  // keep later tests unaffected.
  const auto previousLogger = VXTLogger::sharedLogger();
  const auto recorder = std::make_shared<MessageRecorder>();
  VXTLogger::setSharedLogger(VXTLogger::loggerWithWriter(recorder, nullptr, nullptr));

  const auto writer = std::make_shared<CALLogWriter>("ring", 2, factory);
  // The recorder must be installed before this call, since the writer takes the current one as its
  // original and forwards to it.
  writer->makeActive();
  EXPECT_EQ(writer->originalWriter(), recorder);
  VXTLogger::sharedLogger()->logError("first %d", 1);
  VXTLogger::sharedLogger()->logError("second");
  VXTLogger::sharedLogger()->logError("third");

  EXPECT_EQ(recorder->lines, (RingLines{"first 1", "second", "third"}));
  // The ring holds two lines, so the first is overwritten here while the recorder has all three.
  EXPECT_EQ(read(), (RingLines{"second", "third"}));
  VXTLogger::setSharedLogger(previousLogger);
}

}  // namespace
