/*
 * Exercises what callers learn about the current Wi-Fi network: BSSID text is normalised, one
 * associated interface is chosen, and a monitor turns differences between two looks at the
 * networks into callbacks on the run loop. The provider behind these answers is process-wide and
 * is chosen from the environment when shared() is asked while none is set. Tests that touch it
 * therefore set the environment first, clear the provider second and ask third, and put the
 * earlier provider back at the end. The file-reading tests use real files and a real thread,
 * because the question there is whether a read can block.
 */
#include "platform/net/CaptiveNetwork.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/net/SimulatedCaptiveNetwork.h"
#include "platform/net/WifiNetworkMonitor.h"
#include "tests/fixtures/FakeCaptiveNetwork.h"
#include "tests/fixtures/ScopedEnvironmentVariable.h"
#include "tests/fixtures/ScopedTemporaryDirectory.h"

namespace {

using platform::CaptiveNetwork;

TEST(CaptiveNetworkTest, NormalisesBssids) {
  // Each group may have one or two hex digits, with colons or dashes between groups, and comes out
  // in lower case padded to two: "0:1A:b:C0:dd:5" gives "00:1a:0b:c0:dd:05". Exactly six groups
  // are needed, so five, seven, an empty group, a group of three digits or a trailing colon give
  // nothing instead of a partly read address.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"0:1A:b:C0:dd:5", "00:1a:0b:c0:dd:05"},    {"00-1A-0B-C0-DD-05", "00:1a:0b:c0:dd:05"},
      {"fa:8f:ca:00:00:01", "fa:8f:ca:00:00:01"}, {"fa:8f:ca:00:00", std::nullopt},
      {"fa:8f:ca:00:00:01:02", std::nullopt},     {"fa:8f:ca:000:00:01", std::nullopt},
      {"fa:8f:ca::00:01", std::nullopt},          {"fa:8f:ca:0g:00:01", std::nullopt},
      {"fa:8f:ca:00:00:01:", std::nullopt},       {"", std::nullopt},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(CaptiveNetwork::normalizedBssid(text), expected) << text;
}

TEST(CaptiveNetworkTest, AnswersNormalisedFromTheFirstAssociatedInterface) {
  kbtest::FakeCaptiveNetwork wifi;
  EXPECT_EQ(wifi.currentBssid(), std::nullopt);
  // An interface that exists without a network is passed over, so wlan1 answers below although
  // wlan0 comes before it.
  wifi.setNetwork("wlan0", std::nullopt);
  wifi.setNetwork("wlan1", platform::WifiNetworkInfo{"Home", "FA:8F:CA:0:0:1"});
  wifi.setNetwork("wlan2", platform::WifiNetworkInfo{"Other", "00:00:00:00:00:02"});
  EXPECT_EQ(wifi.currentBssid(), "fa:8f:ca:00:00:01");
  EXPECT_EQ(wifi.currentNetworkInfo("wlan1"),
            (platform::WifiNetworkInfo{"Home", "fa:8f:ca:00:00:01"}));
  // One unreadable BSSID discards the whole answer for wlan1, its readable name included. The
  // search then moves on to wlan2 and does not stop at the broken interface.
  wifi.setNetwork("wlan1", platform::WifiNetworkInfo{"Broken", "not a bssid"});
  EXPECT_EQ(wifi.currentNetworkInfo("wlan1"), std::nullopt);
  EXPECT_EQ(wifi.currentBssid(), "00:00:00:00:00:02");
}

TEST(CaptiveNetworkTest, SharedProviderCanBeReplaced) {
  const auto fake = std::make_shared<kbtest::FakeCaptiveNetwork>();
  // Held here so that the real provider stays alive while the fake is installed and can be put
  // back.
  const auto previous = CaptiveNetwork::shared();
  CaptiveNetwork::setShared(fake);
  EXPECT_EQ(CaptiveNetwork::shared(), fake);
  CaptiveNetwork::setShared(previous);
  // The kernel backend answers without failing on a machine without wireless interfaces.
  for (const auto& name : previous->supportedInterfaces()) previous->currentNetworkInfo(name);
}

// Off by default; a setting that names no network leaves the kernel's links in charge.
TEST(CaptiveNetworkTest, TheEnvironmentCanNameASimulatedLinkInPlaceOfTheKernels) {
  using platform::SimulatedCaptiveNetwork;
  using platform::WifiNetworkInfo;
  // The first member is the variable's value, where nullopt means unset as opposed to set but
  // empty; the second is the network expected, where nullopt means that no simulated link is made.
  // The text is split at its first comma, so "fa-8f-ca-0-12-ab,Den, upstairs" keeps "Den,
  // upstairs" as the name. An empty name after the comma is accepted, but a BSSID with no comma is
  // not.
  const std::vector<std::pair<std::optional<std::string>, std::optional<WifiNetworkInfo>>> cases = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"FA:8F:CA:00:12:AB,Living Room", WifiNetworkInfo{"Living Room", "fa:8f:ca:00:12:ab"}},
      {"fa-8f-ca-0-12-ab,Den, upstairs", WifiNetworkInfo{"Den, upstairs", "fa:8f:ca:00:12:ab"}},
      {"fa:8f:ca:00:12:ab,", WifiNetworkInfo{"", "fa:8f:ca:00:12:ab"}},
      {"fa:8f:ca:00:12:ab", std::nullopt},
      {"Living Room,fa:8f:ca:00:12:ab", std::nullopt},
  };
  const auto previous = CaptiveNetwork::shared();
  for (const auto& [setting, network] : cases) {
    SCOPED_TRACE(setting.value_or("(unset)"));
    if (setting)
      setenv(SimulatedCaptiveNetwork::kEnvironmentVariable, setting->c_str(), 1);
    else
      unsetenv(SimulatedCaptiveNetwork::kEnvironmentVariable);
    // Clearing the provider makes the next shared() choose again from the environment set just
    // above. Without this the provider of the case before would go on answering.
    CaptiveNetwork::setShared(nullptr);
    const auto shared = CaptiveNetwork::shared();
    // The cast yields null for any other backend, which is how a setting that names no network is
    // recognised.
    const bool simulated = std::dynamic_pointer_cast<SimulatedCaptiveNetwork>(shared) != nullptr;
    EXPECT_EQ(simulated, network.has_value());
    // What the kernel's links would answer depends on the machine, so nothing more can be expected
    // in these cases.
    if (!network) continue;
    EXPECT_EQ(shared->supportedInterfaces(),
              std::vector<std::string>{SimulatedCaptiveNetwork::kInterfaceName});
    EXPECT_EQ(shared->currentNetworkInfo(SimulatedCaptiveNetwork::kInterfaceName), network);
    // A simulated link stands in for all of the kernel's interfaces, so even a real wlan0 on this
    // machine must stay invisible.
    EXPECT_EQ(shared->currentNetworkInfo("wlan0"), std::nullopt);
    EXPECT_EQ(shared->currentBssid(), network->bssid);
  }
  // Cleared before the provider is put back, so that a later test asking for a new provider does
  // not meet the last case's setting.
  unsetenv(SimulatedCaptiveNetwork::kEnvironmentVariable);
  CaptiveNetwork::setShared(previous);
}

