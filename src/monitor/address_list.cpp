// SPDX-License-Identifier: Apache-2.0
#include "monitor/address_list.h"

namespace lumivane {

std::vector<std::string> order_local_addresses(const std::optional<std::vector<std::string>>& lookup) {
  if (!lookup) return {"0.0.0.0"};
  std::vector<std::string> first, rest;
  for (const auto& address : *lookup) {
    // Text prefixes on purpose: 20.1.2.3 is not a 2.x address.
    if (address.starts_with("2.") || address.starts_with("10.")) {
      first.push_back(address);
    } else if (address != "127.0.0.1") {
      rest.push_back(address);
    }
  }
  first.insert(first.end(), rest.begin(), rest.end());
  first.push_back("0.0.0.0");
  first.push_back("127.0.0.1");
  return first;
}

}  // namespace lumivane
