/*
 * Tests a PLXDeviceScanner with the outside world replaced: a fake browser stands for service
 * discovery, fake filters for the device check, and a fake routing table and Wi-Fi for the network
 * state. A found service is resolved, becomes a device, passes a filter unless filtering is off,
 * and is then reported to listeners, whose recorded lines are compared. Timers run on a manual
 * clock, so ticks, rescans and ageing happen as runFor moves time. The last test leaves the
 * filters real and points them at FakeReceivers on loopback.
 */
#include "SDK/Framework/Classes/PLXDeviceScanner.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "SDK/Framework/Classes/PLXDeviceManager.h"
#include "SDK/Framework/Classes/tests/PLXTestSupport.h"
#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/net/SocketAddressData.h"
#include "tests/fixtures/FakeCaptiveNetwork.h"
#include "tests/fixtures/FakeRoutingSource.h"
#include "tests/fixtures/simdevice/FakeReceiver.h"

namespace {

using platform::NetService;
using platform::NetServiceRecord;
using Bytes = std::vector<std::uint8_t>;
using plxtest::lan;

// TXT values are raw bytes with a length and no terminator, so an empty string gives an empty
// value.
Bytes bytes(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// Records what the scanner asks of its browsers; the test plays the network.
struct FakeNetwork {
  // Stands for one browse. The scanner owns it through the factory's unique_ptr, and the network
  // keeps a plain pointer to the newest one so the test can speak to the scanner through it.
  struct Browser : platform::ServiceBrowser {
    FakeNetwork& network;
    std::weak_ptr<platform::ServiceBrowserDelegate> delegate;
    bool searching = false;
    std::vector<NetService> resolving;
    Browser(FakeNetwork& n, std::weak_ptr<platform::ServiceBrowserDelegate> d)
        : network(n), delegate(std::move(d)) {}
    ~Browser() override {
      // A rescan may create the new browser before the old one is destroyed. Without the
      // comparison the old one would wipe the pointer to its successor.
      if (network.current == this) network.current = nullptr;
    }
    void searchForServices(const std::string& type, const std::string& domain) override {
      EXPECT_EQ(type, "_veltraplix._tcp");
      EXPECT_EQ(domain, "local");
      searching = true;
      // Counts starts over all browsers, so a rescan can be seen as a higher number even though
      // the browser object is new.
      ++network.searches;
    }
    // As the platform's browser: a service already being resolved stays so once.
    void resolve(const NetService& service, double timeout) override {
      EXPECT_EQ(timeout, 3.0);
      // A repeated find of the same service leaves one entry, and announce() can be called again
      // for a service that is still watched.
      if (!isResolving(service)) resolving.push_back(service);
    }
    bool isResolving(const NetService& service) const {
      return std::find(resolving.begin(), resolving.end(), service) != resolving.end();
    }
    void stopResolving(const NetService& service) override { std::erase(resolving, service); }
    void stop() override {
      // Stopping ends the search and the watching of resolved services together.
      searching = false;
      resolving.clear();
    }
  };

  // The returned function keeps a pointer to this object, so the network has to outlive the
  // scanners that use it.
  platform::ServiceBrowser::Factory factory() {
    return [this](std::weak_ptr<platform::ServiceBrowserDelegate> d) {
      auto browser = std::make_unique<Browser>(*this, std::move(d));
      current = browser.get();
      return browser;
    };
  }
  // Requires a living browser whose delegate still exists. After the scanner is suspended or
  // stopped there may be none, so tests start a scan before they call this.
  platform::ServiceBrowserDelegate& delegate() { return *current->delegate.lock(); }
  bool searching() const { return current && current->searching; }

  // Finds and resolves a service.
  void announce(const NetServiceRecord& record) {
    ASSERT_TRUE(searching());
    delegate().serviceBrowserDidFindService(record.service);
    // The scanner must ask for the resolution while the find is being reported. The record is
    // handed over only after that, as a real browser would do it.
    ASSERT_TRUE(current->isResolving(record.service));
    delegate().serviceDidResolve(record);
  }

  Browser* current = nullptr;
  int searches = 0;
};

// A filter whose verdict the test gives by hand. It counts as busy from filterDevice() until
// finish(), fail() or stop() lets go of the device.
struct FakeFilter : PLXDeviceFilter {
  explicit FakeFilter(std::weak_ptr<PLXDeviceFilterDelegate> d)
      : PLXDeviceFilter(passKey(), std::move(d)) {}
  void filterDevice(const std::shared_ptr<PLXDevice>& d) override { device = d; }
  void stop() override { device = nullptr; }
  bool active() const override { return device != nullptr; }
  void finish(bool accepted, bool changed = false) {
    // The device is released before the delegate is called, because the scanner may give this
    // filter the next waiting device inside that call. Clearing it afterwards would throw the new
    // device away.
    auto checked = std::exchange(device, nullptr);
    delegate()->filteringFinishedForDevice(checked, accepted, std::nullopt, changed);
  }
  void fail() {
    auto checked = std::exchange(device, nullptr);
    // Reports that the check could not be completed, which is a different callback from a
    // completed check that rejects the device.
    delegate()->filteringFailedForDevice(checked, platform::Error("test", 1));
  }
  std::shared_ptr<PLXDevice> device;
};

struct RecordingListener : PLXDeviceScannerListener {
  std::vector<std::string> events;
  // Holds the reported object itself, not a copy. A change made in place is therefore visible here
  // before any "changed" event is recorded.
  std::shared_ptr<PLXDevice> last;
  void deviceDidComeOnline(const std::shared_ptr<PLXDevice>& d) override { record("online", d); }
  void deviceDidGoOffline(const std::shared_ptr<PLXDevice>& d) override { record("offline", d); }
  void deviceDidChange(const std::shared_ptr<PLXDevice>& d) override { record("changed", d); }
  void record(const std::string& what, const std::shared_ptr<PLXDevice>& d) {
    events.push_back(what + " " + d->deviceID().value_or("?"));
    last = d;
  }
};

NetServiceRecord record(const std::string& id, const std::string& ip = "192.0.2.20",
                        std::uint16_t port = 8009) {
  NetServiceRecord r;
  // The name "Device-" plus the id serves as the fallback when the record has no usable "fn". It
  // also makes services with different ids compare as different.
  r.service = {"Device-" + id, "_veltraplix._tcp.", "local.", 2, 0};
  r.port = port;
  // The port is part of the address bytes as well as a field of its own, so a test can spoil the
  // address and leave the field as it was.
  r.addresses = {platform::SocketAddressData::fromNumericHost(ip, port)->bytes()};
  r.txtRecord = {
      {"ve", bytes("02")}, {"id", bytes(id)}, {"fn", bytes("Living room")}, {"md", bytes("Stick")}};
  return r;
}

class PLXDeviceScannerTest : public ::testing::Test {
 protected:
  // Members are ready before this body runs, so the scanner already exists when Wi-Fi comes up,
  // but it does not browse until startScan().
  PLXDeviceScannerTest() {
    routing->setTable(lan(true));
    wifi->setNetwork("wlan0", platform::WifiNetworkInfo{"Home", "fa:8f:ca:00:00:01"});
    scanner->addListener(listener);
  }
  void startWithFilteringDisabled() {
    // With filtering off, a resolved device is reported at once, so tests of discovery need no
    // filter verdicts.
    scanner->setFilteringDisabled(true);
    scanner->startScan();
  }
  std::vector<std::shared_ptr<FakeFilter>> busyFilters() const {
    std::vector<std::shared_ptr<FakeFilter>> busy;
    for (const auto& f : filters)
      if (f->active()) busy.push_back(f);
    return busy;
  }
  void setWiFi(bool up) {
    routing->setTable(lan(up));
    // The new table is noticed through the run loop, so one pass is needed before the scanner has
    // reacted.
    platform::RunLoop::main().runReady();
  }

  platform::ScopedManualClock clock;
  // A center of the test's own: background and foreground events reach this scanner without
  // touching the default center.
  platform::NotificationCenter center;
  platform::ApplicationLifecycle application{center};
  FakeNetwork network;
  // Filled by the factory below. The scanner shares these objects, and the test uses its copies to
  // give verdicts.
  std::vector<std::shared_ptr<FakeFilter>> filters;
  std::shared_ptr<kbtest::FakeRoutingSource> routing =
      std::make_shared<kbtest::FakeRoutingSource>();
  std::shared_ptr<kbtest::FakeCaptiveNetwork> wifi = std::make_shared<kbtest::FakeCaptiveNetwork>();
  std::shared_ptr<PLXDeviceScanner> scanner = PLXDeviceScanner::create(
      {[this](std::weak_ptr<PLXDeviceFilterDelegate> d) {
         filters.push_back(std::make_shared<FakeFilter>(std::move(d)));
         return filters.back();
       },
       network.factory(), PLXNetworkReachability::create(wifi, routing), &center});
  std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>();
};

TEST_F(PLXDeviceScannerTest, ResolvedServiceBecomesDevice) {
  startWithFilteringDisabled();
  auto r = record("abc");
  // The "ic" path, the "ca" capabilities and the "st" status are optional; this test sets all
  // three to follow each into the device.
  r.txtRecord["ic"] = bytes("/setup/icon.png");
  r.txtRecord["ca"] = bytes("5");
  r.txtRecord["st"] = bytes("1");
  network.announce(r);

  ASSERT_EQ(listener->events, std::vector<std::string>{"online abc"});
  const auto& device = *listener->last;
  EXPECT_EQ(device.ipAddress(), "192.0.2.20");
  EXPECT_EQ(device.servicePort(), 8009u);
  EXPECT_EQ(device.friendlyName(), "Living room");
  EXPECT_EQ(device.modelName(), "Stick");
  EXPECT_EQ(device.capabilities(), 5);
  EXPECT_EQ(device.status(), 1);
  ASSERT_TRUE(device.icons() && device.icons()->size() == 1);
  EXPECT_EQ(device.icons()->front().URL().absoluteString(),
            "http://192.0.2.20:8009/setup/icon.png");
  EXPECT_TRUE(scanner->hasDiscoveredDevices());
  ASSERT_EQ(scanner->devices().size(), 1u);
  EXPECT_EQ(scanner->devices().front()->status(), 0);  // copies carry no status

  // Found again unchanged: nothing; with a new name: changed in place, reported after the
  // re-check that the next tick starts.
  network.announce(r);
  EXPECT_EQ(listener->events.size(), 1u);
  r.txtRecord["fn"] = bytes("Kitchen");
  network.announce(r);
  // The new name is in the shared device immediately, while the event waits for the re-check at
  // the 5-second tick.
  EXPECT_EQ(listener->last->friendlyName(), "Kitchen");
  platform::RunLoop::main().runFor(5);
  EXPECT_EQ(listener->events, (std::vector<std::string>{"online abc", "changed abc"}));
}

// What a resolved service's TXT record and addresses make of the device; a null status means
// the service is ignored.
TEST_F(PLXDeviceScannerTest, TxtRecordsFromOutsideAreReadSafely) {
  struct Case {
    const char* what;
    std::function<void(NetServiceRecord&)> change;
    // No value means the service must produce no event. The defaults below are what an unchanged
    // record yields, so a case names just what differs.
    std::optional<int> status;
    std::string name = "Living room";
    int capabilities = 0;
  };
  // Numbers are read leniently: "12abc" gives 12, 99999999999 is held at 2147483647, and "on"
  // counts as 0. A status outside 0 and 1 becomes -1, the same as no status at all. Text that is
  // not UTF-8 is treated as missing, which drops a service with such an id but merely falls back
  // to the service name for "fn".
  const std::vector<Case> cases = {
      {"no ve", [](auto& r) { r.txtRecord.erase("ve"); }, std::nullopt},
      {"no id", [](auto& r) { r.txtRecord.erase("id"); }, std::nullopt},
      {"id not UTF-8",
       [](auto& r) {
         r.txtRecord["id"] = Bytes{0xff, 0xfe};
       },
       std::nullopt},
      {"only IPv6",
       [](auto& r) {
         r.addresses = {platform::SocketAddressData::fromNumericHost("fe80::1", 8009)->bytes()};
       },
       std::nullopt},
      {"port 0 address",
       [](auto& r) {
         r.addresses = {platform::SocketAddressData::fromNumericHost("192.0.2.20", 0)->bytes()};
       },
       std::nullopt},
      {"garbage address",
       [](auto& r) {
         r.addresses = {Bytes{1, 2, 3}};
       },
       std::nullopt},
      {"st 2", [](auto& r) { r.txtRecord["st"] = bytes("2"); }, -1},
      {"st -1", [](auto& r) { r.txtRecord["st"] = bytes("-1"); }, -1},
      {"st spaced 0", [](auto& r) { r.txtRecord["st"] = bytes("  0"); }, 0},
      {"st text", [](auto& r) { r.txtRecord["st"] = bytes("on"); }, 0},
      {"no st", [](auto&) {}, -1},
      {"no fn", [](auto& r) { r.txtRecord.erase("fn"); }, -1, "Device-x"},
      {"fn not UTF-8", [](auto& r) { r.txtRecord["fn"] = Bytes{0xc3}; }, -1, "Device-x"},
      {"ca with tail", [](auto& r) { r.txtRecord["ca"] = bytes("12abc"); }, -1, "Living room", 12},
      {"ca huge", [](auto& r) { r.txtRecord["ca"] = bytes("99999999999"); }, -1, "Living room",
       2147483647},
      {"empty ve", [](auto& r) { r.txtRecord["ve"] = Bytes{}; }, -1},
  };
  startWithFilteringDisabled();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    listener->events.clear();
    listener->last = nullptr;
    auto r = record("x");
    c.change(r);
    network.announce(r);
    if (!c.status) {
      EXPECT_TRUE(listener->events.empty());
      // An ignored service left no device behind, so the scan need not be restarted before the
      // next case.
      continue;
    }
    ASSERT_EQ(listener->events, std::vector<std::string>{"online x"});
    EXPECT_EQ(listener->last->status(), *c.status);
    EXPECT_EQ(listener->last->friendlyName(), c.name);
    EXPECT_EQ(listener->last->capabilities(), c.capabilities);
    // Restarting forgets device "x". Without it the next case would be a change of a known device,
    // not a new "online x".
    scanner->stopScan();
    scanner->startScan();
  }
}

// The "ic" value comes from any host on the network: only a plain path on the device itself
// makes an icon URL.
TEST_F(PLXDeviceScannerTest, IconPathStaysOnTheDevice) {
  // The path is appended to the device's address and port, so "//other/icon.png" stays a path on
  // the device. An "@" could turn the part before it into user information and move the host, so
  // it is refused wherever it stands, as are backslash, space and control characters. The explicit
  // length 4 keeps the zero byte inside the string.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"/setup/icon.png", "http://192.0.2.20:8009/setup/icon.png"},
      {"//other/icon.png", "http://192.0.2.20:8009//other/icon.png"},
      {"@evil.example/x.png", std::nullopt},
      {"/x@evil.example/x.png", std::nullopt},
      {"icon.png", std::nullopt},
      {"", std::nullopt},
      {"/a\\b.png", std::nullopt},
      {"/a b.png", std::nullopt},
      {"/a\tb.png", std::nullopt},
      {"/a\x7f.png", std::nullopt},
      {std::string("/a\0b", 4), std::nullopt},
  };
  startWithFilteringDisabled();
  for (const auto& [path, url] : cases) {
    SCOPED_TRACE(path);
    // Cleared so that the check after announce() proves this round's device arrived. A refused
    // icon must not cost the device itself.
    listener->last = nullptr;
    auto r = record("x");
    r.txtRecord["ic"] = Bytes(path.begin(), path.end());
    network.announce(r);
    ASSERT_NE(listener->last, nullptr);
    const auto& icons = listener->last->icons();
    if (url) {
      ASSERT_TRUE(icons && icons->size() == 1);
      EXPECT_EQ(icons->front().URL().absoluteString(), *url);
    } else {
      // No list and an empty list are equally acceptable; the point is that no URL was made.
      EXPECT_FALSE(icons && !icons->empty());
    }
    scanner->stopScan();
    scanner->startScan();
  }
}