// The file form follows the file at every question, so the link can join and leave networks
// while the program runs; a fixed network in the environment wins over a file.
TEST(CaptiveNetworkTest, ASimulatedLinkNamedByAFileFollowsTheFile) {
  using platform::SimulatedCaptiveNetwork;
  using platform::WifiNetworkInfo;
  // Declared before the variable that names a path inside it, so it is destroyed after that
  // variable.
  const kbtest::ScopedTemporaryDirectory folder("kb-simulated-wifi");
  const auto file = folder.path() / "wifi";
  // A fixed network would win over the file, so it has to be out of the way while the file is
  // tested.
  const kbtest::ScopedEnvironmentVariable unsetFixed(SimulatedCaptiveNetwork::kEnvironmentVariable,
                                                     nullptr);
  const kbtest::ScopedEnvironmentVariable named(SimulatedCaptiveNetwork::kFileEnvironmentVariable,
                                                file.c_str());
  const auto previous = CaptiveNetwork::shared();
  // The provider is made once, while the file does not exist yet. Naming a file is enough to get a
  // simulated link: an absent file means "not associated", not a return to the kernel's links.
  CaptiveNetwork::setShared(nullptr);
  const auto link = CaptiveNetwork::shared();
  ASSERT_NE(std::dynamic_pointer_cast<SimulatedCaptiveNetwork>(link), nullptr);
  const std::string interface = SimulatedCaptiveNetwork::kInterfaceName;

  // Only the first line counts and its ending is dropped, "\r\n" included: "Home\r\nignored" gives
  // the name "Home". An empty file and an unreadable line both read as having left the network.
  const std::vector<std::pair<std::optional<std::string>, std::optional<WifiNetworkInfo>>> cases = {
      {std::nullopt, std::nullopt},  // no file yet
      {"FA:8F:CA:00:12:AB,Den\n", WifiNetworkInfo{"Den", "fa:8f:ca:00:12:ab"}},
      {"10:20:30:40:50:60,Home\r\nignored", WifiNetworkInfo{"Home", "10:20:30:40:50:60"}},
      {"", std::nullopt},
      {"not a network\n", std::nullopt},
  };
  for (const auto& [contents, network] : cases) {
    SCOPED_TRACE(contents.value_or("(no file)"));
    std::filesystem::remove(file);
    // The temporary stream closes at the end of this statement, so the contents are on disk before
    // the link is asked.
    if (contents) std::ofstream(file) << *contents;
    // The same link object is asked in every case with no new provider in between, so a cached
    // answer would fail here.
    EXPECT_EQ(link->currentNetworkInfo(interface), network);
  }

  // The file variable is still set and the file now holds "not a network", so the name "Fixed" can
  // only come from this variable.
  const kbtest::ScopedEnvironmentVariable fixed(SimulatedCaptiveNetwork::kEnvironmentVariable,
                                                "FA:8F:CA:00:12:AB,Fixed");
  CaptiveNetwork::setShared(nullptr);
  EXPECT_EQ(CaptiveNetwork::shared()->currentNetworkInfo(interface),
            (WifiNetworkInfo{"Fixed", "fa:8f:ca:00:12:ab"}));
  CaptiveNetwork::setShared(previous);
}

