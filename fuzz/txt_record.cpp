// The TXT record of a receiver's DNS-SD service, as any host on the local network may publish
// it. The input is the record's wire form (length-prefixed strings); it becomes key/value pairs
// the way the service browser hands them over, and the scanner reads the device from them.
#include <map>

#include "SDK/Framework/Classes/PLXDeviceScanner.h"
#include "SDK/Framework/Classes/PLXLogger.h"
#include "fuzz/FuzzSupport.h"
#include "platform/net/SocketAddressData.h"

namespace {

using TxtRecord = std::map<std::string, std::vector<std::uint8_t>>;

// "key=value" strings; a key without "=" has an empty value; of repeated keys the first counts.
TxtRecord txtPairs(const std::uint8_t* data, std::size_t size) {
  TxtRecord pairs;
  for (std::size_t i = 0; i < size;) {
    const std::size_t length = std::min<std::size_t>(data[i], size - i - 1);
    const std::string entry(reinterpret_cast<const char*>(data + i + 1), length);
    i += 1 + length;
    if (entry.empty()) continue;
    const auto equals = entry.find('=');
    const auto value = equals == std::string::npos ? std::string() : entry.substr(equals + 1);
    pairs.emplace(entry.substr(0, equals), std::vector<std::uint8_t>(value.begin(), value.end()));
  }
  return pairs;
}

// The scanner never browses here: the target plays the browser's part.
class IdleBrowser : public platform::ServiceBrowser {
 public:
  void searchForServices(const std::string&, const std::string&) override {}
  void resolve(const platform::NetService&, double) override {}
  void stopResolving(const platform::NetService&) override {}
  void stop() override {}
};

// Reads what an app shows of a device that came online.
class ReadingListener : public PLXDeviceScannerListener {
 public:
  void deviceDidComeOnline(const std::shared_ptr<PLXDevice>& device) override { read(*device); }
  void deviceDidChange(const std::shared_ptr<PLXDevice>& device) override { read(*device); }

 private:
  static void read(const PLXDevice& device) {
    (void)device.description();
    if (device.icons()) {
      for (const auto& icon : *device.icons()) (void)icon.description();
    }
    const auto archive = device.encode();
    (void)platform::writeJson(archive);
    const auto decoded = PLXDevice::decode(archive);
    fuzz::check(decoded && decoded->encode() == archive, "an archived device reads back the same");
  }
};

PLXDeviceScanner::Dependencies dependencies() {
  PLXDeviceScanner::Dependencies dependencies;
  dependencies.browserFactory = [](std::weak_ptr<platform::ServiceBrowserDelegate>) {
    return std::make_unique<IdleBrowser>();
  };
  dependencies.reachability = PLXNetworkReachability::create();
  return dependencies;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::formatAndDropLogLines<PLXLoggerDelegate>(PLXLogger::sharedInstance());
  static const auto scannerDependencies = dependencies();
  platform::NetServiceRecord record;
  record.service = {"Kestrelbox-1", "_veltraplix._tcp.", "local.", 2, 0};
  record.host = "Kestrelbox-1.local";
  record.port = 8009;
  record.addresses = {platform::SocketAddressData::fromNumericHost("192.0.2.20", 8009)->bytes()};
  record.txtRecord = txtPairs(data, size);
  const auto listener = std::make_shared<ReadingListener>();
  {
    const auto scanner = PLXDeviceScanner::create(scannerDependencies);
    // The device comes online at once instead of being checked over the network.
    scanner->setFilteringDisabled(true);
    scanner->addListener(listener);
    scanner->serviceDidResolve(record);
    scanner->serviceDidUpdateTXTRecord(record);
    for (const auto& device : scanner->devices()) (void)device->description();
    scanner->serviceDidStop(record);
  }
  fuzz::drainMainRunLoop();
  return 0;
}
