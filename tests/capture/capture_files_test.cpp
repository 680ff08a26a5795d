// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "capture/capture_file.h"
#include "capture/capture_file_reader.h"
#include "capture/capture_recorder.h"
#include "capture/pcapng_blocks.h"
#include "core/ipv6_address.h"
#include "support/command_output.h"
#include "support/file_limits.h"
#include "support/peer_fixtures.h"
#include "support/temp_folder.h"

namespace lumivane {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::FileSizeLimit;
using testing::output_of;
namespace fs = std::filesystem;

constexpr std::int64_t SOME_TIME_NS = 1'765'000'000'123'456'789;  // December 2025

// A folder of its own for each test, removed after it.
class CaptureFiles : public ::testing::Test {
 protected:

  std::string path(const std::string& name) const { return (folder_ / name).string(); }
  std::vector<std::string> names_in_folder() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    return names;
  }

  testing::TempFolder temp_{"capture"};
  const fs::path& folder_ = temp_.path();
};

struct Sent {
  std::string fixture;
  UdpEndpoints endpoints;
};

// Datagrams an independent daemon sent, with the endpoints they travel between.
const std::vector<Sent>& peer_traffic() {
  static const std::vector<Sent> traffic{
      {"artpoll_talktome02", {0x0A000002, 0x0AFFFFFF, 6454, 6454}},
      {"artpollreply_oem0431", {0x0A000003, 0x0A000002, 6454, 6454}},
      {"artdmx_len4_255_128_0", {0x0A000002, 0x0A000003, 6454, 6454}},
      {"artdmx_530_ramp", {0x0A000002, 0x0A000003, 6454, 6454}},
      {"e131_universe7_pvc5_10_20_30_40", {0x0A000002, 0xEFFF0007, 50000, 5568}},
      {"e131_universe7_stream_terminated", {0x0A000002, 0xEFFF0007, 50000, 5568}},
      // The same source over IPv6, link-local, to universe 7's group ff18::8300:7.
      {"e131_universe7_pvc5_10_20_30_40",
       {.source_port = 50000,
        .destination_port = 5568,
        .ipv6 = Ipv6Addresses{*parse_ipv6("fe80::a00:2"), *parse_ipv6("ff18::8300:7")}}},
  };
  return traffic;
}

std::unique_ptr<CaptureFile> create_file(const std::string& path) {
  auto created = CaptureFile::create(path);
  if (auto* why = std::get_if<std::string>(&created)) ADD_FAILURE() << *why;
  return std::get<std::unique_ptr<CaptureFile>>(std::move(created));
}

std::unique_ptr<CaptureFileReader> open_capture(const std::string& path) {
  auto opened = CaptureFileReader::open(path);
  if (auto* why = std::get_if<std::string>(&opened)) ADD_FAILURE() << *why;
  if (!std::holds_alternative<std::unique_ptr<CaptureFileReader>>(opened)) return nullptr;
  return std::get<std::unique_ptr<CaptureFileReader>>(std::move(opened));
}

// Records the peer traffic, 1 ms apart.
RecordingResult record_peer_traffic(const std::string& path) {
  CaptureRecorder recorder(create_file(path), "Lumivane test");
  std::int64_t time = SOME_TIME_NS;
  for (const auto& sent : peer_traffic()) {
    const Bytes payload = testing::peer_packet(sent.fixture);
    recorder.record({.time_ns = time, .endpoints = sent.endpoints, .payload = payload});
    time += 1'000'000;
  }
  return recorder.finish();
}

struct ReadBack {
  std::int64_t time_ns;
  UdpEndpoints endpoints;
  Bytes payload;
};

std::vector<ReadBack> read_all(CaptureFileReader& reader) {
  std::vector<ReadBack> read;
  while (const auto datagram = reader.next())
    read.push_back({datagram->time_ns, datagram->endpoints, Bytes(datagram->payload.begin(), datagram->payload.end())});
  return read;
}

TEST_F(CaptureFiles, ARecordingReadsBackDatagramForDatagram) {
  const auto result = record_peer_traffic(path("show.pcapng"));
  ASSERT_EQ(result.saved_as, path("show.pcapng"));
  EXPECT_FALSE(result.failure);
  EXPECT_EQ(result.status.datagrams, peer_traffic().size());
  EXPECT_EQ(result.status.dropped, 0u);
  EXPECT_EQ(result.status.last_ns - result.status.first_ns, 6'000'000);
  EXPECT_EQ(result.status.file_bytes, fs::file_size(path("show.pcapng")));

  auto reader = open_capture(path("show.pcapng"));
  ASSERT_TRUE(reader);
  const auto read = read_all(*reader);
  EXPECT_FALSE(reader->damage()) << *reader->damage();
  ASSERT_EQ(read.size(), peer_traffic().size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(peer_traffic()[i].fixture);
    EXPECT_EQ(read[i].time_ns, SOME_TIME_NS + static_cast<std::int64_t>(i) * 1'000'000);
    EXPECT_EQ(read[i].endpoints, peer_traffic()[i].endpoints);
    EXPECT_EQ(read[i].payload, testing::peer_packet(peer_traffic()[i].fixture));
  }
  EXPECT_EQ(names_in_folder(), std::vector<std::string>{"show.pcapng"});  // no temporary left
}