// A stopped service is gone: listeners hear it offline, and a later return is news again.
TEST_F(PLXDeviceScannerTest, StoppedServiceIsReportedOfflineBeforeItIsForgotten) {
  startWithFilteringDisabled();
  network.announce(record("abc"));
  // The service itself ended, so the device goes offline at once instead of ageing out.
  network.delegate().serviceDidStop(record("abc"));
  EXPECT_EQ(listener->events, (std::vector<std::string>{"online abc", "offline abc"}));
  EXPECT_FALSE(scanner->hasDiscoveredDevices());
  EXPECT_TRUE(scanner->devices().empty());
  network.announce(record("abc"));
  EXPECT_EQ(listener->events,
            (std::vector<std::string>{"online abc", "offline abc", "online abc"}));
  EXPECT_TRUE(scanner->hasDiscoveredDevices());

  // One that was never reported is forgotten without a word.
  scanner->setFilteringDisabled(false);
  network.announce(record("new", "192.0.2.21"));
  // The device is still waiting for its verdict. Listeners never heard of it, so no offline event
  // may follow and the count stays at 3.
  network.delegate().serviceDidStop(record("new", "192.0.2.21"));
  EXPECT_EQ(listener->events.size(), 3u);
}

TEST_F(PLXDeviceScannerTest, RemovedServiceStopsResolvingAndDeviceAgesOut) {
  startWithFilteringDisabled();
  const auto pending = record("p");
  // Found but not resolved yet, so the removal has nothing to undo except the pending resolution.
  network.delegate().serviceBrowserDidFindService(pending.service);
  network.delegate().serviceBrowserDidRemoveService(pending.service);
  EXPECT_TRUE(network.current->resolving.empty());

  network.announce(record("abc"));
  network.delegate().serviceBrowserDidRemoveService(record("abc").service);
  // Losing the browse entry does not take a resolved device away at once. It is still there after
  // 55 s, and the tick at 60 s reports it offline.
  platform::RunLoop::main().runFor(55);
  EXPECT_EQ(listener->events, std::vector<std::string>{"online abc"});
  platform::RunLoop::main().runFor(5);
  EXPECT_EQ(listener->events, (std::vector<std::string>{"online abc", "offline abc"}));
  EXPECT_FALSE(scanner->hasDiscoveredDevices());
}

