/*
 * Gathers the facts of one feedback report and turns them into a protocol-buffer message or
 * readable text. Construction stores the tag, passes the crash report through setCrashReport,
 * which fills time, log and version, and then takes the app's identity from the shared service's
 * bundle and a snapshot of the device. Setters and add methods amend that state; the two output
 * methods only read it. Whether a crash report is held decides the report type, the source of
 * time, log and version, and whether crash details are written. Language and model are looked up
 * at output time, not stored.
 */
#include "Shared/Feedback/Classes/VSHFeedbackCollectedData.h"

#include "Shared/Feedback/Classes/VSHDevice.h"
#include "Shared/Feedback/Classes/VSHFeedback.h"
#include "platform/core/Assert.h"
#include "platform/core/Base64.h"
#include "platform/core/Clock.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Format.h"
#include "platform/core/Locale.h"
#include "platform/core/ProcessInfo.h"
#include "platform/system/DeviceFacts.h"

namespace {

// Compares addresses, not text, to find the first line, so a later line equal to the first still
// gets its separator: "a", "b", "a" becomes "a\nb\na". An empty list never enters the loop, so
// front() is not called on it.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) {
    if (&line != &lines.front()) text += "\n";
    text += line;
  }
  return text;
}

// The user's first choice, or the bundle's development language when the system lists none, so the
// required language field always has a source.
std::string preferredLanguage() {
  const auto languages = platform::Locale::preferredLanguages();
  return languages.empty() ? std::string(platform::Bundle::kDevelopmentLanguage)
                           : languages.front();
}

std::string platformModelName() {
  return platform::DeviceFacts::shared()->model();
}

}  // namespace

std::shared_ptr<VSHFeedbackCollectedData> VSHFeedbackCollectedData::collectedData() {
  return collectedDataWithCrashReport(nullptr);
}

std::shared_ptr<VSHFeedbackCollectedData> VSHFeedbackCollectedData::collectedDataWithCrashReport(
    std::shared_ptr<VSHCrashReportData> crashReport) {
  const auto feedback = VSHFeedback::sharedInstance();
  // The tag is chosen in its own statement, while crashReport still holds its pointer; the next
  // line moves it away.
  std::string tag =
      crashReport ? feedback->crashCategoryTag() : feedback->userInitiatedFeedbackCategoryTag();
  return std::make_shared<VSHFeedbackCollectedData>(std::move(tag), std::move(crashReport));
}

// Reaches for the shared service, so the first report made can also be what creates that service.
VSHFeedbackCollectedData::VSHFeedbackCollectedData(std::string categoryTag,
                                                   std::shared_ptr<VSHCrashReportData> crashReport)
    : categoryTag_(std::move(categoryTag)) {
  setCrashReport(std::move(crashReport));
  const auto& bundle = VSHFeedback::sharedInstance()->bundle();
  appName_ = bundle.infoString("CFBundleName").value_or("");
  // Falls back to the running process's name, and to empty text when that is missing too.
  executableFileName_ = bundle.infoString("CFBundleExecutable")
                            .value_or(platform::ProcessInfo::processName().value_or(""));
  bundleIdentifier_ = bundle.bundleIdentifier().value_or("");
  // System version and battery are read once here; a report kept for a while shows the values from
  // its creation unless a setter replaces them.
  const auto device = platform::DeviceFacts::shared();
  osVersion_ = device->systemVersion();
  const auto battery = device->battery();
  batteryLevel_ = battery.level;
  batteryState_ = static_cast<std::int32_t>(battery.state);
}

// Goes through the copy constructor, which collects nothing anew: the copy keeps the original's
// time, battery and log.
std::shared_ptr<VSHFeedbackCollectedData> VSHFeedbackCollectedData::copy() const {
  return std::make_shared<VSHFeedbackCollectedData>(*this);
}

// The refresh overwrites time, log and version, so call setLogContents after this method, not
// before. The category tag is left alone, although reportType() changes with the pointer.
void VSHFeedbackCollectedData::setCrashReport(std::shared_ptr<VSHCrashReportData> crashReport) {
  crashReport_ = std::move(crashReport);
  refreshSystemData();
}