TEST_F(CaptureFiles, TsharkDissectsEveryRecordedDatagramAsArtNetOrE131) {
  if (output_of("command -v tshark").empty()) GTEST_SKIP() << "tshark is not installed";
  ASSERT_TRUE(record_peer_traffic(path("show.pcapng")).saved_as);
  // Wireshark reads Art-Net by its port; E1.31 through a heuristic it ships turned off, and
  // its levels only with a setting for streaming DMX (whose display of the peer's 4-slot
  // packet marks it malformed, so the malformed check goes without it).
  const std::string tshark = "tshark --enable-heuristic acn -r '" + path("show.pcapng") + "' -T fields ";
  const std::string with_levels = "tshark --enable-heuristic acn -o acn.dmx_enable:TRUE -r '" + path("show.pcapng") +
                                  "' -T fields ";
  EXPECT_EQ(output_of(tshark + "-e frame.protocols 2>/dev/null"),
            "raw:ip:udp:artnet\n"
            "raw:ip:udp:artnet\n"
            "raw:ip:udp:artnet:dmx_chan\n"
            "raw:ip:udp:artnet:dmx_chan\n"
            "raw:ip:udp:acn\n"
            "raw:ip:udp:acn\n"
            "raw:ipv6:udp:acn\n");
  EXPECT_EQ(output_of(with_levels + "-e artnet.output.universe -e acn.dmx.universe 2>/dev/null"),
            "\t\n\t\n3\t\n3\t\n\t7\n\t7\n\t7\n");
  const auto frames_matching = [&](const std::string& filter) {
    return output_of(tshark + "-e frame.number -Y '" + filter + "' 2>/dev/null");
  };
  EXPECT_EQ(frames_matching("artnet || acn"), "1\n2\n3\n4\n5\n6\n7\n");
  // IPv6 requires the UDP checksum that IPv4 leaves out; Wireshark checks it when asked.
  EXPECT_EQ(output_of("tshark --enable-heuristic acn -o udp.check_checksum:TRUE -r '" + path("show.pcapng") +
                      "' -T fields -e ipv6.src -e ipv6.dst -e udp.checksum.status -Y ipv6 2>/dev/null"),
            "fe80::a00:2\tff18::8300:7\t1\n");
  EXPECT_EQ(frames_matching("_ws.malformed || _ws.expert.severity >= \"error\""), "");
}

TEST_F(CaptureFiles, ATargetThatExistsOrAFolderThatDoesNotGetAClearMessage) {
  std::ofstream(path("taken.pcapng")) << "mine";
  const auto taken = CaptureFile::create(path("taken.pcapng"));
  ASSERT_TRUE(std::holds_alternative<std::string>(taken));
  EXPECT_EQ(std::get<std::string>(taken), path("taken.pcapng") + " already exists; choose another name");

  const auto missing = CaptureFile::create(path("no-such-folder/show.pcapng"));
  ASSERT_TRUE(std::holds_alternative<std::string>(missing));
  EXPECT_EQ(std::get<std::string>(missing), "Cannot write in " + path("no-such-folder") + ": No such file or directory");
}

TEST_F(CaptureFiles, AFileNotFinishedLeavesNothingAndANameTakenMeanwhileIsNotReplaced) {
  { auto abandoned = create_file(path("abandoned.pcapng")); }
  EXPECT_TRUE(names_in_folder().empty());

  auto file = create_file(path("show.pcapng"));
  std::ofstream(path("show.pcapng")) << "someone else's";
  ASSERT_FALSE(file->finish());
  EXPECT_EQ(file->path(), path("show-2.pcapng"));
  std::ifstream original(path("show.pcapng"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(original), {}), "someone else's");
}