// A resolved service stays watched until the browse loses it: its new record (a device renamed)
// changes the device in place and is reported after the next tick's re-check, long before a
// rescan would have found it.
TEST_F(PLXDeviceScannerTest, AResolvedServiceIsWatchedForItsNewRecords) {
  startWithFilteringDisabled();
  auto renamed = record("abc");
  network.announce(renamed);
  EXPECT_TRUE(network.current->isResolving(renamed.service));

  renamed.txtRecord["fn"] = bytes("Attic Room");
  network.delegate().serviceDidUpdateTXTRecord(renamed);
  EXPECT_EQ(listener->last->friendlyName(), "Attic Room");
  platform::RunLoop::main().runFor(5);
  EXPECT_EQ(listener->events, (std::vector<std::string>{"online abc", "changed abc"}));
  // The count is still 1, so the new name came through the watched record and not through a second
  // search.
  EXPECT_EQ(network.searches, 1);

  // Losing the service from the browse is what ends the watch.
  network.delegate().serviceBrowserDidRemoveService(renamed.service);
  EXPECT_FALSE(network.current->isResolving(renamed.service));
}

TEST_F(PLXDeviceScannerTest, RescanEveryThirtySecondsKeepsSeenDevices) {
  startWithFilteringDisabled();
  network.announce(record("abc"));
  network.announce(record("gone", "192.0.2.21"));
  // Searches start again at 30, 60 and 90 s, so the count after round i is 1 + i. "abc" is found
  // in each round and stays, while "gone" is not found again and is reported offline once.
  for (int i = 1; i <= 3; ++i) {
    platform::RunLoop::main().runFor(30);
    EXPECT_EQ(network.searches, 1 + i);
    network.announce(record("abc"));  // the new browser finds it again
  }
  EXPECT_EQ(listener->events,
            (std::vector<std::string>{"online abc", "online gone", "offline gone"}));
}