void VSHFeedbackCollectedData::refreshSystemData() {
  if (crashReport_) {
    // A crash is dated when it happened; only a report without a date takes the current time.
    timestamp_ = crashReport_->crashDate().value_or(platform::Clock::shared()->now());
    // A report without log lines carries no system log, not an empty one.
    const auto& logs = crashReport_->logs();
    logContents_ = logs && !logs->empty() ? std::optional(joined(*logs)) : std::nullopt;
    // The version stored with the crash is used, which can differ from the running bundle's if the
    // app was updated in between.
    bundleVersion_ = crashReport_->appVersion();
  } else {
    timestamp_ = platform::Clock::shared()->now();
    // Drops a log left from a crash report held earlier, which would otherwise go out with a
    // user-initiated report.
    logContents_.reset();
    bundleVersion_ =
        VSHFeedback::sharedInstance()->bundle().infoString("CFBundleVersion").value_or("");
  }
}

// setBatteryState accepts any number, so one the enum doesn't define is mapped to Unknown before
// it can reach the message.
uf::UFBatteryData_BatteryState VSHFeedbackCollectedData::protoBatteryState() const {
  return uf::UFBatteryData_BatteryState_IsValid(batteryState_)
             ? static_cast<uf::UFBatteryData_BatteryState>(batteryState_)
             : uf::Unknown;
}

std::optional<std::string> VSHFeedbackCollectedData::batteryStateAsString(std::int32_t state) {
  static const char* const kNames[] = {"Unknown", "Unplugged", "Charging", "Full"};
  // The range check protects the table lookup: 2 gives "Charging", while -1 and 4 give no text.
  if (state < 0 || state > 3) return std::nullopt;
  return kNames[state];
}

// Appends without looking for the key, so adding the same key twice yields two entries in call
// order.
void VSHFeedbackCollectedData::addProductSpecificDataWithKey(const std::string& key,
                                                             const std::string& value) {
  uf::UFProductSpecificData entry;
  entry.set_key(key);
  entry.set_value(value);
  productSpecificData_.push_back(std::move(entry));
}

void VSHFeedbackCollectedData::addProductSpecificDataFromDictionary(
    const platform::Json& dictionary) {
  PLATFORM_ASSERT(!dictionary.is_null(), "Can't insert nil data");
  PLATFORM_ASSERT(dictionary.is_object(), "Key must be string");
  // Each member is checked and added in the same pass: with {"a": "1", "b": 2}, "a" is already
  // stored when the assertion for "b" is evaluated. An empty object adds nothing.
  for (const auto& [key, value] : dictionary.items()) {
    PLATFORM_ASSERT(!value.is_null(), "Can't insert nil data");
    PLATFORM_ASSERT(value.is_string(), "Value must be string");
    addProductSpecificDataWithKey(key, value.get<std::string>());
  }
}

void VSHFeedbackCollectedData::addProductSpecificBinaryDataWithName(
    const std::string& name, const std::string& mimeType, std::span<const std::uint8_t> value) {
  uf::UFProductSpecificBinaryData entry;
  entry.set_name(name);
  entry.set_mimetype(mimeType);
  // Copies the bytes by range, so zero bytes survive and the caller's buffer need only last for
  // the call.
  entry.set_data_p(std::string(value.begin(), value.end()));
  productSpecificBinaryData_.push_back(std::move(entry));
}

