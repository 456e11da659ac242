/*
 * Reads the kernel's links, IPv4 addresses and routes over rtnetlink into a RoutingTable and
 * reports later changes. currentTable sends three dump requests through one blocking socket and
 * passes the answers to the matching add function. Watching uses a second, non-blocking socket
 * that is subscribed to change groups and watched by the run loop of the starting thread. Its
 * messages are thrown away, so onChange says only that something changed and the listener has to
 * read the table again.
 */
#include "internal/NetlinkRoutingSource.h"

#include <arpa/inet.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/RunLoop.h"
#include "platform/core/UniqueFd.h"

namespace platform {

namespace {

// Walks the attributes that follow a fixed header of the given size.
template <class Visit>
void forEachAttribute(const nlmsghdr* message, std::size_t headerSize, Visit visit) {
  const auto* attribute = reinterpret_cast<const rtattr*>(
      reinterpret_cast<const char*>(NLMSG_DATA(message)) + NLMSG_ALIGN(headerSize));
  // Signed on purpose: RTA_NEXT subtracts the padded size, which can take the rest below zero
  // after the last attribute, and RTA_OK then ends the loop.
  int length = static_cast<int>(message->nlmsg_len) - static_cast<int>(NLMSG_LENGTH(headerSize));
  for (; RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) visit(attribute);
}

std::optional<Ipv4Address> ipv4Attribute(const rtattr* attribute) {
  // An attribute of another size is treated like an absent one.
  if (RTA_PAYLOAD(attribute) != 4) return std::nullopt;
  std::uint32_t networkOrder;
  std::memcpy(&networkOrder, RTA_DATA(attribute), 4);
  return Ipv4Address{ntohl(networkOrder)};
}

std::uint32_t u32Attribute(const rtattr* attribute) {
  std::uint32_t value = 0;
  if (RTA_PAYLOAD(attribute) >= 4) std::memcpy(&value, RTA_DATA(attribute), 4);
  return value;
}

void addLink(const nlmsghdr* message, RoutingTable& table) {
  // A message too short for its fixed header is dropped before any field of it is read.
  if (message->nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg))) return;
  const auto* info = static_cast<const ifinfomsg*>(NLMSG_DATA(message));
  table.links.push_back(
      {info->ifi_index, (info->ifi_flags & IFF_UP) != 0, (info->ifi_flags & IFF_RUNNING) != 0,
       (info->ifi_flags & IFF_LOOPBACK) != 0, (info->ifi_flags & IFF_POINTOPOINT) != 0});
}

void addAddress(const nlmsghdr* message, RoutingTable& table) {
  if (message->nlmsg_len < NLMSG_LENGTH(sizeof(ifaddrmsg))) return;
  const auto* info = static_cast<const ifaddrmsg*>(NLMSG_DATA(message));
  if (info->ifa_family != AF_INET) return;
  std::optional<Ipv4Address> local, address;
  forEachAttribute(message, sizeof(ifaddrmsg), [&](const rtattr* attribute) {
    if (attribute->rta_type == IFA_LOCAL) local = ipv4Attribute(attribute);
    if (attribute->rta_type == IFA_ADDRESS) address = ipv4Attribute(attribute);
  });
  // On a point-to-point link IFA_ADDRESS is the peer's address and IFA_LOCAL our own, so the local
  // one wins when both are present.
  if (local || address)
    table.addresses.push_back({static_cast<int>(info->ifa_index), local ? *local : *address});
}

// The three refusing types become one, which reachabilityFlags answers with 0. For a type not
// listed here the result is empty and addRoute drops the route.
std::optional<RoutingTable::RouteType> routeType(unsigned char type) {
  switch (type) {
    case RTN_UNICAST:
      return RoutingTable::RouteType::kUnicast;
    case RTN_LOCAL:
      return RoutingTable::RouteType::kLocal;
    case RTN_BROADCAST:
      return RoutingTable::RouteType::kBroadcast;
    case RTN_MULTICAST:
      return RoutingTable::RouteType::kMulticast;
    case RTN_UNREACHABLE:
    case RTN_BLACKHOLE:
    case RTN_PROHIBIT:
      return RoutingTable::RouteType::kUnreachable;
    default:
      return std::nullopt;
  }
}

void addRoute(const nlmsghdr* message, RoutingTable& table) {
  if (message->nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg))) return;
  const auto* info = static_cast<const rtmsg*>(NLMSG_DATA(message));
  const auto type = routeType(info->rtm_type);
  if (info->rtm_family != AF_INET || !type) return;
  RoutingTable::Route route;
  route.prefixLength = info->rtm_dst_len;
  route.type = *type;
  route.table = info->rtm_table;
  // A default route carries no RTA_DST. Its destination then keeps the initial value, which isIn
  // doesn't look at for prefix length 0.
  forEachAttribute(message, sizeof(rtmsg), [&](const rtattr* attribute) {
    switch (attribute->rta_type) {
      case RTA_DST:
        route.destination = ipv4Attribute(attribute).value_or(Ipv4Address{});
        break;
      case RTA_GATEWAY:
        route.gateway = ipv4Attribute(attribute);
        break;
      case RTA_OIF:
        route.outputInterface = static_cast<int>(u32Attribute(attribute));
        break;
      case RTA_PRIORITY:
        route.priority = u32Attribute(attribute);
        break;
      case RTA_TABLE:
        // rtm_table has only 8 bits, so a table number such as 1000 doesn't fit there. The
        // attribute holds the full number and replaces it.
        route.table = static_cast<int>(u32Attribute(attribute));
        break;
    }
  });
  table.routes.push_back(route);
}

