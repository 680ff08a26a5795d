// SPDX-License-Identifier: Apache-2.0
// Whatever arrives on the monitor's ports, of any size and content and at any rate, the
// receiver neither crashes nor stalls, and the monitor state afterwards holds exactly what
// the valid datagrams carried: their frames, their last-seen times, their senders.

#include <algorithm>
#include <map>
#include <random>
#include <variant>

#include "wire/artnet_codec.h"
#include "wire/datagram_decoders.h"
#include "wire/esta_manufacturers.h"
#include "support/e131_packet_builder.h"
#include "stress_fixture.h"
#include "support/artnet_test_packets.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using testing::ProcessCounters;

// Sentinel datagrams go to this universe; no case uses it.
constexpr UniverseId SENTINEL_UNIVERSE = 0x7FFE;
// The receive buffer: only the first 2048 bytes of a longer datagram are looked at.
// The receive buffer: what the random datagrams below stay within.
constexpr std::size_t READ_LIMIT = 2048;

Bytes ramp(std::size_t count, std::uint8_t first = 1) {
  Bytes values(count);
  for (std::size_t i = 0; i < count; ++i) values[i] = static_cast<std::uint8_t>(first + i);
  return values;
}

Bytes artdmx(UniverseId universe, std::uint16_t length, const Bytes& data) {
  return testing::artdmx_datagram(universe, length, data);
}

// An ArtPollReply as long as `size`: OEM code, and the long name in its field.
Bytes poll_reply(std::size_t size, std::uint16_t oem, const std::string& long_name) {
  Bytes datagram(std::max<std::size_t>(size, 108), 0);
  const Bytes header = {'A', 'r', 't', '-', 'N', 'e', 't', 0, 0x00, 0x21};  // OpPollReply, LE
  std::ranges::copy(header, datagram.begin());
  datagram[POLLREPLY_OEM_OFFSET] = static_cast<std::uint8_t>(oem >> 8);  // BE
  datagram[POLLREPLY_OEM_OFFSET + 1] = static_cast<std::uint8_t>(oem & 0xFF);
  std::ranges::copy(std::string("short"), datagram.begin() + POLLREPLY_SHORT_NAME_OFFSET);
  std::ranges::copy(long_name, datagram.begin() + POLLREPLY_LONG_NAME_OFFSET);
  datagram.resize(size);
  return datagram;
}

// An E1.31 data packet whose property value count says `property_value_count`, carrying
// `carried` channel bytes.
Bytes e131(UniverseId universe, std::uint16_t property_value_count, std::size_t carried) {
  testing::E131Packet packet;
  packet.universe = universe;
  packet.channels = ramp(carried, 7);
  Bytes datagram = packet.build();
  datagram[SACN_PROPERTY_VALUE_COUNT_OFFSET] = static_cast<std::uint8_t>(property_value_count >> 8);  // BE
  datagram[SACN_PROPERTY_VALUE_COUNT_OFFSET + 1] = static_cast<std::uint8_t>(property_value_count & 0xFF);
  return datagram;
}

// What the monitor must hold after a test: the frame of every universe a valid datagram
// carried, and the devices, in the order they first appeared.
struct ExpectedState {
  std::vector<UniverseId> order;
  std::map<UniverseId, Bytes> frames;
  std::vector<DeviceRow> devices;

  void frame(UniverseId universe, Bytes values) {
    if (!frames.contains(universe)) order.push_back(universe);
    frames[universe] = std::move(values);
  }
  DeviceInfo& device(const std::string& ip) {
    for (auto& row : devices) {
      if (row.ip == ip) return row.info;
    }
    // Every datagram here comes from this machine's loopback address: listed as this
    // machine until a reply names it.
    devices.push_back({ip, {"This machine", "\u2014", false}});
    return devices.back().info;
  }
  void dmx_from(const std::string& ip) { device(ip).is_sender = true; }
};

// Sends datagrams to one receiver and knows when all of them have been handled: a
// sentinel sent after them is handled after them, and the state shows when it was.
class Intake {
 public:
  Intake(LumivaneEngine& engine, Protocol protocol, std::uint16_t port)
      : engine_(engine), protocol_(protocol), target_{*parse_ipv4("127.0.0.1"), port} {
    for (int host = 1; host <= 9; ++host) {
      UdpSocket socket;
      socket.request_receive_buffer(1 << 16);
      socket.bind({*parse_ipv4("127.0.0." + std::to_string(host)), 0});
      from_.push_back(std::move(socket));
    }
  }