TEST_F(PLXDeviceScannerTest, SameIdAtNewAddressIsReportedOfflineThenOnline) {
  startWithFilteringDisabled();
  network.announce(record("abc"));
  // A device at another address is handled as a new one: listeners first lose the old entry and
  // then get the new, so they do not keep using the old address.
  network.announce(record("abc", "192.0.2.99"));
  EXPECT_EQ(listener->events,
            (std::vector<std::string>{"online abc", "offline abc", "online abc"}));
  EXPECT_EQ(listener->last->ipAddress(), "192.0.2.99");
}

TEST_F(PLXDeviceScannerTest, FilterPoolChecksFourAtATime) {
  scanner->startScan();
  // The pool is created when the scan starts, with filtering left on.
  ASSERT_EQ(filters.size(), 4u);
  for (int i = 0; i < 5; ++i)
    network.announce(record(std::to_string(i), "192.0.2." + std::to_string(30 + i)));
  // Five devices were announced, at addresses ending in 30 to 34. Four are being checked and the
  // fifth waits for a free filter.
  EXPECT_EQ(busyFilters().size(), 4u);
  EXPECT_TRUE(listener->events.empty());

  const auto first = busyFilters().front();
  // Copied before finish(), which empties the filter's device and may put the waiting one in its
  // place.
  const auto firstID = *first->device->deviceID();
  first->finish(true);
  EXPECT_EQ(listener->events, std::vector<std::string>{"online " + firstID});
  EXPECT_EQ(busyFilters().size(), 4u);  // the waiting fifth took the free filter

  const auto rejected = busyFilters().front();
  rejected->finish(false);
  // One device was accepted and one rejected, and the rejected one is not listed. Devices still
  // under check are not listed either.
  EXPECT_EQ(scanner->devices().size(), 1u);
}

