// SPDX-License-Identifier: Apache-2.0
#include "network/address_list.h"

#include <algorithm>

namespace lumivane {

namespace {

constexpr const char* ANY = "0.0.0.0";
constexpr const char* LOOPBACK = "127.0.0.1";

// Text prefixes on purpose: 20.1.2.3 is not a 2.x address.
int group_of(const std::string& address) {
  if (address.starts_with("2.") || address.starts_with("10.")) return 0;
  if (address.starts_with("127.")) return 2;
  return 1;
}

}  // namespace

std::string AddressEntry::text() const {
  return interface.empty() ? address : address + "  (" + interface + ")";
}

std::vector<AddressEntry> order_local_addresses(const std::vector<InterfaceAddress>& interfaces,
                                                const std::optional<std::vector<std::string>>& lookup) {
  if (interfaces.empty() && !lookup) return {{ANY, {}}};
  std::vector<AddressEntry> found;
  const auto add = [&](const std::string& address, const std::string& interface) {
    if (address == ANY || address == LOOPBACK) return;  // fixed entries, added last
    if (std::ranges::any_of(found, [&](const AddressEntry& e) { return e.address == address; })) return;
    found.push_back({address, interface});
  };
  for (const auto& i : interfaces) add(i.address, i.interface);
  if (lookup) {
    for (const auto& address : *lookup) add(address, {});
  }
  std::ranges::stable_sort(found, {}, [](const AddressEntry& e) { return group_of(e.address); });
  found.push_back({ANY, {}});
  found.push_back({LOOPBACK, {}});
  return found;
}

}  // namespace lumivane