  // From 127.0.0.<host>.
  void send(const Bytes& datagram, int host = 1) {
    ASSERT_FALSE(from_[static_cast<std::size_t>(host - 1)].send_to(datagram, target_))
        << datagram.size() << " bytes";
  }

  // Waits until everything sent so far has been handled. A sentinel lost to a full
  // receive queue is sent again; one that is never handled means the receiver stalled.
  ::testing::AssertionResult sync() {
    ++count_;
    const Bytes mark = {static_cast<std::uint8_t>(count_ >> 8), static_cast<std::uint8_t>(count_ & 0xFF)};
    const Bytes sentinel = protocol_ == Protocol::ArtNet ? artdmx(SENTINEL_UNIVERSE, 2, mark) : [&] {
      testing::E131Packet packet;
      packet.universe = SENTINEL_UNIVERSE;
      packet.sequence = static_cast<std::uint8_t>(count_);  // counted like a source, or the rule drops it
      packet.channels = mark;
      return packet.build();
    }();
    const DmxFrame expected(mark);
    for (int attempt = 0; attempt < 200; ++attempt) {
      from_[0].send_to(sentinel, target_);
      for (int look = 0; look < 100; ++look) {
        if (engine_.state().cached_frame(SENTINEL_UNIVERSE) == expected) return ::testing::AssertionSuccess();
        std::this_thread::sleep_for(100us);
      }
    }
    return ::testing::AssertionFailure() << "the receiver did not handle sentinel " << count_;
  }

 private:
  LumivaneEngine& engine_;
  Protocol protocol_;
  Ipv4Endpoint target_;
  std::vector<UdpSocket> from_;
  std::uint16_t count_ = 0;
};

class BadInput : public testing::StressFixture {
 protected:
  BadInput() {
    // The link reads the cache all along, as in a show; what it sends is not looked at
    // here, and a listener nobody reads simply drops it.
    host_.set_link_target({"127.0.0.1", std::to_string(wire_.link.port())});
  }

  std::uint16_t port_for(Protocol protocol) const {
    return protocol == Protocol::ArtNet ? wire_.artnet_port : wire_.sacn_port;
  }

  // Starts a run and syncs once, so that the sentinel universe and the sender 127.0.0.1
  // are in place before the test's datagrams.
  // Returns once the run's link thread has its socket, so that counting descriptors
  // from here on sees the whole run.
  void start_with(Intake& intake, Protocol protocol, ExpectedState& expected) {
    const std::string link_line =
        "[System] External Link: Binary Mode Started -> 127.0.0.1:" + std::to_string(wire_.link.port());
    const std::size_t links_before = diagnostics_count(link_line);
    start("127.0.0.1", protocol);
    ASSERT_TRUE(intake.sync());
    ASSERT_TRUE(host_.pump_until([&] { return diagnostics_count(link_line) == links_before + 1; }));
    expected.dmx_from("127.0.0.1");
  }

  // The state holds exactly what `expected` says, apart from the sentinel universe.
  void expect_state(const ExpectedState& expected) {
    std::vector<UniverseId> order;
    for (const auto& cached : engine().state().cache_snapshot()) {
      if (cached.universe == SENTINEL_UNIVERSE) continue;
      order.push_back(cached.universe);
      SCOPED_TRACE("universe " + std::to_string(cached.universe));
      const auto it = expected.frames.find(cached.universe);
      ASSERT_NE(it, expected.frames.end()) << "cached, but no valid datagram carried it";
      ASSERT_EQ(cached.frame, DmxFrame(it->second)) << "frame of " << it->second.size() << " values expected";
    }
    EXPECT_EQ(order, expected.order) << "cached universes, in first-stored order";
    for (std::uint32_t u = 0; u <= 0xFFFF; ++u) {
      const auto universe = static_cast<UniverseId>(u);
      if (universe == SENTINEL_UNIVERSE) continue;
      ASSERT_EQ(engine().state().last_seen(universe).has_value(), expected.frames.contains(universe))
          << "last-seen time of universe " << u;
    }
    const auto devices = engine().state().devices();
    ASSERT_EQ(devices.size(), expected.devices.size());
    for (std::size_t i = 0; i < devices.size(); ++i) {
      EXPECT_EQ(devices[i].ip, expected.devices[i].ip);
      EXPECT_EQ(devices[i].info.name, expected.devices[i].info.name);
      EXPECT_EQ(devices[i].info.mfg, expected.devices[i].info.mfg);
      EXPECT_EQ(devices[i].info.is_sender, expected.devices[i].info.is_sender);
    }
  }
};

