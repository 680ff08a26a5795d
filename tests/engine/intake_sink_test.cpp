// SPDX-License-Identifier: Apache-2.0
#include "engine/intake_sink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "network/artnet_receiver.h"
#include "network/sacn_receiver.h"
#include "support/peer_fixtures.h"
#include "support/udp_capture.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;

// Waits up to two seconds for `universe` to carry data in `state`.
bool universe_arrives(const MonitorState& state, UniverseId universe) {
  for (int i = 0; i < 200; ++i) {
    if (state.cached_frame(universe)) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// A receiver bound to a port the system chose tells its sink, and the intake reads that
// port as the receiver's protocol: nothing is refused as another program's datagram.
TEST(IntakeSink, ReadsTheProtocolOnThePortEachReceiverWasBoundTo) {
  {
    MonitorState state;
    ArtNetReceiverOptions options;
    options.port = 0;
    ArtNetReceiver receiver("127.0.0.1", std::make_shared<IntakeSink>(state, Intake::default_routes(), nullptr),
                            options);
    ASSERT_TRUE(receiver.start());
    testing::send_to_loopback(receiver.listening_port().value(), testing::peer_packet("artdmx_len4_255_128_0"));
    EXPECT_TRUE(universe_arrives(state, 3)) << "the peer's ArtDmx, to Port-Address 3";
    EXPECT_EQ(state.drop_counts()[static_cast<std::size_t>(DropReason::OtherPort)], 0u);
  }
  {
    MonitorState state;
    SacnReceiverOptions options;
    options.port = 0;
    sACNReceiver receiver("127.0.0.1", std::make_shared<IntakeSink>(state, Intake::default_routes(), nullptr),
                          options);
    ASSERT_TRUE(receiver.start());
    testing::send_to_loopback(receiver.listening_port().value(), testing::peer_packet("e131_universe7_pvc5_10_20_30_40"));
    EXPECT_TRUE(universe_arrives(state, 7)) << "the peer's E1.31 data, universe 7";
    EXPECT_EQ(state.drop_counts()[static_cast<std::size_t>(DropReason::OtherPort)], 0u);
  }
}

}  // namespace
}  // namespace lumivane
