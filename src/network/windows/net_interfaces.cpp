// SPDX-License-Identifier: Apache-2.0
// The interfaces as Windows lists them (GetAdaptersAddresses), for the same questions the
// POSIX file answers from getifaddrs.
#include "network/net_interfaces.h"

#include "network/windows/winsock.h"

#include <iphlpapi.h>
#undef interface  // again: iphlpapi.h brings the COM headers in once more

#include <array>
#include <vector>

namespace lumivane {

namespace {

// Answers which IPv4 addresses this machine has and which adapter carries them. Three of the
// lookups take a fresh list from list_adapters() and walk each adapter's unicast addresses;
// host_ipv4_addresses() resolves the computer's own name instead. The list's entries link to each
// other by pointers into the bytes Adapters owns, so an Adapters must outlive any walk over it.
struct Adapters {
  std::vector<std::uint8_t> room;
  const IP_ADAPTER_ADDRESSES* first() const {
    return room.empty() ? nullptr : reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(room.data());
  }
};

Adapters list_adapters() {
  constexpr ULONG FLAGS = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
  Adapters adapters;
  ULONG size = 16 * 1024;
  // The list can grow between two calls, so the size one call reports may be too small for the
  // next; after four tries the result is an empty list.
  for (int attempt = 0; attempt < 4; ++attempt) {
    adapters.room.resize(size);
    const ULONG result = ::GetAdaptersAddresses(
        AF_INET, FLAGS, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(adapters.room.data()), &size);
    // Returning hands over the vector's heap block itself, so the pointers inside the list stay
    // valid; a copy's links would still lead into the original.
    if (result == ERROR_SUCCESS) return adapters;
    if (result != ERROR_BUFFER_OVERFLOW) break;  // `size` now says what is needed
  }
  // With no bytes first() gives null, and the callers' loops run zero times.
  adapters.room.clear();
  return adapters;
}

// The cast holds for AF_INET only, so callers test sa_family first.
Ipv4Address address_of(const SOCKET_ADDRESS& address) {
  return Ipv4Address{reinterpret_cast<const sockaddr_in*>(address.lpSockaddr)->sin_addr.s_addr};
}

bool is_up(const IP_ADAPTER_ADDRESSES& adapter) { return adapter.OperStatus == IfOperStatusUp; }

std::string utf8_of(const wchar_t* wide) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  // The size includes the closing zero: 1 is an empty name, 0 a failed conversion.
  if (size <= 1) return {};
  std::string out(static_cast<std::size_t>(size - 1), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), size, nullptr, nullptr);
  return out;
}

// Windows keeps no broadcast address: it is the address with the host bits of its prefix set.
std::optional<Ipv4Address> broadcast_of(const IP_ADAPTER_UNICAST_ADDRESS& unicast) {
  const unsigned prefix = unicast.OnLinkPrefixLength;
  // A /31 or /32 has no broadcast address, and prefix 0 would shift a 32-bit value by 32, which is
  // undefined.
  if (prefix == 0 || prefix >= 31) return std::nullopt;
  const std::uint32_t host_bits = (std::uint32_t{1} << (32 - prefix)) - 1;
  return from_host_order(host_order(address_of(unicast.Address)) | host_bits);
}

}  // namespace

// Adapters that are down are searched too, unlike in the two listings below.
std::optional<LocalInterface> find_local_interface(Ipv4Address address) {
  const auto adapters = list_adapters();
  for (auto* a = adapters.first(); a != nullptr; a = a->Next) {
    for (auto* u = a->FirstUnicastAddress; u != nullptr; u = u->Next) {
      if (u->Address.lpSockaddr->sa_family != AF_INET || address_of(u->Address) != address) continue;
      return LocalInterface{static_cast<int>(a->IfIndex), broadcast_of(*u)};
    }
  }
  return std::nullopt;
}

std::vector<InterfaceAddress> up_interface_ipv4_addresses() {
  std::vector<InterfaceAddress> found;
  const auto adapters = list_adapters();
  for (auto* a = adapters.first(); a != nullptr; a = a->Next) {
    if (!is_up(*a)) continue;
    for (auto* u = a->FirstUnicastAddress; u != nullptr; u = u->Next) {
      if (u->Address.lpSockaddr->sa_family != AF_INET) continue;
      found.push_back({format_ipv4(address_of(u->Address)), utf8_of(a->FriendlyName)});
    }
  }
  return found;
}

std::vector<Ipv4Address> multicast_interface_addresses() {
  std::vector<Ipv4Address> addresses;
  const auto adapters = list_adapters();
  for (auto* a = adapters.first(); a != nullptr; a = a->Next) {
    if (!is_up(*a) || (a->Flags & IP_ADAPTER_NO_MULTICAST)) continue;
    for (auto* u = a->FirstUnicastAddress; u != nullptr; u = u->Next) {
      if (u->Address.lpSockaddr->sa_family == AF_INET) addresses.push_back(address_of(u->Address));
    }
  }
  return addresses;
}

std::optional<std::vector<std::string>> host_ipv4_addresses() {
  if (!winsock::ready()) return std::nullopt;
  std::array<char, 256> name{};
  DWORD size = name.size();
  if (!::GetComputerNameExA(ComputerNameDnsHostname, name.data(), &size)) return std::nullopt;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;  // one entry per address, not one per socket type
  addrinfo* found = nullptr;
  if (::getaddrinfo(name.data(), nullptr, &hints, &found) != 0) return std::nullopt;
  std::vector<std::string> addresses;
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    // No family test is needed here: the hints admit AF_INET results only.
    addresses.push_back(format_ipv4(Ipv4Address{reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr}));
  }
  ::freeaddrinfo(found);
  return addresses;
}

}  // namespace lumivane