const std::size_t SIZES[] = {0, 1, 9, 17, 18, 106, 107, 125, 126, 2048, 65507};

TEST_F(BadInput, ArtNetPortTakesDatagramsOfEverySize) {
  Intake intake(engine(), Protocol::ArtNet, port_for(Protocol::ArtNet));
  ExpectedState expected;
  start_with(intake, Protocol::ArtNet, expected);
  for (std::size_t i = 0; i < std::size(SIZES); ++i) {
    const std::size_t size = SIZES[i];
    SCOPED_TRACE(std::to_string(size) + " bytes");
    const auto universe = static_cast<UniverseId>(1000 + i);

    intake.send(Bytes(size, 0));
    intake.send(Bytes(size, 0xFF));

    // An ArtDmx announcing the largest Length: the frame is what arrived; a datagram
    // longer than any Art-Net packet the monitor reads is refused whole.
    Bytes dmx = artdmx(universe, 0xFFFF, ramp(size));
    dmx.resize(size);
    intake.send(dmx);
    if (size >= ARTDMX_DATA_OFFSET && size <= ARTNET_LARGEST_DATAGRAM) {
      expected.frame(universe, Bytes(dmx.begin() + ARTDMX_DATA_OFFSET, dmx.end()));
    }

    // An ArtPollReply cut to this size: from 107 bytes on it names its node.
    const std::string name = "node of " + std::to_string(size) + " bytes";
    intake.send(poll_reply(size, static_cast<std::uint16_t>(0x0A00 + i), name));
    if (size >= POLLREPLY_MIN_SIZE && size <= ARTNET_LARGEST_DATAGRAM) {
      auto& device = expected.device("127.0.0.1");
      device.name = name;
      device.mfg = "OEM " + format_oem(static_cast<std::uint16_t>(0x0A00 + i));
    }
    ASSERT_TRUE(intake.sync());
  }
  expect_state(expected);
}

TEST_F(BadInput, SacnPortTakesDatagramsOfEverySize) {
  Intake intake(engine(), Protocol::sACN, port_for(Protocol::sACN));
  ExpectedState expected;
  start_with(intake, Protocol::sACN, expected);
  for (std::size_t i = 0; i < std::size(SIZES); ++i) {
    const std::size_t size = SIZES[i];
    SCOPED_TRACE(std::to_string(size) + " bytes");
    const auto universe = static_cast<UniverseId>(2000 + i);

    intake.send(Bytes(size, 0));
    intake.send(Bytes(size, 0xFF));

    // A data packet announcing the largest property value count, cut to this size; one
    // longer than any sACN datagram is refused whole.
    Bytes packet = e131(universe, 0xFFFF, size);
    packet.resize(size);
    intake.send(packet);
    if (size >= SACN_MIN_SIZE && size <= SACN_LARGEST_DATAGRAM) {
      expected.frame(universe, Bytes(packet.begin() + SACN_CHANNELS_OFFSET, packet.end()));
    }
    ASSERT_TRUE(intake.sync());
  }
  expect_state(expected);
}

TEST(ArtNetOpCodes, OnlyArtDmxArtPollAndArtPollReplyMeanAnything) {
  for (const std::size_t size : {std::size_t{10}, std::size_t{13}, std::size_t{14}, std::size_t{17},
                                 std::size_t{18}, std::size_t{106}, std::size_t{107}, ARTDMX_SENT_SIZE}) {
    Bytes datagram = artdmx(1, 512, ramp(DMX_CHANNELS));
    datagram.resize(size);
    for (std::uint32_t opcode = 0; opcode <= 0xFFFF; ++opcode) {
      datagram[ARTNET_OPCODE_OFFSET] = static_cast<std::uint8_t>(opcode & 0xFF);  // LE
      datagram[ARTNET_OPCODE_OFFSET + 1] = static_cast<std::uint8_t>(opcode >> 8);
      const auto packet = decode_artnet(datagram);
      // The variant's alternatives: refused, ArtDmx, ArtPollReply, ArtPoll.
      const std::size_t kind = opcode == OP_DMX && size >= ARTDMX_DATA_OFFSET          ? 1
                               : opcode == OP_POLL_REPLY && size >= POLLREPLY_MIN_SIZE ? 2
                               : opcode == OP_POLL && size >= ARTPOLL_SIZE             ? 3
                                                                                       : 0;
      ASSERT_EQ(packet.index(), kind) << "OpCode " << opcode << ", " << size << " bytes";
    }
  }
}