// Builds a fresh message on each call. Absent optional values stay unset, while fields this class
// has no value for are written as "" or 0 so that they count as present.
uf::UFIOSBugReport VSHFeedbackCollectedData::exportAsProto() const {
  uf::UFIOSBugReport report;
  report.set_reporttype(reportType());

  auto& common = *report.mutable_commondata();
  if (userFeedback_) common.set_description_p(*userFeedback_);
  for (const auto& entry : productSpecificData_) *common.add_productspecificdataarray() = entry;
  for (const auto& entry : productSpecificBinaryData_)
    *common.add_productspecificbinarydataarray() = entry;
  common.set_productversion(bundleVersion_);
  common.set_uilanguage(preferredLanguage());
  // The type field accompanies the id and is left out with it.
  if (obfuscatedZirkId_) {
    common.set_obfuscatedzirkidstring(*obfuscatedZirkId_);
    common.set_obfuscatedzirktype(bundleIdentifier_);
  }
  if (userEmail_) common.set_useremail(*userEmail_);

  auto& ios = *report.mutable_iosdata();
  auto& system = *ios.mutable_systemdata();
  // Whole seconds become milliseconds; the fraction is cut before multiplying, so 1700000000.9 is
  // sent as 1700000000000.
  system.set_timestamp(static_cast<std::uint64_t>(static_cast<std::int64_t>(timestamp_)) * 1000);
  if (logContents_) system.set_systemlog(*logContents_);

  auto& package = *ios.mutable_packagedata();
  package.set_packagename(bundleIdentifier_);
  package.set_processname(executableFileName_);
  package.set_packageversion(0);
  package.set_packageversionname(bundleVersion_);
  package.set_installerpackagename("");

  auto& build = *ios.mutable_builddata();
  const std::string model = VSHDevice::currentDevice()->modelVersion().value_or("");
  build.set_device(platformModelName());
  build.set_product(model);
  build.set_model(model);
  build.set_release_p(osVersion_);
  build.set_buildid("");
  build.set_buildtype("");

  // Calling the mutable accessor is what adds the submessage, so it stays inside the check and a
  // report without a crash has no crash section.
  if (crashReport_) {
    auto& crash = *ios.mutable_crashdata();
    crash.set_throwfilename("");
    crash.set_throwclassname("");
    crash.set_throwmethodname("");
    crash.set_throwlinenumber(0);
    crash.set_stacktrace(joined(crashReport_->callStack()));
    // Exception and signal exclude each other: with an exception the signal stays unset, without
    // one the signal is set and the class name is empty.
    if (const auto& exception = crashReport_->exception()) {
      crash.set_exceptionclassname(exception->name);
      crash.set_exceptionmessage(exception->reason);
    } else {
      crash.set_signal(crashReport_->signal());
      crash.set_exceptionclassname("");
    }
  }

  auto& userInitiated = *ios.mutable_userinitiatedfeedbackdata();
  userInitiated.set_categorytag(categoryTag_);
  if (screenshot_) {
    auto& image = *userInitiated.mutable_screenshot();
    image.set_mimetype(kScreenshotMimeType);
    // The content is base64 text of the JPEG, four characters for every three bytes, so it is
    // about a third larger than the image data.
    image.set_content(platform::base64Encode(screenshot_->jpegData(kScreenshotJpegQuality)));
    image.mutable_imagedimension()->set_width(screenshot_->size().width);
    image.mutable_imagedimension()->set_height(screenshot_->size().height);
  }

  auto& battery = *ios.mutable_batterydata();
  battery.set_batterylevel(batteryLevel_);
  battery.set_batterystate(protoBatteryState());
  battery.set_usagepercent(static_cast<std::int32_t>(batteryUsagePercent_));
  // Seconds to microseconds: 1.5 becomes 1500000.
  battery.set_durationmicros(static_cast<std::int64_t>(batteryUsageDuration_ * 1000000.0));
  battery.set_usagedetails("");
  battery.set_checkindetails("");

  report.set_ostype(uf::Ios);
  return report;
}

// Written separately from exportAsProto, so a field added there does not show up here by itself.
// The user's description, email address, product-specific entries and screenshot are not part of
// this text.
std::string VSHFeedbackCollectedData::userFacingDescription() const {
  std::string text = platform::format(
      "%@ Report for %@\n", VSHFeedback::reportTypeAsString(reportType()), executableFileName_);
  text += platform::format("%@ %@\n\n", bundleIdentifier_, bundleVersion_);
  text += platform::format("Language: %@\n", preferredLanguage());
  if (obfuscatedZirkId_) text += platform::format("Zirk ID: %@\n", *obfuscatedZirkId_);
  text += platform::format("Time: %@\n", platform::utcDateDescription(timestamp_));
  text += platform::format("Device Type: %@\n", platformModelName());
  text += platform::format("Model Version: %@\n", VSHDevice::currentDevice()->modelVersion());
  text += platform::format("OS Version: %@\n", osVersion_);
  if (crashReport_) {
    // Makes the same choice between exception and signal as the export, adding the signal's name
    // for the reader.
    if (const auto& exception = crashReport_->exception()) {
      text += platform::format("Exception Name: %@\n", exception->name);
      text += platform::format("Exception Reason: %@\n", exception->reason);
    } else {
      text += platform::format("Signal: %d (%@)\n", crashReport_->signal(),
                               VSHCrashReportData::signalName(crashReport_->signal()));
    }
    text += platform::format("Stack Trace:\n%@\n\n", joined(crashReport_->callStack()));
  }
  text += platform::format("Battery Level: %f\n", batteryLevel_);
  // Uses the stored number directly, not protoBatteryState(), so a value outside 0 to 3 has no
  // name here, whereas the export sends Unknown.
  text += platform::format("Battery State: %@\n\n", batteryStateAsString(batteryState_));
  if (logContents_) text += platform::format("System Log:\n%@\n", *logContents_);
  return text;
}
