/*
 * Builds feedback reports from a crash or from the current state, then checks three views of them:
 * the protobuf export, the getters and the user-facing text. The fixture supplies a controlled
 * clock, locale, device facts and a feedback service, so expected values can be written as
 * literals. Tests create data through the static factories, change it through setters and export
 * it afterwards. The last tests cover copying, dictionary order and input that ends the process.
 */
#include "Shared/Feedback/Classes/VSHFeedbackCollectedData.h"

#include <gtest/gtest.h>

#include "Shared/Feedback/Classes/tests/FeedbackTestSupport.h"
#include "platform/core/Base64.h"
#include "platform/core/Clock.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/FakeRoutingSource.h"
#include "tests/fixtures/ScopedLocaleEnvironment.h"

namespace {

using feedbacktest::ScopedDeviceFacts;
using feedbacktest::ScopedSharedFeedback;
using feedbacktest::TemporaryDirectory;

// The .9 exposes truncation: exports and text must show second 1400000000, where rounding would
// give 1400000001.
constexpr double kCrashDate = 1400000000.9;

class VSHFeedbackCollectedDataTest : public ::testing::Test {
 protected:
  // settings() runs before the constructor body, so it may use just members initialised ahead of
  // feedback_. It needs directory_, which is why that is declared first.
  VSHFeedbackCollectedDataTest() : feedback_(VSHFeedback::create(settings())) {}

  VSHFeedback::Settings settings() {
    VSHFeedback::Settings settings;
    settings.bundle = feedbacktest::makeAppBundle(directory_.path() / "App");
    settings.serviceOrigin = "https://feedback.invalid";
    // The fake routing source takes the place of the machine's network state, so no test here
    // depends on a real connection.
    settings.reachability = Reachability::reachabilityWithHostName(
        "www.example.com", std::make_shared<kbtest::FakeRoutingSource>());
    settings.outboxDirectory = directory_.path() / "outbox";
    return settings;
  }

  // Version 2.4 differs on purpose from the 2.5.1 that a current-state report carries, so a mix-up
  // between the crashed version and the running one shows. Each call makes a new report, which a
  // test may alter freely.
  static std::shared_ptr<VSHCrashReportData> signalReport() {
    auto report = std::make_shared<VSHCrashReportData>(
        11, std::vector<std::string>{"probe(main+0x10) [0x1000]", "libc.so.6(+0x2000) [0x2000]"});
    report->setLogs(std::vector<std::string>{"[1399999999] [Probe] \t starting", "second line"});
    report->setAppName("Probe");
    report->setAppVersion("2.4");
    report->setCrashDate(kCrashDate);
    return report;
  }

  // Prints a message by field number without its schema, so a renumbered field changes the output
  // even if the generated accessors still agree. Needs protoc to be runnable by name. EXPECT is
  // used since ASSERT cannot return from a function with a result.
  static std::string decodeRaw(const std::string& bytes) {
    kbtest::ChildProcess protoc({"protoc", "--decode_raw"});
    protoc.write(bytes);
    // protoc reads to the end of its input; without this close, waitForExit would wait for a
    // process that is itself waiting.
    protoc.closeInput();
    EXPECT_EQ(protoc.waitForExit(), 0);
    return protoc.output();
  }