TEST_F(BadInput, EveryOpCodeReachesTheReceiverAndOnlyTwoLeaveATrace) {
  Intake intake(engine(), Protocol::ArtNet, port_for(Protocol::ArtNet));
  ExpectedState expected;
  start_with(intake, Protocol::ArtNet, expected);

  // Letters throughout the data, so that read as an ArtPollReply the datagram has names
  // without a zero byte and a known OEM code.
  Bytes data(DMX_CHANNELS);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>('a' + i % 26);
  Bytes datagram = artdmx(0x0201, 512, data);
  for (std::uint32_t opcode = 0; opcode <= 0xFFFF; ++opcode) {
    datagram[ARTNET_OPCODE_OFFSET] = static_cast<std::uint8_t>(opcode & 0xFF);  // LE
    datagram[ARTNET_OPCODE_OFFSET + 1] = static_cast<std::uint8_t>(opcode >> 8);
    intake.send(datagram);
    if (opcode % 512 == 511) {
      ASSERT_TRUE(intake.sync()) << "OpCode " << opcode;
    }
  }
  expected.frame(0x0201, data);
  auto& device = expected.device("127.0.0.1");
  device.name = std::string(datagram.begin() + POLLREPLY_LONG_NAME_OFFSET,
                            datagram.begin() + POLLREPLY_LONG_NAME_OFFSET + POLLREPLY_LONG_NAME_SIZE);
  device.mfg = manufacturer_text(
      static_cast<std::uint16_t>(datagram[POLLREPLY_ESTA_OFFSET] | datagram[POLLREPLY_ESTA_OFFSET + 1] << 8),
      format_oem(static_cast<std::uint16_t>(datagram[POLLREPLY_OEM_OFFSET] << 8 | datagram[POLLREPLY_OEM_OFFSET + 1])));
  expect_state(expected);
}

TEST_F(BadInput, ArtDmxLengthExtremesGiveWhatArrived) {
  Intake intake(engine(), Protocol::ArtNet, port_for(Protocol::ArtNet));
  ExpectedState expected;
  start_with(intake, Protocol::ArtNet, expected);
  const std::uint16_t lengths[] = {0, 1, 2, 511, 512, 513, 600, 2029, 2030, 2031, 0x7FFF, 0x8000, 0xFFFF};
  const std::size_t carried[] = {0, 1, 512, 600, 2030, 3000};
  UniverseId universe = 0;
  for (const auto length : lengths) {
    for (const auto count : carried) {
      ++universe;
      SCOPED_TRACE("Length " + std::to_string(length) + ", " + std::to_string(count) + " bytes carried");
      intake.send(artdmx(universe, length, ramp(count, static_cast<std::uint8_t>(universe))));
      if (ARTDMX_DATA_OFFSET + count <= ARTNET_LARGEST_DATAGRAM) {  // else refused whole, as too long
        expected.frame(universe, ramp(std::min<std::size_t>(length, count), static_cast<std::uint8_t>(universe)));
      }
    }
    ASSERT_TRUE(intake.sync());
  }
  expect_state(expected);
}

TEST_F(BadInput, SacnPropertyCountExtremesGiveWhatArrived) {
  Intake intake(engine(), Protocol::sACN, port_for(Protocol::sACN));
  ExpectedState expected;
  start_with(intake, Protocol::sACN, expected);
  const std::uint16_t counts[] = {0, 1, 2, 512, 513, 514, 601, 1922, 1923, 1924, 0x7FFF, 0x8000, 0xFFFF};
  const std::size_t carried[] = {0, 1, 512, 600, 1922, 3000};
  UniverseId universe = 0;
  for (const auto property_value_count : counts) {
    for (const auto count : carried) {
      ++universe;
      SCOPED_TRACE("property value count " + std::to_string(property_value_count) + ", " +
                   std::to_string(count) + " bytes carried");
      intake.send(e131(universe, property_value_count, count));
      // The count includes the START code; the channels are what arrived, of a datagram
      // no longer than any sACN datagram (a longer one is refused whole, as too long).
      const std::size_t announced = property_value_count > 0 ? property_value_count - 1u : 0u;
      if (SACN_CHANNELS_OFFSET + count <= SACN_LARGEST_DATAGRAM) expected.frame(universe, ramp(std::min(announced, count), 7));
    }
    ASSERT_TRUE(intake.sync());
  }
  expect_state(expected);
}