TEST_F(CaptureFiles, ADiskThatRefusesKeepsTheWholeBlocksWrittenAndSaysWhy) {
  const Bytes payload = testing::peer_packet("artdmx_530_ramp");
  const UdpEndpoints endpoints{0x0A000002, 0x0A000003, 6454, 6454};
  const FileSizeLimit limit(64 * 1024);
  CaptureRecorder recorder(create_file(path("full.pcapng")), "Lumivane test");
  for (int i = 0; i < 50; ++i) recorder.record({.time_ns = SOME_TIME_NS + i, .endpoints = endpoints, .payload = payload});
  // The writer empties its buffer within a quarter of a second; wait until it has.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (recorder.status().file_bytes < 50 * payload.size() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  for (int i = 50; i < 250; ++i) recorder.record({.time_ns = SOME_TIME_NS + i, .endpoints = endpoints, .payload = payload});
  const auto result = recorder.finish();

  ASSERT_TRUE(result.failure);
  EXPECT_EQ(*result.failure, "Cannot write " + path("full.pcapng") + ": File too large");
  ASSERT_EQ(result.saved_as, path("full.pcapng"));
  EXPECT_EQ(result.status.datagrams, 50u);
  EXPECT_EQ(result.status.dropped, 200u);

  auto reader = open_capture(path("full.pcapng"));
  ASSERT_TRUE(reader);
  EXPECT_EQ(read_all(*reader).size(), 50u);
  EXPECT_FALSE(reader->damage());
}

TEST_F(CaptureFiles, ADatagramTheQueueCannotHoldIsCountedAsDropped) {
  const Bytes payload = testing::peer_packet("artdmx_530_ramp");
  CaptureRecorder recorder(create_file(path("small.pcapng")), "Lumivane test", 512);
  recorder.record({.time_ns = SOME_TIME_NS, .endpoints = {1, 2, 6454, 6454}, .payload = payload});
  const auto result = recorder.finish();
  EXPECT_EQ(result.status.datagrams, 0u);
  EXPECT_EQ(result.status.dropped, 1u);
}

