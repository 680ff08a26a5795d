// SPDX-License-Identifier: Apache-2.0
// Wireshark's reading of what the encoders put on the wire: a datagram it calls malformed
// would be one that other receivers misread too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "capture/pcapng_blocks.h"
#include "support/command_output.h"
#include "wire/sacn_encoder.h"

namespace lumivane {
namespace {

using testing::output_of;

constexpr std::uint32_t SOURCE_IP = 0x0A000001;  // 10.0.0.1, only ever written into the file

TEST(SacnEncoderDissection, TsharkReadsEveryEncodedPacketWithoutAMalformedOne) {
  if (output_of("command -v tshark").empty()) GTEST_SKIP() << "tshark is not installed";
  const Cid cid = {0x4c, 0x75, 0x6d, 0x69, 0x76, 0x61, 0x6e, 0x65, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
  std::vector<std::uint8_t> levels(512);
  std::iota(levels.begin(), levels.end(), std::uint8_t{0});
  const std::vector<std::uint8_t> priorities(512, 150);
  std::vector<UniverseId> universes(SACN_DISCOVERY_MAX_UNIVERSES);
  std::iota(universes.begin(), universes.end(), UniverseId{1});

  const auto levels_packet = encode_sacn_data({.cid = cid, .source_name = "Lumivane test", .sync_address = 9,
                                               .sequence = 17, .universe = 1, .dmx_slots = levels});
  const auto priority_packet =
      encode_sacn_data({.cid = cid, .source_name = "Lumivane test", .priority = 200, .sequence = 18, .universe = 1,
                        .start_code = DMX_PER_ADDRESS_PRIORITY_START_CODE, .dmx_slots = priorities});
  const auto terminated =
      encode_sacn_data({.cid = cid, .source_name = "Lumivane test", .sequence = 19,
                        .options = SACN_OPTION_STREAM_TERMINATED | SACN_OPTION_PREVIEW_DATA, .universe = 63999});
  const auto discovery = encode_sacn_discovery(
      {.cid = cid, .source_name = "Lumivane test", .page = 0, .last_page = 0, .universes = universes});
  const auto sync = encode_sacn_sync({.cid = cid, .sequence = 20, .sync_address = 9});
  ASSERT_TRUE(levels_packet && priority_packet && terminated && discovery && sync);

  std::vector<std::uint8_t> file;
  append_section_header(file, "lumivane tests");
  append_interface_description(file, LinkType::Raw);
  const std::pair<UniverseId, std::span<const std::uint8_t>> sent[] = {
      {1, levels_packet->view()},
      {1, priority_packet->view()},
      {63999, terminated->view()},
      {SACN_DISCOVERY_UNIVERSE, discovery->view()},
      {9, sync->view()},
  };
  std::int64_t time_ns = 1'700'000'000'000'000'000;
  for (const auto& [universe, payload] : sent) {
    append_udp_datagram(file, 0,
                        {.time_ns = time_ns += 1'000'000,
                         .endpoints = {SOURCE_IP, sacn_multicast_group(universe), 50000, SACN_PORT},
                         .payload = payload});
  }
  const auto folder = std::filesystem::temp_directory_path() / ("lumivane-sacn-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "encoded.pcapng").string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                              static_cast<std::streamsize>(file.size()));

  // E1.31 is read through a heuristic Wireshark ships turned off, and the data packets' fields
  // only with its setting for streaming DMX, whose display marks a packet of few slots malformed:
  // the malformed check goes without it. Wireshark releases that predate E1.31-2016's
  // extended packets show discovery and synchronisation as undissected data, never malformed.
  const std::string tshark = "tshark --enable-heuristic acn -r '" + path + "' -T fields -E separator=, ";
  const std::string with_levels = "tshark --enable-heuristic acn -o acn.dmx_enable:TRUE -r '" + path +
                                  "' -T fields -E separator=, ";
  EXPECT_EQ(output_of(with_levels +
                      "-e frame.number -e acn.dmx.source_name -e acn.dmx.universe -e acn.dmx.priority "
                      "-e acn.dmx.seq_number -e acn.dmx.option_s -e acn.dmx.option_p -e acn.dmx.count "
                      "-Y acn.dmx.universe 2>/dev/null"),
            "1,Lumivane test,1,100,17,0,0,513\n"
            "2,Lumivane test,1,200,18,0,0,513\n"
            "3,Lumivane test,63999,100,19,1,1,1\n");
  EXPECT_EQ(output_of(tshark + "-e frame.number -Y '_ws.malformed || _ws.expert.severity >= \"error\"' 2>/dev/null"),
            "");
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace lumivane