// Datagrams that are not, or not quite, what the port is for; every one is built so that
// the rules drop it, whatever the random bytes.
class ForeignDatagrams {
 public:
  ForeignDatagrams(Protocol port_protocol, std::uint32_t seed) : protocol_(port_protocol), random_(seed) {
    // Noise is cut from one pool made up front: a draw per byte would cost more than
    // sending the datagram.
    pool_.resize(1 << 20);
    for (std::size_t i = 0; i < pool_.size(); i += 4) {
      const std::uint32_t word = random_();
      for (std::size_t b = 0; b < 4; ++b) pool_[i + b] = static_cast<std::uint8_t>(word >> (8 * b));
    }
  }

  Bytes next() {
    const int kind = static_cast<int>(counter_++ % 6);
    return protocol_ == Protocol::ArtNet ? for_artnet_port(kind) : for_sacn_port(kind);
  }

 private:
  std::size_t uniform(std::size_t low, std::size_t high) {
    return std::uniform_int_distribution<std::size_t>(low, high)(random_);
  }
  Bytes random_bytes(std::size_t size) {
    const auto at = static_cast<std::ptrdiff_t>(uniform(0, pool_.size() - size));
    return Bytes(pool_.begin() + at, pool_.begin() + at + static_cast<std::ptrdiff_t>(size));
  }
  Bytes valid_e131() {
    Bytes bytes = e131_template_;
    const auto universe = uniform(0, 0xFFFF);
    bytes[SACN_UNIVERSE_OFFSET] = static_cast<std::uint8_t>(universe >> 8);  // BE
    bytes[SACN_UNIVERSE_OFFSET + 1] = static_cast<std::uint8_t>(universe & 0xFF);
    return bytes;
  }
  Bytes valid_artdmx() {
    Bytes bytes = artdmx_template_;
    const auto universe = uniform(0, 0xFFFF);
    bytes[ARTDMX_UNIVERSE_OFFSET] = static_cast<std::uint8_t>(universe & 0xFF);  // LE
    bytes[ARTDMX_UNIVERSE_OFFSET + 1] = static_cast<std::uint8_t>(universe >> 8);
    return bytes;
  }

  Bytes for_artnet_port(int kind) {
    switch (kind) {
      case 0: {  // noise that does not begin like Art-Net
        Bytes bytes = random_bytes(uniform(0, READ_LIMIT));
        if (!bytes.empty() && bytes[0] == 'A') bytes[0] = 'a';
        return bytes;
      }
      case 1: {  // the Art-Net ID with an OpCode the monitor does not use
        Bytes bytes = valid_artdmx();
        std::uint16_t opcode = 0;
        do {
          opcode = static_cast<std::uint16_t>(uniform(0, 0xFFFF));
        } while (opcode == OP_DMX || opcode == OP_POLL_REPLY);
        bytes[ARTNET_OPCODE_OFFSET] = static_cast<std::uint8_t>(opcode & 0xFF);
        bytes[ARTNET_OPCODE_OFFSET + 1] = static_cast<std::uint8_t>(opcode >> 8);
        bytes.resize(uniform(ARTNET_HEADER_SIZE, bytes.size()));
        return bytes;
      }
      case 2: {  // an ArtDmx cut inside its header
        Bytes bytes = valid_artdmx();
        bytes.resize(uniform(0, ARTDMX_DATA_OFFSET - 1));
        return bytes;
      }
      case 3: {  // an ArtPollReply cut short of its long name
        Bytes bytes = poll_reply(POLLREPLY_MIN_SIZE, 0x1234, "never seen");
        bytes.resize(uniform(ARTNET_HEADER_SIZE, POLLREPLY_MIN_SIZE - 1));
        return bytes;
      }
      case 4:  // sACN on the Art-Net port
        return valid_e131();
      default: {  // an ArtDmx whose ID is off by one byte
        Bytes bytes = valid_artdmx();
        const std::size_t at = uniform(0, ARTNET_ID.size() - 1);
        bytes[at] = static_cast<std::uint8_t>(bytes[at] ^ static_cast<std::uint8_t>(uniform(1, 255)));
        return bytes;
      }
    }
  }

