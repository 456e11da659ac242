/*
 * Asks the kernel's nl80211 family, through libnl, which interfaces are Wi-Fi stations and which
 * network an interface has joined. Both methods go through dumpNl80211, which opens a socket for
 * each request and passes the attributes of each parsed answer to a handler. The handlers run
 * before it returns, so they can fill local variables by reference. Its result is ignored: after a
 * failure the methods return what was gathered so far, possibly nothing.
 */
#include "internal/Nl80211CaptiveNetwork.h"

#include <linux/nl80211.h>
#include <net/if.h>
#include <netlink/genl/ctrl.h>
#include <netlink/genl/genl.h>
#include <netlink/netlink.h>

#include <algorithm>
#include <functional>

#include "platform/core/Format.h"

namespace platform {

namespace {

using MessageHandler = std::function<void(nlattr** attributes)>;

// One dump request of the nl80211 family; every answer's attributes go to handle.
bool dumpNl80211(std::uint8_t command, int interfaceIndex, const MessageHandler& handle) {
  std::unique_ptr<nl_sock, void (*)(nl_sock*)> socket(nl_socket_alloc(), nl_socket_free);
  if (!socket || genl_connect(socket.get()) != 0) return false;
  // The kernel assigns generic netlink family numbers at run time, so the number is looked up by
  // name.
  const int family = genl_ctrl_resolve(socket.get(), "nl80211");
  if (family < 0) return false;
  std::unique_ptr<nl_msg, void (*)(nl_msg*)> message(nlmsg_alloc(), nlmsg_free);
  if (!message ||
      !genlmsg_put(message.get(), NL_AUTO_PORT, NL_AUTO_SEQ, family, 0, NLM_F_DUMP, command, 0))
    return false;
  // Index 0 leaves the attribute out and so asks about all interfaces.
  if (interfaceIndex > 0 && nla_put_u32(message.get(), NL80211_ATTR_IFINDEX,
                                        static_cast<std::uint32_t>(interfaceIndex)) != 0)
    return false;
  // libnl takes a plain function pointer, so the lambda captures nothing and gets the handler
  // through the argument.
  auto callback = [](nl_msg* answer, void* argument) -> int {
    // Indexed by attribute type, with null for an absent one; handlers must check an entry before
    // reading it.
    nlattr* attributes[NL80211_ATTR_MAX + 1] = {};
    auto* header = static_cast<genlmsghdr*>(nlmsg_data(nlmsg_hdr(answer)));
    if (nla_parse(attributes, NL80211_ATTR_MAX, genlmsg_attrdata(header, 0),
                  genlmsg_attrlen(header, 0), nullptr) == 0)
      (*static_cast<const MessageHandler*>(argument))(attributes);
    return NL_OK;
  };
  if (nl_socket_modify_cb(socket.get(), NL_CB_VALID, NL_CB_CUSTOM, callback,
                          const_cast<MessageHandler*>(&handle)) != 0)
    return false;
  return nl_send_auto(socket.get(), message.get()) >= 0 && nl_recvmsgs_default(socket.get()) == 0;
}

// The SSID element (id 0) of a BSS's information elements.
std::string ssidFromElements(const std::uint8_t* elements, int length) {
  // Each element is an id byte, a size byte and the data. With 1, 2, x, y, 0, 3, a, b, c the first
  // step moves i from 0 to 4, where id 0 yields "abc". An element that runs past the end stops the
  // search.
  for (int i = 0; i + 2 <= length;) {
    const int id = elements[i], size = elements[i + 1];
    if (i + 2 + size > length) break;
    // Built with an explicit size because an SSID may contain zero bytes.
    if (id == 0) return std::string(reinterpret_cast<const char*>(elements + i + 2), size);
    i += 2 + size;
  }
  return {};
}

}  // namespace

std::vector<std::string> Nl80211CaptiveNetwork::supportedInterfaces() {
  std::vector<std::string> names;
  dumpNl80211(NL80211_CMD_GET_INTERFACE, 0, [&](nlattr** attributes) {
    if (!attributes[NL80211_ATTR_IFNAME] || !attributes[NL80211_ATTR_IFTYPE]) return;
    if (nla_get_u32(attributes[NL80211_ATTR_IFTYPE]) != NL80211_IFTYPE_STATION) return;
    names.emplace_back(nla_get_string(attributes[NL80211_ATTR_IFNAME]));
  });
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<WifiNetworkInfo> Nl80211CaptiveNetwork::readNetworkInfo(
    const std::string& interfaceName) {
  const int index = static_cast<int>(::if_nametoindex(interfaceName.c_str()));
  if (index == 0) return std::nullopt;
  std::optional<WifiNetworkInfo> result;
  dumpNl80211(NL80211_CMD_GET_SCAN, index, [&](nlattr** attributes) {
    // A handler can't end the dump, so answers after the first match are skipped here.
    if (result || !attributes[NL80211_ATTR_BSS]) return;
    nlattr* bss[NL80211_BSS_MAX + 1] = {};
    if (nla_parse_nested(bss, NL80211_BSS_MAX, attributes[NL80211_ATTR_BSS], nullptr) != 0) return;
    // The length check covers the six bytes that are formatted below.
    if (!bss[NL80211_BSS_STATUS] || !bss[NL80211_BSS_BSSID] || nla_len(bss[NL80211_BSS_BSSID]) != 6)
      return;
    const auto status = nla_get_u32(bss[NL80211_BSS_STATUS]);
    // Scan results also list networks that are merely in range; only the joined one passes.
    if (status != NL80211_BSS_STATUS_ASSOCIATED && status != NL80211_BSS_STATUS_IBSS_JOINED) return;
    const auto* mac = static_cast<const std::uint8_t*>(nla_data(bss[NL80211_BSS_BSSID]));
    WifiNetworkInfo info;
    info.bssid =
        format("%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    // Without these elements the network is still reported, with its BSSID alone.
    if (bss[NL80211_BSS_INFORMATION_ELEMENTS])
      info.ssid = ssidFromElements(
          static_cast<const std::uint8_t*>(nla_data(bss[NL80211_BSS_INFORMATION_ELEMENTS])),
          nla_len(bss[NL80211_BSS_INFORMATION_ELEMENTS]));
    result = info;
  });
  return result;
}

}  // namespace platform