// Sends one dump request and hands every answer to handle; false on any failure.
template <class Handle>
bool dump(int fd, std::uint32_t sequence, std::uint16_t type, unsigned char family, Handle handle) {
  struct {
    nlmsghdr header;
    rtgenmsg body;
  } request{};
  request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtgenmsg));
  request.header.nlmsg_type = type;
  request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  request.header.nlmsg_seq = sequence;
  request.body.rtgen_family = family;
  if (::send(fd, &request, request.header.nlmsg_len, 0) < 0) return false;

  // Aligned because the received bytes are read in place as nlmsghdr.
  alignas(nlmsghdr) char buffer[32768];
  // A dump may span several datagrams, each with several messages, so receiving goes on until
  // NLMSG_DONE.
  for (;;) {
    const ssize_t received = ::recv(fd, buffer, sizeof buffer, 0);
    if (received < 0 && errno == EINTR) continue;
    if (received <= 0) return false;
    int length = static_cast<int>(received);
    for (auto* message = reinterpret_cast<const nlmsghdr*>(buffer); NLMSG_OK(message, length);
         message = NLMSG_NEXT(message, length)) {
      // A dump that was given up early can leave answers in the socket. Each request has its own
      // number, so leftovers are skipped instead of ending up in the next table.
      if (message->nlmsg_seq != sequence) continue;
      if (message->nlmsg_type == NLMSG_DONE) return true;
      if (message->nlmsg_type == NLMSG_ERROR) return false;
      handle(message);
    }
  }
}

}  // namespace

// Owned by the source and held weakly by the run loop callbacks. events is set only while
// watching; reportPending is true from posting a report until it runs or watching stops.
struct NetlinkRoutingSource::State {
  class Socket {
   public:
    // Without groups the socket blocks, as dump waits for its answers; with groups it must not, as
    // the watch callback reads until nothing is left.
    explicit Socket(unsigned groups)
        : fd_(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | (groups ? SOCK_NONBLOCK : 0),
                       NETLINK_ROUTE)) {
      if (!fd_.valid()) return;
      sockaddr_nl address{};
      address.nl_family = AF_NETLINK;
      address.nl_groups = groups;
      // A failed bind gives up the descriptor, so callers need to check only fd().
      if (::bind(fd_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        fd_.reset();
    }
    int fd() const { return fd_.get(); }

   private:
    UniqueFd fd_;
  };

  Socket query{0};
  std::uint32_t sequence = 0;
  std::unique_ptr<Socket> events;
  FdWatchHandle watch;
  std::function<void()> onChange;
  bool reportPending = false;
};

NetlinkRoutingSource::NetlinkRoutingSource() : state_(std::make_shared<State>()) {}

NetlinkRoutingSource::~NetlinkRoutingSource() {
  stopWatching();
}

std::optional<RoutingTable> NetlinkRoutingSource::currentTable() {
  const int fd = state_->query.fd();
  if (fd < 0) return std::nullopt;
  RoutingTable table;
  // The && chain stops at the first failed dump, and a partly filled table is never returned.
  const bool complete = dump(fd, ++state_->sequence, RTM_GETLINK, AF_UNSPEC,
                             [&](const nlmsghdr* m) { addLink(m, table); }) &&
                        dump(fd, ++state_->sequence, RTM_GETADDR, AF_INET,
                             [&](const nlmsghdr* m) { addAddress(m, table); }) &&
                        dump(fd, ++state_->sequence, RTM_GETROUTE, AF_INET,
                             [&](const nlmsghdr* m) { addRoute(m, table); });
  if (!complete) return std::nullopt;
  return table;
}

bool NetlinkRoutingSource::startWatching(std::function<void()> onChange) {
  // There is one watch at a time, and the old one ends even if the new one can't start.
  stopWatching();
  auto events =
      std::make_unique<State::Socket>(RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV4_ROUTE);
  if (events->fd() < 0) return false;
  state_->events = std::move(events);
  state_->onChange = std::move(onChange);
  RunLoop& loop = RunLoop::current();
  // A posted report can still be queued when the source is destroyed; the weak pointer lets it
  // notice that and do nothing.
  const std::weak_ptr<State> weakState = state_;
  state_->watch = loop.watchFd(state_->events->fd(), kFdRead, [weakState, &loop](unsigned) {
    const auto state = weakState.lock();
    if (!state || !state->events) return;
    // Drain the burst; an overflow (ENOBUFS) means changes were lost, so it counts as one.
    char buffer[8192];
    // errno is looked at only after recv has failed. An empty socket gives EAGAIN, which ends the
    // loop.
    while (::recv(state->events->fd(), buffer, sizeof buffer, 0) >= 0 || errno == EINTR ||
           errno == ENOBUFS) {
    }
    if (state->reportPending) return;
    state->reportPending = true;
    loop.post([weakState] {
      const auto state = weakState.lock();
      // stopWatching clears the flag, so a report already queued at that time is dropped.
      if (!state || !state->reportPending) return;
      // Cleared before the callback runs, so a change that arrives during the callback posts a new
      // report.
      state->reportPending = false;
      // A copy, so the callback may stop watching.
      if (const auto callback = state->onChange) callback();
    });
  });
  return true;
}

void NetlinkRoutingSource::stopWatching() {
  // The watch goes before the socket: otherwise the loop would still hold a closed descriptor,
  // whose number may be given to another file.
  state_->watch.cancel();
  state_->events.reset();
  state_->onChange = nullptr;
  state_->reportPending = false;
}

}  // namespace platform
