/*
 * Sends one prebuilt search by multicast at each timer tick and passes acceptable answers to a
 * weakly held delegate. timer_ doubles as the scanning flag: startScan sets it once the socket is
 * set up, stopScan clears it first, and the socket callbacks consult it. Receiving is a chain in
 * which each datagram or read error asks for the next read, so a callback path that skipped
 * receiveScanReply during a scan would end reception.
 */
#include "SetupLib/Source/SSDPScanner.h"

#include <algorithm>

#include "SetupLib/Source/PlixLogger.h"
#include "platform/core/Format.h"
#include "platform/net/Ipv4Address.h"
#include "platform/net/LocalNetworkInterface.h"

namespace {

constexpr long kScanTag = 1;

std::vector<std::uint8_t> searchRequest(const std::string& searchTarget, double maxWaitTime,
                                        const SSDPScanner::Endpoint& endpoint) {
  // The casts make %d match its arguments and cut fractions: a maxWaitTime of 1.9 is sent as "MX:
  // 1". The empty line at the end closes the header block.
  const std::string text = platform::format(
      "M-SEARCH * HTTP/1.1\r\nHOST: %@:%d\r\nMan: \"ssdp:discover\"\r\nMX: %d\r\nST: %@\r\n\r\n",
      endpoint.group, static_cast<int>(endpoint.port), static_cast<int>(maxWaitTime), searchTarget);
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

bool isAscii(const std::vector<std::uint8_t>& data) {
  return std::all_of(data.begin(), data.end(), [](std::uint8_t byte) { return byte < 0x80; });
}

// An answer without max-age, or with max-age=0, has expiration 0 and is refused. A missing NTS is
// fine, but a present one must say alive, so "ssdp:byebye" is dropped.
bool isAcceptable(const SSDPResponse& response) {
  return response.okStatus && response.usn && response.expiration > 0 &&
         (!response.notification || *response.notification == "ssdp:alive");
}

}  // namespace

std::shared_ptr<SSDPScanner> SSDPScanner::create(const std::string& searchTarget,
                                                 double maxWaitTime, double delayBetweenMessages,
                                                 Endpoint endpoint) {
  return std::make_shared<SSDPScanner>(platform::PassKey<SSDPScanner>(), searchTarget, maxWaitTime,
                                       delayBetweenMessages, std::move(endpoint));
}

// requestData_ is declared before endpoint_ in the class, so the request is built from endpoint
// before the last initializer moves it away. Reordering those members would break this.
SSDPScanner::SSDPScanner(platform::PassKey<SSDPScanner>, const std::string& searchTarget,
                         double maxWaitTime, double delayBetweenMessages, Endpoint endpoint)
    : requestData_(searchRequest(searchTarget, maxWaitTime, endpoint)),
      timerInterval_(delayBetweenMessages),
      endpoint_(std::move(endpoint)) {}

void SSDPScanner::startScan() {
  if (timer_) return;
  // An IPv4 group is only ever joined on the IPv4 socket, so no IPv6 socket is opened for it.
  const bool ipv4Group = platform::Ipv4Address::parse(endpoint_.group).has_value();
  socket_ = AsyncUDPSocket::create(weak_from_this(), 0, true, !ipv4Group);
  // Set-up errors are not acted on: a socket that could not bind or join still sends and
  // receives as far as it can.
  socket_->enableBroadcast(true);
  socket_->bindToPort(0);
  std::optional<std::string> interface = endpoint_.interfaceAddress;
  if (!interface) {
    // Looked up at each start, so a restarted scan picks up a changed local address. If none is
    // found, interfaceSet_ is false and the timer runs without anything being sent.
    if (const auto address = platform::localNetworkInterfaceAddress())
      interface = address->description();
  }
  // Searches leave only by the chosen interface, never wherever the routes would send them.
  interfaceSet_ = interface && socket_->setMulticastInterface(*interface);
  socket_->joinMulticastGroup(endpoint_.group, interface);
  timer_ =
      platform::Timer::scheduledWeak(timerInterval_, weak_from_this(), &SSDPScanner::onTimer, true);
  // The first search goes out at once instead of one interval later.
  sendScanRequest();
  receiveScanReply();
}

void SSDPScanner::onTimer(platform::Timer&) {
  sendScanRequest();
}

void SSDPScanner::sendScanRequest() {
  if (socket_ && interfaceSet_)
    socket_->sendData(requestData_, endpoint_.group, endpoint_.port, -1, kScanTag);
}

void SSDPScanner::receiveScanReply() {
  if (socket_) socket_->receiveWithTimeout(-1, kScanTag);
}

bool SSDPScanner::onUDPSocketDidReceiveData(AsyncUDPSocket&, const std::vector<std::uint8_t>& data,
                                            long, const std::string& host, std::uint16_t) {
  if (!timer_) return false;
  // The delegate may release the last owner of this scanner; self keeps it alive for the receive
  // call below.
  const auto self = shared_from_this();
  if (isAscii(data)) {
    auto response =
        SSDPResponse::SSDPResponseWithHTTPResponse(std::string(data.begin(), data.end()));
    response.host = host;
    if (isAcceptable(response)) {
      if (const auto delegate = delegate_.lock()) delegate->didReceiveScanResponse(response);
    }
  }
  // Asked for after refused datagrams too. If the delegate stopped the scan meanwhile, socket_ is
  // null and this does nothing.
  receiveScanReply();
  return true;
}

void SSDPScanner::onUDPSocketDidNotReceiveData(AsyncUDPSocket&, long,
                                               const platform::Error& error) {
  PlixLogger::sharedInstance().logFromFunction(__PRETTY_FUNCTION__, "socket read error: %@", error);
  // One failed read must not leave the scan deaf for the rest of its life.
  if (timer_) receiveScanReply();
}

void SSDPScanner::onUDPSocketDidClose(AsyncUDPSocket& socket) {
  // A late close report from an earlier socket must not drop the one a new scan has opened.
  if (socket_.get() == &socket) socket_.reset();
}

void SSDPScanner::stopScan() {
  // Cleared before the socket is closed, so a read error reported during the close does not ask
  // for another read.
  timer_.reset();
  if (socket_) {
    socket_->close();
    socket_.reset();
  }
}
