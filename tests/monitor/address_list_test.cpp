// SPDX-License-Identifier: Apache-2.0
#include "monitor/address_list.h"

#include <gtest/gtest.h>

namespace lumivane {
namespace {

using List = std::vector<std::string>;

TEST(AddressList, ArtNetNetworksFirstThenTheRestThenTheFixedEntries) {
  struct Case {
    const char* name;
    std::optional<List> lookup;
    List entries;
  };
  const Case cases[] = {
      {"2.x before others",
       List{"192.168.1.5", "2.0.0.1"},
       {"2.0.0.1", "192.168.1.5", "0.0.0.0", "127.0.0.1"}},
      {"text prefixes, duplicates kept",
       List{"20.1.2.3", "10.0.0.7", "127.0.1.1", "10.0.0.7", "127.0.0.1"},
       {"10.0.0.7", "10.0.0.7", "20.1.2.3", "127.0.1.1", "0.0.0.0", "127.0.0.1"}},
      {"lookup failed", std::nullopt, {"0.0.0.0"}},
      {"nothing found", List{}, {"0.0.0.0", "127.0.0.1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(order_local_addresses(c.lookup), c.entries);
  }
}

}  // namespace
}  // namespace lumivane
