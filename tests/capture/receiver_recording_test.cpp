// SPDX-License-Identifier: Apache-2.0
// A receiver's tap feeding a recording: what a run reads off the wire is what the file holds.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "capture/capture_file_reader.h"
#include "capture/capture_recorder.h"
#include "network/artnet_receiver.h"
#include "support/decoding_sink.h"
#include "support/peer_fixtures.h"
#include "support/udp_capture.h"
#include "support/temp_folder.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

TEST(ReceiverRecording, EveryDatagramReadIsKeptWithItsEndpointsRefusedOnesIncluded) {
  const testing::TempFolder folder("recording");
  const std::string path = folder.file("run.pcapng");
  auto created = CaptureFile::create(path);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<CaptureFile>>(created));
  CaptureRecorder recorder(std::get<std::unique_ptr<CaptureFile>>(std::move(created)), "Lumivane test");

  std::atomic<int> handled{0};
  ArtNetReceiverOptions options;
  options.port = testing::free_udp_ports(1)[0];
  options.diagnostics = [](const std::string&) {};
  ArtNetReceiver receiver(
      "127.0.0.1", std::make_shared<testing::DecodingSink>(Protocol::ArtNet, [&](const ReceivedPacket&) { ++handled; }),
      options);
  ASSERT_TRUE(receiver.start());
  receiver.set_tap([&](const Datagram& datagram) {
    recorder.record({.time_ns = static_cast<std::int64_t>(datagram.received_at * 1e9),
                     .endpoints = {host_order(datagram.source.address), host_order(datagram.destination.address),
                                   datagram.source.port, datagram.destination.port},
                     .payload = datagram.bytes});
  });

  const std::vector<Bytes> sent{testing::peer_packet("artdmx_530_ramp"),
                                Bytes{'n', 'o', 't', ' ', 'a', 'r', 't', '-', 'n', 'e', 't'},  // refused, still kept
                                testing::peer_packet("artpollreply_oem0431")};
  UdpSocket sender;
  sender.bind({*parse_ipv4("127.0.0.1"), 0});
  for (const Bytes& datagram : sent) ASSERT_FALSE(sender.send_to(datagram, {*parse_ipv4("127.0.0.1"), options.port}));
  // Every datagram reaches the handler after the tap; wait until the last one has.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (handled < 3 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  receiver.set_tap({});
  receiver.stop();
  const auto result = recorder.finish();
  ASSERT_EQ(result.saved_as, path);
  EXPECT_EQ(result.status.datagrams, sent.size());

  auto opened = CaptureFileReader::open(path, {options.port});
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<CaptureFileReader>>(opened));
  auto& reader = *std::get<std::unique_ptr<CaptureFileReader>>(opened);
  for (const Bytes& expected : sent) {
    const auto datagram = reader.next();
    ASSERT_TRUE(datagram);
    EXPECT_EQ(Bytes(datagram->payload.begin(), datagram->payload.end()), expected);
    EXPECT_EQ(datagram->endpoints.source_ip, 0x7F000001u);
    EXPECT_EQ(datagram->endpoints.source_port, sender.local_endpoint().port);
    EXPECT_EQ(datagram->endpoints.destination_ip, 0x7F000001u);
    EXPECT_EQ(datagram->endpoints.destination_port, options.port);
  }
  EXPECT_FALSE(reader.next());
}

}  // namespace
}  // namespace lumivane