TEST_F(PLXDeviceScannerTest, RecheckAndFailedCheckOnTheClock) {
  scanner->startScan();
  network.announce(record("abc"));
  filters[0]->finish(true);
  EXPECT_FALSE(filters[0]->active());
  // An accepted device is due again 15 s after its check, so the filter gets it back without a new
  // announcement.
  platform::RunLoop::main().runFor(15);
  ASSERT_TRUE(filters[0]->active());  // re-checked after 15 s
  network.announce(record("abc"));
  // For a device already reported online, a failed check takes it offline.
  filters[0]->fail();
  EXPECT_EQ(listener->events, (std::vector<std::string>{"online abc", "offline abc"}));

  // Invalid: an unchanged resolution within 30 s does not re-check; then it is purged.
  platform::RunLoop::main().runFor(25);
  network.announce(record("abc"));
  EXPECT_TRUE(busyFilters().empty());
  // Together with the 25 s before, 30 s have passed since the failure. The invalid entry is gone,
  // and the next announcement starts a check as for an unknown device.
  platform::RunLoop::main().runFor(5);
  network.announce(record("abc"));
  EXPECT_EQ(busyFilters().size(), 1u);  // a fresh entry
}

TEST_F(PLXDeviceScannerTest, PassiveScanSkipsRechecksOfAcceptedDevices) {
  scanner->setPassiveScan(true);
  scanner->startScan();
  network.announce(record("abc"));
  filters[0]->finish(true);
  network.announce(record("abc"));
  // 20 s go beyond the 15 s after which an active scan would have checked the device again.
  platform::RunLoop::main().runFor(20);
  EXPECT_TRUE(busyFilters().empty());
}