  Bytes for_sacn_port(int kind) {
    switch (kind) {
      case 0: {  // noise without the packet identifier
        Bytes bytes = random_bytes(uniform(0, READ_LIMIT));
        if (bytes.size() > SACN_PACKET_IDENTIFIER_OFFSET && bytes[SACN_PACKET_IDENTIFIER_OFFSET] == 'A') {
          bytes[SACN_PACKET_IDENTIFIER_OFFSET] = 'a';
        }
        return bytes;
      }
      case 1: {  // a root vector other than E1.31 data
        Bytes bytes = valid_e131();
        bytes[SACN_ROOT_VECTOR_OFFSET + 3] =
            static_cast<std::uint8_t>(VECTOR_ROOT_E131_DATA ^ uniform(1, 255));
        return bytes;
      }
      case 2: {  // a framing vector other than a data packet (8 is a sync packet)
        Bytes bytes = valid_e131();
        bytes[SACN_FRAMING_VECTOR_OFFSET + static_cast<std::size_t>(uniform(0, 3))] ^=
            static_cast<std::uint8_t>(uniform(1, 255));
        return bytes;
      }
      case 3: {  // one packet identifier byte changed
        Bytes bytes = valid_e131();
        const std::size_t at = SACN_PACKET_IDENTIFIER_OFFSET + uniform(0, ACN_PACKET_IDENTIFIER.size() - 1);
        bytes[at] = static_cast<std::uint8_t>(bytes[at] ^ static_cast<std::uint8_t>(uniform(1, 255)));
        return bytes;
      }
      case 4: {  // cut before the first channel's START code
        Bytes bytes = valid_e131();
        bytes.resize(uniform(0, SACN_MIN_SIZE - 1));
        return bytes;
      }
      default:  // Art-Net on the sACN port
        return valid_artdmx();
    }
  }

  Protocol protocol_;
  std::mt19937 random_;
  Bytes pool_;
  const Bytes e131_template_ = e131(1, 513, 512);
  const Bytes artdmx_template_ = artdmx(1, 512, ramp(512));
  std::size_t counter_ = 0;
};

TEST_F(BadInput, AFloodOfForeignDatagramsLeavesOnlyTheValidOnes) {
  constexpr std::size_t FOREIGN = 100'000;
  constexpr std::size_t VALID_EVERY = 1'000;
  for (const Protocol protocol : {Protocol::ArtNet, Protocol::sACN}) {
    SCOPED_TRACE(std::string(protocol_text(protocol)));
    if (engine().is_running()) engine().stop_app();
    Intake intake(engine(), protocol, port_for(protocol));
    ExpectedState expected;
    start_with(intake, protocol, expected);
    expected.frames.clear();  // the first protocol's frames stay in the cache: expect them again
    expected.order.clear();
    for (const auto& cached : engine().state().cache_snapshot()) {
      if (cached.universe != SENTINEL_UNIVERSE) {
        expected.frame(cached.universe, Bytes(cached.frame.values().begin(), cached.frame.values().end()));
      }
    }
    const auto before = ProcessCounters::now();

    ForeignDatagrams foreign(protocol, 8);
    for (std::size_t i = 1; i <= FOREIGN; ++i) {
      intake.send(foreign.next(), 2 + static_cast<int>(i % 8));  // from 127.0.0.2 to .9
      if (i % VALID_EVERY == 0) {
        const auto universe =
            static_cast<UniverseId>(i / VALID_EVERY + (protocol == Protocol::ArtNet ? 0 : 200));
        const Bytes levels = ramp(8, static_cast<std::uint8_t>(universe));
        if (protocol == Protocol::ArtNet) {
          intake.send(artdmx(universe, 8, levels));
        } else {
          testing::E131Packet packet;
          packet.universe = universe;
          packet.channels = levels;
          intake.send(packet.build());
        }
        expected.frame(universe, levels);
        ASSERT_TRUE(intake.sync()) << "after " << i << " foreign datagrams";
      }
    }
    const auto after = ProcessCounters::now();
    // Nothing may grow; a thread of an earlier step that ends meanwhile may make them shrink.
    EXPECT_LE(after.open_fds, before.open_fds);
    EXPECT_LE(after.threads, before.threads);
    ::testing::Test::RecordProperty(std::string(protocol_text(protocol)) + "_rss_growth_kib",
                                    std::to_string((static_cast<std::int64_t>(after.rss_bytes) -
                                                    static_cast<std::int64_t>(before.rss_bytes)) /
                                                   1024));
    expect_state(expected);  // and no device for any of the foreign sources
  }
}

}  // namespace
}  // namespace lumivane