  TemporaryDirectory directory_;
  platform::ScopedManualClock clock_;
  // The colon separates languages in order of preference. The first, de_DE, is expected in reports
  // as "de-DE", with a hyphen.
  kbtest::ScopedLocaleEnvironment locale_{"de_DE:en", nullptr, nullptr};
  ScopedDeviceFacts device_;
  // Declared last, so it is created after the clock, locale and device facts are in place and
  // destroyed before them.
  ScopedSharedFeedback feedback_;
};

// Pins the whole wire format, including empty strings and zeros that are written rather than left
// out. The expected text is a raw literal, so \t and \n in it are the two-character escapes protoc
// prints for a real tab and line break. The two log lines arrive joined by one line break.
TEST_F(VSHFeedbackCollectedDataTest, CrashReportMessageByteForByte) {
  const auto data = VSHFeedbackCollectedData::collectedDataWithCrashReport(signalReport());
  data->setUserFeedback("Screen froze after tapping Play");
  data->setObfuscatedZirkId("zid-42");
  data->setUserEmail("user@example.com");
  data->addProductSpecificDataWithKey("deviceName", "Kitchen");
  const std::string attachment = "abc";
  data->addProductSpecificBinaryDataWithName(
      "notes.txt", "text/plain",
      std::span(reinterpret_cast<const std::uint8_t*>(attachment.data()), attachment.size()));
  data->setBatteryUsagePercent(12);
  // Seconds go out as whole microseconds: 1.5 becomes 1500000 in the expected output.
  data->setBatteryUsageDuration(1.5);

  // 1400000000.9 s travels as 1400000000000 ms (0x145f680b000); 0.5 as the float 0x3f000000.
  EXPECT_EQ(decodeRaw(data->exportAsProto().SerializeAsString()), R"(1 {
  2: "Screen froze after tapping Play"
  3: "user@example.com"
  6: "de-DE"
  9 {
    1: "notes.txt"
    2: "text/plain"
    3: "abc"
  }
  10: "2.4"
  11 {
    1: "deviceName"
    2: "Kitchen"
  }
  13: "com.example.Probe"
  16: "zid-42"
}
2 {
  1 {
    1: 0x00000145f680b000
    2: "[1399999999] [Probe] \t starting\nsecond line"
  }
  2 {
    1: "com.example.Probe"
    2: ""
    3: "probe"
    4: 0
    5: "2.4"
  }
  3 {
    1: "Probe Board"
    2: ""
    3: ""
    4: "aarch64"
    5: "aarch64"
    7: "6.1.3"
  }
  4 {
    1: ""
    3: ""
    4: 0
    5: ""
    6: ""
    7: "probe(main+0x10) [0x1000]\nlibc.so.6(+0x2000) [0x2000]"
    8: 11
  }
  6 {
    1: 12
    2: 1500000
    3: ""
    4: ""
    5: 0x3f000000
    6: 2
  }
  9 {
    6: "com.example.Probe.CRASH_REPORT"
  }
}
3: 0
4: 1
)");
}

TEST_F(VSHFeedbackCollectedDataTest, CurrentStateReportIsUserInitiatedWithoutCrashOrLog) {
  // Moves the clock by a fraction of a second, because the timestamp is expected to drop fractions
  // before scaling: a reading of 10.75 gives 10000, not 10750.
  clock_->advance(0.75);
  const auto data = VSHFeedbackCollectedData::collectedData();
  const auto report = data->exportAsProto();

  // Checks that the required protobuf fields are set, since a message lacking one is not valid to
  // serialise.
  ASSERT_TRUE(report.IsInitialized());
  EXPECT_EQ(report.reporttype(), 1);
  EXPECT_EQ(report.iosdata().userinitiatedfeedbackdata().categorytag(),
            "com.example.Probe.USER_INITIATED_FEEDBACK_REPORT");
  EXPECT_FALSE(report.iosdata().has_crashdata());
  EXPECT_FALSE(report.iosdata().systemdata().has_systemlog());
  EXPECT_FALSE(report.iosdata().userinitiatedfeedbackdata().has_screenshot());
  EXPECT_FALSE(report.commondata().has_obfuscatedzirkidstring());
  EXPECT_FALSE(report.commondata().has_obfuscatedzirktype());
  EXPECT_EQ(report.commondata().productversion(), "2.5.1");
  EXPECT_EQ(report.iosdata().systemdata().timestamp(),
            static_cast<std::uint64_t>(platform::Clock::shared()->now()) * 1000);
  EXPECT_EQ(data->userFacingDescription().find("Zirk ID"), std::string::npos);
  // The expected prefix is exactly 31 characters long, hence the length given to substr.
  EXPECT_EQ(data->userFacingDescription().substr(0, 31), "User-Initiated Report for probe");
}