TEST_F(PLXDeviceScannerTest, BackgroundSuspendsAndForegroundResumesWithoutPurge) {
  startWithFilteringDisabled();
  network.announce(record("abc"));
  application.enterBackground();
  EXPECT_FALSE(scanner->scanning());
  EXPECT_FALSE(network.searching());
  // 30 s would bring a rescan in an active scan; the count staying at 1 shows that the timers
  // stopped with it.
  platform::RunLoop::main().runFor(30);
  EXPECT_EQ(network.searches, 1);  // no timers while suspended

  application.enterForeground();
  EXPECT_TRUE(scanner->scanning());
  // Resuming starts a new search but keeps the known devices, so listeners get neither an offline
  // nor a second online event.
  EXPECT_EQ(network.searches, 2);
  EXPECT_EQ(listener->events, std::vector<std::string>{"online abc"});
  EXPECT_EQ(scanner->devices().size(), 1u);
}

TEST_F(PLXDeviceScannerTest, LosingWiFiReportsOfflineAndSuspends) {
  startWithFilteringDisabled();
  network.announce(record("abc"));
  // Unlike going to the background, losing the network makes known devices unreachable, so they
  // are reported offline before the scan is suspended.
  setWiFi(false);
  EXPECT_EQ(listener->events, (std::vector<std::string>{"online abc", "offline abc"}));
  EXPECT_FALSE(scanner->scanning());
  application.enterBackground();
  // Two conditions hold the scan back. Returning to the foreground lifts just one, and it resumes
  // when Wi-Fi is back as well.
  application.enterForeground();
  EXPECT_FALSE(scanner->scanning());  // still off Wi-Fi
  setWiFi(true);
  EXPECT_TRUE(scanner->scanning());
}

