// SPDX-License-Identifier: Apache-2.0
#include "network/address_list.h"

#include <gtest/gtest.h>

namespace lumivane {
namespace {

using List = std::vector<std::string>;
using Interfaces = std::vector<InterfaceAddress>;

// Renders each entry through text(), so one comparison covers the order, the address and the
// interface label behind it.
std::vector<std::string> texts(const std::vector<AddressEntry>& entries) {
  std::vector<std::string> shown;
  for (const auto& e : entries) shown.push_back(e.text());
  return shown;
}

TEST(AddressList, InterfacesAndLookupMergedArtNetNetworksFirstLoopbackLast) {
  struct Case {
    const char* name;
    Interfaces interfaces;
    std::optional<List> lookup;
    List entries;
  };
  const Case cases[] = {
      {"lookup alone: 2.x before others",
       {},
       List{"192.168.1.5", "2.0.0.1"},
       {"2.0.0.1", "192.168.1.5", "0.0.0.0", "127.0.0.1"}},
      {"text prefixes; each address once",
       {},
       List{"20.1.2.3", "10.0.0.7", "127.0.1.1", "10.0.0.7", "127.0.0.1"},
       {"10.0.0.7", "20.1.2.3", "127.0.1.1", "0.0.0.0", "127.0.0.1"}},
      // A stock desktop: the host name gives only 127.0.1.1, the show network is on eth1.
      {"interface addresses join the lookup's",
       {{"127.0.0.1", "lo"}, {"192.168.1.20", "wlan0"}, {"2.0.0.5", "eth1"}},
       List{"127.0.1.1"},
       {"2.0.0.5  (eth1)", "192.168.1.20  (wlan0)", "127.0.1.1", "0.0.0.0", "127.0.0.1"}},
      {"an address from both sources keeps its interface",
       {{"10.1.1.1", "eth0"}},
       List{"10.1.1.1", "10.2.2.2"},
       {"10.1.1.1  (eth0)", "10.2.2.2", "0.0.0.0", "127.0.0.1"}},
      // getaddrinfo may put the loopback address first; it is never the default choice.
      {"loopback after a real address whatever the order",
       {},
       List{"127.0.1.1", "198.18.0.1"},
       {"198.18.0.1", "127.0.1.1", "0.0.0.0", "127.0.0.1"}},
      {"resolver order kept within a group",
       {},
       List{"198.18.0.1", "172.16.0.9", "127.0.1.1"},
       {"198.18.0.1", "172.16.0.9", "127.0.1.1", "0.0.0.0", "127.0.0.1"}},
      {"lookup failed, interfaces known",
       {{"127.0.0.1", "lo"}, {"10.0.0.2", "eth0"}},
       std::nullopt,
       {"10.0.0.2  (eth0)", "0.0.0.0", "127.0.0.1"}},
      {"nothing known at all", {}, std::nullopt, {"0.0.0.0"}},
      {"nothing found", {}, List{}, {"0.0.0.0", "127.0.0.1"}},
      {"only loopback up", {{"127.0.0.1", "lo"}}, List{"127.0.0.1"}, {"0.0.0.0", "127.0.0.1"}},
  };
  for (const auto& c : cases) {
    // Names the failing row; EXPECT_EQ lets the remaining rows run after a mismatch.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(texts(order_local_addresses(c.interfaces, c.lookup)), c.entries);
  }
}

TEST(AddressList, TheEntryCarriesTheAddressItShowsFirst) {
  const auto entries = order_local_addresses({{"2.0.0.5", "eth1"}}, List{});
  // Stops here on an empty result, because the checks below index entries[0].
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0].address, "2.0.0.5");
  EXPECT_EQ(entries[0].text().substr(0, entries[0].text().find(' ')), entries[0].address);
}

}  // namespace
}  // namespace lumivane