// Classic pcap, written field by field in either byte order.
class PcapWriter {
 public:
  PcapWriter(bool big_endian, bool nanoseconds, std::uint32_t link_type) : big_endian_(big_endian) {
    u32(nanoseconds ? 0xA1B23C4D : 0xA1B2C3D4);
    u16(2);
    u16(4);
    u32(0);  // time zone
    u32(0);  // accuracy
    u32(65535);
    u32(link_type);
  }
  void frame(std::uint32_t seconds, std::uint32_t fraction, const Bytes& bytes) {
    u32(seconds);
    u32(fraction);
    u32(static_cast<std::uint32_t>(bytes.size()));
    u32(static_cast<std::uint32_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  Bytes out;

 private:
  void u16(std::uint16_t value) { put(value, 2); }
  void u32(std::uint32_t value) { put(value, 4); }
  void put(std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
      const int shift = big_endian_ ? 8 * (size - 1 - i) : 8 * i;
      out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
  }
  bool big_endian_;
};

Bytes ethernet_frame(const UdpEndpoints& endpoints, const Bytes& payload) {
  Bytes frame{1, 0, 0x5e, 0, 0, 1, 2, 0, 0, 0, 0, 1, 0x08, 0x00};
  std::array<std::uint8_t, IPV4_UDP_HEADERS_SIZE> headers;
  write_ipv4_udp_headers(headers, endpoints, payload.size());
  frame.insert(frame.end(), headers.begin(), headers.end());
  frame.insert(frame.end(), payload.begin(), payload.end());
  return frame;
}

void write_file(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

TEST_F(CaptureFiles, ClassicPcapReadsInEitherByteOrderAndEitherResolution) {
  const Bytes artdmx = testing::peer_packet("artdmx_len4_255_128_0");
  const UdpEndpoints to_artnet{0x0A000002, 0x0A000003, 6454, 6454};
  const UdpEndpoints to_dns{0x0A000002, 0x0A000003, 40000, 53};
  struct Case {
    bool big_endian;
    bool nanoseconds;
    std::uint32_t fraction;
    std::int64_t expected_ns;
  };
  for (const auto& c : {Case{false, false, 123456, 1'700'000'000'123'456'000},
                        Case{true, false, 123456, 1'700'000'000'123'456'000},
                        Case{false, true, 123456789, 1'700'000'000'123'456'789},
                        Case{true, true, 123456789, 1'700'000'000'123'456'789}}) {
    SCOPED_TRACE(std::string(c.big_endian ? "big-endian" : "little-endian") + (c.nanoseconds ? ", ns" : ", µs"));
    PcapWriter pcap(c.big_endian, c.nanoseconds, 1);
    pcap.frame(1'700'000'000, c.fraction, ethernet_frame(to_dns, {1, 2, 3}));
    pcap.frame(1'700'000'000, c.fraction, {1, 0, 0x5e, 0, 0, 1, 2, 0, 0, 0, 0, 1, 0x08, 0x06, 0, 1});  // ARP
    pcap.frame(1'700'000'000, c.fraction, ethernet_frame(to_artnet, artdmx));
    write_file(path("classic.pcap"), pcap.out);

    auto reader = open_capture(path("classic.pcap"));
    ASSERT_TRUE(reader);
    const auto read = read_all(*reader);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].time_ns, c.expected_ns);
    EXPECT_EQ(read[0].payload, artdmx);
    EXPECT_EQ(reader->counts().frames, 3u);
    EXPECT_EQ(reader->counts().other_ports, 1u);
    EXPECT_EQ(reader->counts().skipped[static_cast<std::size_t>(CaptureSkip::NotIp)], 1u);
    EXPECT_FALSE(reader->damage());
  }
}

TEST_F(CaptureFiles, PcapngWithSeveralInterfacesOfOneLinkTypeReadsFromAll) {
  const Bytes artdmx = testing::peer_packet("artdmx_len4_255_128_0");
  const Bytes frame = ethernet_frame({1, 2, 6454, 6454}, artdmx);
  Bytes file;
  append_section_header(file, "test");
  append_interface_description(file, LinkType::Ethernet);
  append_interface_description(file, LinkType::Ethernet);
  append_enhanced_packet(file, 1, SOME_TIME_NS, frame);
  append_enhanced_packet(file, 0, SOME_TIME_NS + 1, frame);
  write_file(path("two.pcapng"), file);
  auto reader = open_capture(path("two.pcapng"));
  ASSERT_TRUE(reader);
  EXPECT_EQ(read_all(*reader).size(), 2u);
  EXPECT_FALSE(reader->damage());
}

TEST_F(CaptureFiles, DamageStopsTheReadingWhereItIsAndSaysWhere) {
  const Bytes artdmx = testing::peer_packet("artdmx_len4_255_128_0");
  Bytes mixed;
  append_section_header(mixed, "test");
  append_interface_description(mixed, LinkType::Raw);
  append_udp_datagram(mixed, 0, {.time_ns = SOME_TIME_NS, .endpoints = {1, 2, 6454, 6454}, .payload = artdmx});
  append_interface_description(mixed, LinkType::Ethernet);  // one link type per file
  append_udp_datagram(mixed, 0, {.time_ns = SOME_TIME_NS, .endpoints = {1, 2, 6454, 6454}, .payload = artdmx});
  write_file(path("mixed.pcapng"), mixed);

  ASSERT_TRUE(record_peer_traffic(path("whole.pcapng")).saved_as);
  Bytes cut(fs::file_size(path("whole.pcapng")) - 10);
  std::ifstream(path("whole.pcapng"), std::ios::binary)
      .read(reinterpret_cast<char*>(cut.data()), static_cast<std::streamsize>(cut.size()));
  write_file(path("cut.pcapng"), cut);

  struct Case {
    std::string name;
    std::size_t datagrams_before;
  };
  for (const auto& c : {Case{"mixed.pcapng", 1}, Case{"cut.pcapng", peer_traffic().size() - 1}}) {
    SCOPED_TRACE(c.name);
    auto reader = open_capture(path(c.name));
    ASSERT_TRUE(reader);
    EXPECT_EQ(read_all(*reader).size(), c.datagrams_before);
    ASSERT_TRUE(reader->damage());
    EXPECT_EQ(reader->damage()->rfind("stopped after frame " + std::to_string(c.datagrams_before) + " (byte ", 0), 0u)
        << *reader->damage();
    EXPECT_FALSE(reader->next());
  }
}

TEST_F(CaptureFiles, AFileThatIsNoCaptureGetsAClearMessage) {
  std::ofstream(path("notes.txt")) << "Universe 1 is the front wash\n";
  write_file(path("empty.pcap"), {});
  for (const auto* name : {"notes.txt", "empty.pcap"}) {
    SCOPED_TRACE(name);
    const auto opened = CaptureFileReader::open(path(name));
    ASSERT_TRUE(std::holds_alternative<std::string>(opened));
    EXPECT_EQ(std::get<std::string>(opened).rfind(path(name) + ": not a capture this program can read (", 0), 0u)
        << std::get<std::string>(opened);
  }
  const auto missing = CaptureFileReader::open(path("missing.pcap"));
  ASSERT_TRUE(std::holds_alternative<std::string>(missing));
  EXPECT_EQ(std::get<std::string>(missing), "Cannot open " + path("missing.pcap") + ": No such file or directory");
}

}  // namespace
}  // namespace lumivane
