/*
 * Runs SystemDeviceFacts against made-up system files in a temporary directory and compares its
 * answers with fixed values or with what uname and gethostname return. The fixture fills in paths
 * below that directory without creating the files, so a test starts with them absent and writes
 * just what it wants present. After changing a file, most checks build a new object. The battery
 * test keeps one object throughout, so it also needs battery() to read the files again at each
 * call.
 */
#include "platform/system/SystemDeviceFacts.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace platform {
namespace {

class SystemDeviceFactsTest : public ::testing::Test {
 protected:
  SystemDeviceFactsTest() {
    char pattern[] = "/tmp/kb-device-XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array; the returned
    // pointer refers to that array and is copied into root before it goes out of scope.
    root = ::mkdtemp(pattern);
    sources.productNameFile = root + "/product_name";
    sources.osReleaseFiles = {root + "/etc-os-release", root + "/lib-os-release"};
    sources.powerSupplyDirectory = root + "/power_supply";
    sources.machineIdFile = root + "/machine-id";
    sources.vendor = "com.example";
  }
  ~SystemDeviceFactsTest() override { std::filesystem::remove_all(root); }

  void write(const std::string& relative, const std::string& text) {
    // Creating the parents first lets a test write "power_supply/BAT0/type" with no other setup.
    const auto path = std::filesystem::path(root) / relative;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the next read. Opening it also drops older content, which the loops that rewrite a file rely
    // on.
    std::ofstream(path) << text;
  }

  void supply(const std::string& name, const std::map<std::string, std::string>& files) {
    for (const auto& [file, text] : files) write("power_supply/" + name + "/" + file, text + "\n");
  }

  std::string root;
  SystemDeviceFacts::Sources sources;
};

TEST_F(SystemDeviceFactsTest, NamesTheMachineAndItsSystem) {
  write("product_name", "ThinkBook 14 G2\n");
  // Shows up as the system name if the second release file is read although the first exists.
  write("lib-os-release", "NAME=Ignored\n");
  // Covers a comment line, a PRETTY_NAME that must not pass for NAME, escaped double quotes inside
  // a quoted value, and single quotes.
  write("etc-os-release",
        "# comment\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian "
        "\\\"GNU\\\"/Linux\"\n"
        "VERSION_ID='12'\nID=debian\n");
  const SystemDeviceFacts facts(sources, {DeviceIdiom::kPad, 3});
  EXPECT_EQ(facts.model(), "ThinkBook 14 G2");
  EXPECT_EQ(facts.systemName(), "Debian \"GNU\"/Linux");
  EXPECT_EQ(facts.systemVersion(), "12");
  EXPECT_EQ(facts.profile(), (DeviceProfile{DeviceIdiom::kPad, 3}));
  utsname names{};
  ASSERT_EQ(::uname(&names), 0);
  EXPECT_EQ(facts.machine(), names.machine);
  // Zero-filled and offered one byte less than its size, so the name ends in a null even if it is
  // cut short.
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  EXPECT_EQ(facts.hostName(), host);
}

TEST_F(SystemDeviceFactsTest, FallsBackToTheSecondReleaseFileThenToTheKernel) {
  write("lib-os-release", "NAME=Fedora Linux\nVERSION_ID=40\n");
  EXPECT_EQ(SystemDeviceFacts(sources).systemName(), "Fedora Linux");
  EXPECT_EQ(SystemDeviceFacts(sources).systemVersion(), "40");
  std::filesystem::remove(root + "/lib-os-release");
  const SystemDeviceFacts bare(sources);
  utsname names{};
  ASSERT_EQ(::uname(&names), 0);
  EXPECT_EQ(bare.systemName(), "Linux");
  EXPECT_EQ(bare.systemVersion(), names.release);
  EXPECT_EQ(bare.model(), "Linux");
  EXPECT_EQ(bare.profile(), DeviceProfile{});
}

TEST_F(SystemDeviceFactsTest, ReadsTheMachinesBatteryOnly) {
  const SystemDeviceFacts facts(sources);
  EXPECT_EQ(facts.battery(), (BatteryStatus{-1, BatteryState::kUnknown})) << "no supplies";
  supply("AC", {{"type", "Mains"}, {"online", "1"}});
  // A supply of type "Battery" with the scope "Device" must not count, so the expected level stays
  // at -1 and not at 0.1.
  supply("hid-mouse",
         {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "10"}, {"status", "Discharging"}});
  EXPECT_EQ(facts.battery(), (BatteryStatus{-1, BatteryState::kUnknown}));

  struct Case {
    std::string status;
    std::string capacity;
    BatteryStatus expected;
  };
  // Each round overwrites the same three files of BAT0. "Charging" is expected as kCharging at 80
  // but as kFull at 100, and a capacity of 130 is held to a level of 1.
  for (const auto& c : std::vector<Case>{
           {"Discharging", "57", {0.57f, BatteryState::kUnplugged}},
           {"Charging", "80", {0.8f, BatteryState::kCharging}},
           {"Not charging", "95", {0.95f, BatteryState::kCharging}},
           {"Charging", "100", {1, BatteryState::kFull}},
           {"Full", "100", {1, BatteryState::kFull}},
           {"Unknown", "130", {1, BatteryState::kUnknown}},
       }) {
    supply("BAT0", {{"type", "Battery"}, {"status", c.status}, {"capacity", c.capacity}});
    EXPECT_EQ(facts.battery(), c.expected) << c.status << " " << c.capacity;
  }
}

TEST_F(SystemDeviceFactsTest, VendorIdentifierIsANameBasedUuidOfTheMachineId) {
  EXPECT_EQ(SystemDeviceFacts(sources).identifierForVendor(), std::nullopt);
  write("machine-id", "0123456789abcdef0123456789abcdef\n");
  // As other UUID implementations compute version 5 of the name in the machine id's namespace.
  EXPECT_EQ(SystemDeviceFacts(sources).identifierForVendor()->string(),
            "FE503A30-B01A-5D3C-B490-93A6F2599925");
  // The machine id is unchanged here, so the different result comes from the vendor alone.
  sources.vendor = "com.other";
  EXPECT_EQ(SystemDeviceFacts(sources).identifierForVendor()->string(),
            "2BEBD1B9-9544-5F03-A437-77E6890A975A");
  // The ids to refuse include one that is too short and one with the full 32 characters whose
  // last, "g", is no hexadecimal digit.
  for (const char* bad :
       {"", "0123", "0123456789abcdef0123456789abcdeg", "00000000000000000000000000000000"}) {
    write("machine-id", std::string(bad) + "\n");
    EXPECT_EQ(SystemDeviceFacts(sources).identifierForVendor(), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace platform