TEST_F(PLXDeviceScannerTest, StopScanForgetsSilentlyAndBrowseFailureStops) {
  startWithFilteringDisabled();
  network.announce(record("abc"));
  scanner->stopScan();
  // A stop asked for by the owner drops the devices without telling listeners.
  EXPECT_EQ(listener->events, std::vector<std::string>{"online abc"});
  EXPECT_FALSE(scanner->hasDiscoveredDevices());
  EXPECT_TRUE(scanner->devices().empty());

  scanner->startScan();
  network.delegate().serviceBrowserDidNotSearch(platform::Error("test", 2));
  EXPECT_FALSE(scanner->scanning());
  // The browser is destroyed after a failure, not merely stopped; its destructor cleared this
  // pointer.
  EXPECT_EQ(network.current, nullptr);
}

TEST_F(PLXDeviceScannerTest, ListenersAreHeldWeaklyAndCopiedBeforeReports) {
  // Removes another listener in the middle of a report, which would disturb a loop running over
  // the live list.
  struct Remover : PLXDeviceScannerListener {
    std::weak_ptr<PLXDeviceScanner> scanner;
    std::shared_ptr<PLXDeviceScannerListener> other;
    void deviceDidComeOnline(const std::shared_ptr<PLXDevice>&) override {
      scanner.lock()->removeListener(other);
    }
  };
  auto remover = std::make_shared<Remover>();
  remover->scanner = scanner;
  remover->other = listener;
  // Taken out and added again behind the remover, so that the removal happens before this
  // listener's turn in the same report.
  scanner->removeListener(listener);
  scanner->addListener(remover);
  scanner->addListener(listener);
  auto gone = std::make_shared<RecordingListener>();
  scanner->addListener(gone);
  // The scanner does not keep listeners alive. This one is expired by the first report and has to
  // be skipped.
  gone.reset();
  startWithFilteringDisabled();
  network.announce(record("a"));
  network.announce(record("b", "192.0.2.50"));
  // The report of "a" ran over a copy made before the removal, so it still arrived. The report of
  // "b" started afterwards and did not.
  EXPECT_EQ(listener->events, std::vector<std::string>{"online a"});
}

// Four hosts that advertise the service and never answer the challenge occupy every filter of
// the pool; their checks end by the authentication time-out and the waiting device is checked.
TEST_F(PLXDeviceScannerTest, StalledDevicesDoNotHoldTheFilterPool) {
  std::vector<std::unique_ptr<kbtest::FakeReceiver>> stalled;
  // One stalled host for each filter, so the pool is full before the good device is announced.
  for (int i = 0; i < PLXDeviceScanner::kFilterPoolSize; ++i) {
    stalled.push_back(std::make_unique<kbtest::FakeReceiver>());
    stalled.back()->answersChallenge = false;
  }
  kbtest::FakeReceiver genuine;
  // With no filter factory given, the scanner uses its own filters, which connect to the announced
  // hosts. The network's current browser then belongs to this scanner, as the fixture's own is not
  // started.
  const auto realScanner = PLXDeviceScanner::create(
      {nullptr, network.factory(), PLXNetworkReachability::create(wifi, routing), &center});
  realScanner->addListener(listener);
  realScanner->startScan();
  for (std::size_t i = 0; i < stalled.size(); ++i)
    network.announce(record("stalled" + std::to_string(i), "127.0.0.1", stalled[i]->port()));
  network.announce(record("genuine", "127.0.0.1", genuine.port()));

  const auto allChallenged = [&] {
    return std::all_of(stalled.begin(), stalled.end(),
                       [](const auto& host) { return host->challenges == 1; });
  };
  // Waits until each stalled host has been sent its challenge, so their authentication time is
  // running before the clock is moved.
  ASSERT_TRUE(platform::RunLoop::main().runUntil(allChallenged, 10));
  // No connection has reached the good device yet, which shows that it really is waiting for a
  // filter.
  EXPECT_EQ(genuine.accepted, 0);
  platform::RunLoop::main().runFor(PLXDeviceManager::kDeviceAuthenticationTimeout + 0.1);
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !listener->events.empty(); }, 10));
  // The stalled hosts give no event, since none of them had been reported online.
  EXPECT_EQ(listener->events, std::vector<std::string>{"online genuine"});
  realScanner->stopScan();
}

}  // namespace