// A crash made from an exception has a class name and message in place of a signal number. The
// signal must be absent, not zero, so that readers can tell the two kinds apart.
TEST_F(VSHFeedbackCollectedDataTest, ExceptionReportCarriesMessageAndNoSignal) {
  auto crash = std::make_shared<VSHCrashReportData>(
      VSHCrashReportData::Exception{"std::runtime_error", "disk full"},
      std::vector<std::string>{"frame"});
  crash->setAppVersion("3.0");
  const auto report =
      VSHFeedbackCollectedData::collectedDataWithCrashReport(crash)->exportAsProto();

  ASSERT_TRUE(report.IsInitialized());
  const auto& crashData = report.iosdata().crashdata();
  EXPECT_EQ(crashData.exceptionclassname(), "std::runtime_error");
  EXPECT_EQ(crashData.exceptionmessage(), "disk full");
  EXPECT_FALSE(crashData.has_signal());
  EXPECT_EQ(report.iosdata().packagedata().packageversionname(), "3.0");
}

TEST_F(VSHFeedbackCollectedDataTest, BatteryStatesOutsideTheEnumerationAreUnknown) {
  const auto data = VSHFeedbackCollectedData::collectedData();
  const std::vector<std::pair<std::int32_t, uf::UFBatteryData_BatteryState>> cases = {
      {0, uf::Unknown}, {1, uf::Unplugged}, {2, uf::Charging},
      {3, uf::Full},    {4, uf::Unknown},   {-1, uf::Unknown}};
  // One object is reused, so this also shows that every export reflects the latest state set. The
  // streamed number names the failing case.
  for (const auto& [state, expected] : cases) {
    data->setBatteryState(state);
    EXPECT_EQ(data->exportAsProto().iosdata().batterydata().batterystate(), expected) << state;
  }
  EXPECT_EQ(VSHFeedbackCollectedData::batteryStateAsString(3), "Full");
  // The text form has no name for an undefined state, whereas the export turns the same 4 into
  // Unknown.
  EXPECT_EQ(VSHFeedbackCollectedData::batteryStateAsString(4), std::nullopt);
}

TEST_F(VSHFeedbackCollectedDataTest, ScreenshotTravelsAsBase64JpegWithItsSizeInPoints) {
  // 8 x 6 pixels of one colour, drawn at scale 2.
  const auto context = platform::GraphicsContext::createBitmap({4, 3}, true, 2);
  // These components come back as 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.8 * 255 = 204. JPEG is
  // lossy, so the checks below allow a difference of 4.
  context->setFillColor(platform::Color::rgba(0.2f, 0.4f, 0.8f, 1));
  context->fillRect({0, 0, 4, 3});
  const auto image = context->makeImage();
  const auto data = VSHFeedbackCollectedData::collectedData();
  data->setScreenshot(image);

  const auto report = data->exportAsProto();
  const auto& screenshot = report.iosdata().userinitiatedfeedbackdata().screenshot();
  EXPECT_EQ(screenshot.mimetype(), "image/jpeg");
  // The size is in points, 4 by 3, although the encoded image is 8 pixels wide.
  EXPECT_FLOAT_EQ(screenshot.imagedimension().width(), 4);
  EXPECT_FLOAT_EQ(screenshot.imagedimension().height(), 3);
  // Standard Base64 of the JPEG at quality 0.7.
  EXPECT_EQ(screenshot.content(), platform::base64Encode(image->jpegData(0.7f)));
  const auto content = platform::base64Decode(screenshot.content());
  ASSERT_TRUE(content);
  const auto decoded = platform::Image::withData(*content);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->pixelWidth(), 8);
  const auto pixel = decoded->pixelAt(4, 3);
  EXPECT_NEAR(pixel.red, 51, 4);
  EXPECT_NEAR(pixel.green, 102, 4);
  EXPECT_NEAR(pixel.blue, 204, 4);
}

TEST_F(VSHFeedbackCollectedDataTest, CrashReportWithoutLogLinesCarriesNoSystemLog) {
  auto crash = signalReport();
  // An empty list must count as no log at all: no value from the getter, no field in the export
  // and no heading in the text.
  crash->setLogs(std::vector<std::string>{});
  const auto data = VSHFeedbackCollectedData::collectedDataWithCrashReport(crash);
  EXPECT_FALSE(data->logContents());
  EXPECT_FALSE(data->exportAsProto().iosdata().systemdata().has_systemlog());
  EXPECT_EQ(data->userFacingDescription().find("System Log"), std::string::npos);
}

