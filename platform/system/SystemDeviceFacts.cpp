/*
 * Answers questions about the machine from small text files and system calls. The constructor
 * reads the model, the machine type and the os-release names once and keeps them, while the host
 * name, the battery and the vendor's identifier are read afresh on each call. A missing file gives
 * the helpers an empty result, which the callers turn into a fallback or an absent value, so
 * nothing here reports an error.
 */
#include "platform/system/SystemDeviceFacts.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <map>

#include "platform/core/Bundle.h"
#include "platform/core/DeviceInfo.h"
#include "platform/security/Digest.h"

namespace platform {
namespace {

// A file that can't be opened leaves the line empty, so callers see it just as they see a blank
// first line.
std::string firstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  const auto end = line.find_last_not_of(" \t\r");
  return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

// A value of an os-release line: unquoted, or in single or double quotes (with backslash
// escapes in double quotes).
std::string osReleaseValue(std::string_view raw) {
  if (raw.size() >= 2 && raw.front() == '\'' && raw.back() == '\'')
    return std::string(raw.substr(1, raw.size() - 2));
  // Text without a double quote at both ends is kept as it stands, as in VERSION_ID=12.
  if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') return std::string(raw);
  std::string value;
  raw = raw.substr(1, raw.size() - 2);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // The backslash is dropped and the character after it kept, so a\"b becomes a"b; a lone
    // backslash at the end stays.
    if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
    value += raw[i];
  }
  return value;
}

std::map<std::string, std::string> readOsRelease(const std::vector<std::filesystem::path>& files) {
  std::map<std::string, std::string> values;
  for (const auto& file : files) {
    std::ifstream in(file);
    if (!in) continue;
    for (std::string line; std::getline(in, line);) {
      const auto equals = line.find('=');
      if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
      values[line.substr(0, equals)] = osReleaseValue(std::string_view(line).substr(equals + 1));
    }
    // The first file that opens settles it, even if it held no fields; later files are not merged
    // in.
    break;
  }
  return values;
}

std::optional<int> readInt(const std::filesystem::path& file) {
  const std::string text = firstLine(file);
  if (text.empty()) return std::nullopt;
  try {
    std::size_t used = 0;
    const int value = std::stoi(text, &used);
    // stoi stops at the first character that is no digit: "85%" uses 2 of 3 characters and is
    // rejected.
    if (used == text.size()) return value;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

std::optional<BatteryStatus> batteryOf(const std::filesystem::path& supply) {
  if (firstLine(supply / "type") != "Battery") return std::nullopt;
  // Batteries of attached devices (a mouse, a headset) are not the machine's.
  if (firstLine(supply / "scope") == "Device" || firstLine(supply / "present") == "0")
    return std::nullopt;
  BatteryStatus status;
  const auto capacity = readInt(supply / "capacity");
  // Clamped before scaling: 57 gives 0.57 and a reading of 104 gives 1.0. Without a readable
  // capacity the level keeps its default.
  if (capacity) status.level = static_cast<float>(std::clamp(*capacity, 0, 100)) / 100.0f;
  const std::string state = firstLine(supply / "status");
  if (state == "Discharging") {
    status.state = BatteryState::kUnplugged;
  } else if (state == "Charging" || state == "Not charging" || state == "Full") {
    // A readable capacity outweighs the status text: "Full" at 97 counts as charging, "Not
    // charging" at 100 as full.
    const bool full = capacity ? *capacity >= 100 : state == "Full";
    status.state = full ? BatteryState::kFull : BatteryState::kCharging;
  }
  return status;
}

std::optional<Uuid::Bytes> machineId(const std::filesystem::path& file) {
  const std::string text = firstLine(file);
  if (text.size() != 32) return std::nullopt;
  Uuid::Bytes bytes{};
  // Byte i comes from characters 2i and 2i + 1. Both are checked as hex digits first, because stoi
  // alone would accept a sign or a leading space.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::string pair = text.substr(2 * i, 2);
    if (!std::isxdigit(static_cast<unsigned char>(pair[0])) ||
        !std::isxdigit(static_cast<unsigned char>(pair[1])))
      return std::nullopt;
    bytes[i] = static_cast<std::uint8_t>(std::stoi(pair, nullptr, 16));
  }
  if (std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }))
    return std::nullopt;
  return bytes;
}

}  // namespace

std::string SystemDeviceFacts::defaultVendor() {
  const std::string identifier = Bundle::main().bundleIdentifier().value_or("");
  // "com.example.app" gives "com.example"; an identifier with fewer than two dots is returned
  // whole.
  const auto first = identifier.find('.');
  const auto second = first == std::string::npos ? first : identifier.find('.', first + 1);
  return second == std::string::npos ? identifier : identifier.substr(0, second);
}

SystemDeviceFacts::SystemDeviceFacts() : SystemDeviceFacts(Sources{}) {}

SystemDeviceFacts::SystemDeviceFacts(Sources sources, DeviceProfile profile)
    : sources_(std::move(sources)), profile_(profile) {
  const DeviceInfo info(sources_.productNameFile);
  model_ = info.model();
  machine_ = info.machine();
  auto release = readOsRelease(sources_.osReleaseFiles);
  // Indexing a missing key adds an empty value, so an absent field and an empty one take the same
  // fallback.
  systemName_ = release["NAME"].empty() ? "Linux" : release["NAME"];
  systemVersion_ = !release["VERSION_ID"].empty() ? release["VERSION_ID"] : info.systemVersion();
}

std::string SystemDeviceFacts::hostName() const {
  char name[HOST_NAME_MAX + 1] = {};
  // The size passed leaves out the last byte, which stays zero, so the name is terminated even if
  // it was cut short.
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

BatteryStatus SystemDeviceFacts::battery() const {
  std::error_code error;
  std::vector<std::filesystem::path> supplies;
  for (const auto& entry :
       std::filesystem::directory_iterator(sources_.powerSupplyDirectory, error))
    supplies.push_back(entry.path());
  // Directory order is unspecified; sorting makes BAT0 come before BAT1, so with several batteries
  // the same one is tried first on each call.
  std::sort(supplies.begin(), supplies.end());
  for (const auto& supply : supplies)
    if (const auto status = batteryOf(supply)) return *status;
  return {};
}

std::optional<Uuid> SystemDeviceFacts::identifierForVendor() const {
  const auto machine = machineId(sources_.machineIdFile);
  if (!machine || sources_.vendor.empty()) return std::nullopt;
  // A name-based (version 5) UUID of the vendor's name in the machine's namespace.
  std::vector<std::uint8_t> input(machine->begin(), machine->end());
  input.insert(input.end(), sources_.vendor.begin(), sources_.vendor.end());
  // SHA-1 yields 20 bytes, of which the first 16 are used. The same machine id and vendor give the
  // same UUID each time, so changing the input's order or content changes every identifier.
  const auto digest = Digest::sha1(input);
  Uuid::Bytes bytes{};
  std::copy_n(digest.begin(), bytes.size(), bytes.begin());
  // Sets the version in the high half of byte 6 and the variant in the top two bits of byte 8:
  // 0xab becomes 0x5b, and 0xff becomes 0xbf.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x50);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
  return Uuid(bytes);
}

}  // namespace platform