// The link's answer about the file, or empty when it does not come within a deadline far above
// any read's time: a read that waits fails the test instead of hanging it (its thread is then
// left to the end of the program).
std::optional<std::optional<platform::WifiNetworkInfo>> simulatedNetworkWithinDeadline(
    const std::filesystem::path& file) {
  using platform::SimulatedCaptiveNetwork;
  // The link and the promise are shared with the thread by value, because after a timeout the
  // thread outlives this call and references to locals would dangle.
  const auto link = std::make_shared<SimulatedCaptiveNetwork>(file);
  const auto answer = std::make_shared<std::promise<std::optional<platform::WifiNetworkInfo>>>();
  auto future = answer->get_future();
  // Detached because a join would wait for the very read that is suspected of blocking; the future
  // of std::async would do the same in its destructor.
  std::thread([link, answer] {
    answer->set_value(link->currentNetworkInfo(SimulatedCaptiveNetwork::kInterfaceName));
  }).detach();
  // The outer optional says whether an answer came, the inner one whether it names a network.
  // Callers must test the outer one first.
  if (future.wait_for(std::chrono::seconds(5)) != std::future_status::ready) return std::nullopt;
  return future.get();
}

// Whatever the file is, the answer comes at once and from a bounded read: only a regular file
// whose first line names a network joins one.
TEST(CaptiveNetworkTest, ASimulatedLinksFileIsReadWithoutWaitingAndWithinBounds) {
  using platform::WifiNetworkInfo;
  const kbtest::ScopedTemporaryDirectory folder("kb-simulated-wifi-kinds");
  const auto& dir = folder.path();
  const std::string bssid = "10:20:30:40:50:60";
  const std::string ssid32(32, 's');
  // The megabyte after the first line must neither spoil the answer nor be needed for it.
  std::ofstream(dir / "valid") << bssid << ",Home\n" << std::string(1 << 20, 'x');
  // 32 bytes is the longest SSID that Wi-Fi allows. With no line break, the end of the file ends
  // the line.
  std::ofstream(dir / "ssid32") << bssid << ',' << ssid32;
  // One byte more is refused, not cut down to a name of 32 bytes.
  std::ofstream(dir / "ssid33") << bssid << ',' << ssid32 << "s\n";
  std::ofstream(dir / "long") << bssid << ",Home" << std::string(1 << 20, 'x') << '\n';
  // A plain open of a FIFO for reading blocks until a writer comes, and none comes here, so such
  // an open would run into the deadline.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder");
  std::ofstream(dir / "unreadable") << bssid << ",Home\n";
  std::filesystem::permissions(dir / "unreadable", std::filesystem::perms::none);

  struct Case {
    const char* name;
    std::filesystem::path file;
    std::optional<WifiNetworkInfo> network;
  };
  // /proc/self/mem presents itself as a regular file and can be opened, but reading at offset 0
  // fails because nothing is mapped there, which covers an error after a successful open.
  // /dev/zero has neither a line break nor an end, so a reader looking for one of them would never
  // finish.
  const Case cases[] = {
      {"a valid first line, much after it", dir / "valid", WifiNetworkInfo{"Home", bssid}},
      {"an SSID of 32 bytes, no line break", dir / "ssid32", WifiNetworkInfo{ssid32, bssid}},
      {"an SSID of 33 bytes", dir / "ssid33", std::nullopt},
      {"a first line of 1 MB", dir / "long", std::nullopt},
      {"a FIFO nobody writes", dir / "fifo", std::nullopt},
      {"a directory", dir / "folder", std::nullopt},
      {"missing", dir / "missing", std::nullopt},
      {"a regular file whose read fails", "/proc/self/mem", std::nullopt},
      {"mode 000", dir / "unreadable", std::nullopt},
      {"an endless device", "/dev/zero", std::nullopt},
  };
  for (const auto& [name, file, network] : cases) {
    SCOPED_TRACE(name);
    // Mode 000 keeps nothing from root.
    if (file == dir / "unreadable" && ::geteuid() == 0) continue;
    const auto answer = simulatedNetworkWithinDeadline(file);
    if (!answer) {
      ADD_FAILURE() << "the read waited";
      continue;
    }
    EXPECT_EQ(*answer, network);
  }
}