TEST_F(VSHFeedbackCollectedDataTest, UnknownMachineLeavesTheModelEmpty) {
  // Set before the data is made, so the result does not depend on when the machine name is read.
  device_->machineValue = "unk";
  const auto data = VSHFeedbackCollectedData::collectedData();
  const auto build = data->exportAsProto().iosdata().builddata();
  EXPECT_EQ(build.model(), "");
  EXPECT_EQ(build.product(), "");
  // The missing model reads differently in the two outputs: an empty string in the export,
  // "(null)" in the text.
  EXPECT_NE(data->userFacingDescription().find("Model Version: (null)\n"), std::string::npos);
}

// Fixes the order, spacing and line breaks of the full text. The time shows second 20 despite the
// .9 in the crash date, and the level 0.5 is printed with six decimals.
TEST_F(VSHFeedbackCollectedDataTest, UserFacingDescriptionOfASignalCrash) {
  const auto data = VSHFeedbackCollectedData::collectedDataWithCrashReport(signalReport());
  data->setObfuscatedZirkId("zid-42");
  EXPECT_EQ(data->userFacingDescription(),
            "Crash Report for probe\n"
            "com.example.Probe 2.4\n\n"
            "Language: de-DE\n"
            "Zirk ID: zid-42\n"
            "Time: 2014-05-13 16:53:20 +0000\n"
            "Device Type: Probe Board\n"
            "Model Version: aarch64\n"
            "OS Version: 6.1.3\n"
            "Signal: 11 (Segmentation fault)\n"
            "Stack Trace:\nprobe(main+0x10) [0x1000]\nlibc.so.6(+0x2000) [0x2000]\n\n"
            "Battery Level: 0.500000\n"
            "Battery State: Charging\n\n"
            "System Log:\n[1399999999] [Probe] \t starting\nsecond line\n");
}

TEST_F(VSHFeedbackCollectedDataTest, CopyHasItsOwnListsAndSharesTheCrashReport) {
  const auto original = VSHFeedbackCollectedData::collectedDataWithCrashReport(signalReport());
  original->addProductSpecificDataWithKey("a", "1");
  // Copied after "a" and before "b", so the copy must hold both entries and the original just the
  // first.
  const auto copy = original->copy();
  copy->addProductSpecificDataWithKey("b", "2");
  copy->setUserFeedback("changed");

  ASSERT_EQ(original->productSpecificData().size(), 1u);
  ASSERT_EQ(copy->productSpecificData().size(), 2u);
  EXPECT_EQ(copy->productSpecificData()[0].key(), "a");
  EXPECT_EQ(original->userFeedback(), std::nullopt);
  // Both hold the same crash report object, so a status set on it through one is seen through the
  // other.
  EXPECT_EQ(copy->crashReport(), original->crashReport());
}

TEST_F(VSHFeedbackCollectedDataTest, DictionaryEntriesKeepTheirOrder) {
  const auto data = VSHFeedbackCollectedData::collectedData();
  // "zeta" comes before "alpha" on purpose: a container that sorts its keys would reverse them and
  // fail here.
  data->addProductSpecificDataFromDictionary(platform::Json{{"zeta", "1"}, {"alpha", "2"}});
  const auto entries = data->productSpecificData();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].key(), "zeta");
  EXPECT_EQ(entries[1].value(), "2");
}

TEST_F(VSHFeedbackCollectedDataTest, BadDictionariesAreProgrammingErrors) {
  // Forked rather than started again: a new start would make the fixture's temporary files
  // anew, and die before it could remove them.
  GTEST_FLAG_SET(death_test_style, "fast");
  const auto data = VSHFeedbackCollectedData::collectedData();
  // Each statement runs in a child process, so data in this process stays unchanged for the next
  // check. The pattern also requires the source path in the message.
  EXPECT_DEATH(data->addProductSpecificDataFromDictionary(platform::Json()),
               "Shared/Feedback/Classes/VSHFeedbackCollectedData.*Can.t insert nil data");
  EXPECT_DEATH(data->addProductSpecificDataFromDictionary(platform::Json{{"key", nullptr}}),
               "Can't insert nil data");
  EXPECT_DEATH(data->addProductSpecificDataFromDictionary(platform::Json{{"key", 5}}),
               "Value must be string");
  // An array has no string keys, so it is rejected for its key although its value is a string.
  EXPECT_DEATH(data->addProductSpecificDataFromDictionary(platform::Json::array({"a"})),
               "Key must be string");
}

}  // namespace