// Told once for each change of any interface's network, only while running; refresh() takes the
// networks of now as known.
TEST(WifiNetworkMonitorTest, TellsEachChangeWithinAnInterval) {
  using platform::WifiNetworkInfo;
  // Declared first so that the manual clock is in place before the monitor is made and outlasts
  // it.
  const platform::ScopedManualClock clock;
  auto& loop = platform::RunLoop::main();
  const auto wifi = std::make_shared<kbtest::FakeCaptiveNetwork>();
  wifi->setNetwork("wlan0", WifiNetworkInfo{"Home", "10:20:30:40:50:60"});
  int changes = 0;
  const auto monitor = platform::WifiNetworkMonitor::create(wifi, 2, [&] { ++changes; });
  // The network changes between create() and start(), so a monitor that took its starting point at
  // creation would report a change here.
  wifi->setNetwork("wlan0", std::nullopt);
  monitor->start();  // takes the networks of now: no change yet
  loop.runFor(5);
  EXPECT_EQ(changes, 0);

  struct Step {
    const char* name;
    std::string interface;
    std::optional<WifiNetworkInfo> network;
    int changes;
  };
  // The counts are running totals. The third step keeps the name "Den" and alters only the last
  // group of the BSSID, which still counts as a change, while setting an equal network again
  // leaves the total at 1.
  const Step steps[] = {
      {"joined", "wlan0", WifiNetworkInfo{"Den", "fa:8f:ca:00:12:ab"}, 1},
      {"the same again", "wlan0", WifiNetworkInfo{"Den", "fa:8f:ca:00:12:ab"}, 1},
      {"another access point of the same name", "wlan0",
       WifiNetworkInfo{"Den", "fa:8f:ca:00:12:ac"}, 2},
      {"a second interface joined", "wlan1", WifiNetworkInfo{"Cafe", "10:20:30:40:50:70"}, 3},
      {"left", "wlan0", std::nullopt, 4},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    wifi->setNetwork(step.interface, step.network);
    // Together 2.1 seconds, just over the interval of 2, so a check falls within each step. The
    // split also requires the timer to keep its due time from one run of the loop to the next.
    loop.runFor(1.9);
    loop.runFor(0.2);
    EXPECT_EQ(changes, step.changes);
  }

  wifi->setNetwork("wlan0", WifiNetworkInfo{"Home", "10:20:30:40:50:60"});
  // Moves the known state from no network to "Home" without a callback, so the checks in the next
  // 5 seconds find no difference.
  monitor->refresh();
  loop.runFor(5);
  EXPECT_EQ(changes, 4);

  monitor->stop();
  EXPECT_FALSE(monitor->isRunning());
  // This change goes unnoticed while stopped, but the known state still says "Home". The direct
  // check() below therefore finds the difference and reports it before returning, without the
  // loop.
  wifi->setNetwork("wlan0", std::nullopt);
  loop.runFor(5);
  EXPECT_EQ(changes, 4);
  monitor->check();  // asked directly, stopped or not
  EXPECT_EQ(changes, 5);
}

}  // namespace
