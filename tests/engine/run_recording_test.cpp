// SPDX-License-Identifier: Apache-2.0
// Recording a run: what a real sender puts on loopback is what the file holds, datagram
// for datagram, and every way a recording ends leaves a file that readers open.
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "capture/capture_file_reader.h"
#include "engine_fixture.h"
#include "support/command_output.h"
#include "support/e131_packet_builder.h"
#include "support/file_limits.h"
#include "support/held_disk.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using testing::peer_packet;
namespace fs = std::filesystem;

// A datagram neither protocol accepts: refused by the monitor, and still recorded.
const Bytes NOT_A_PROTOCOL{'n', 'o', 't', ' ', 'd', 'm', 'x'};
// Sent until the receive thread has taken the recording's tap; the file may begin with
// several of them.
const Bytes FIRST{'f', 'i', 'r', 's', 't'};

struct ReadBack {
  std::int64_t time_ns;
  UdpEndpoints endpoints;
  Bytes payload;
};

struct Recorded {
  std::vector<ReadBack> datagrams;
  std::optional<std::string> damage;
};

// The datagrams of the file to `ports`: the tests move the listening ports.
Recorded read_recording(const std::string& path, std::vector<std::uint16_t> ports) {
  Recorded recorded;
  auto opened = CaptureFileReader::open(path, std::move(ports));
  if (auto* why = std::get_if<std::string>(&opened)) {
    ADD_FAILURE() << *why;
    return recorded;
  }
  auto& reader = *std::get<std::unique_ptr<CaptureFileReader>>(opened);
  while (const auto datagram = reader.next())
    recorded.datagrams.push_back(
        {datagram->time_ns, datagram->endpoints, Bytes(datagram->payload.begin(), datagram->payload.end())});
  recorded.damage = reader.damage();
  return recorded;
}

class RunRecordingTest : public testing::EngineFixture {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lumivane-run-recording-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    sender_.bind({*parse_ipv4("127.0.0.1"), 0});
  }
  void TearDown() override {
    fs::permissions(folder_, fs::perms::owner_all);
    fs::remove_all(folder_);
  }

  std::string path(const std::string& name) const { return (folder_ / name).string(); }
  Recorded read_back(const std::string& name) const { return read_recording(path(name), wire_.ports); }
  std::vector<std::string> names_in_folder() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    return names;
  }
  std::uint64_t recorded_so_far() {
    const auto progress = engine_.recording_progress();
    return progress ? progress->status.datagrams : 0;
  }
  void send(std::uint16_t port, const Bytes& datagram) {
    ASSERT_FALSE(sender_.send_to(datagram, {*parse_ipv4("127.0.0.1"), port}));
  }
  // The receive thread takes the tap at its next wake: FIRST goes out until one is recorded.
  void send_until_recording(std::uint16_t port) {
    for (int i = 0; i < 200 && recorded_so_far() == 0; ++i) {
      send(port, FIRST);
      host_.pump_until([&] { return recorded_so_far() > 0; }, 10ms);
    }
    ASSERT_GT(recorded_so_far(), 0u);
  }
  // What came after the leading FIRSTs.
  static std::vector<ReadBack> after_first(std::vector<ReadBack> datagrams) {
    const auto first = std::ranges::find_if(datagrams, [](const ReadBack& d) { return d.payload != FIRST; });
    return {first, datagrams.end()};
  }

  fs::path folder_;
  UdpSocket sender_;
};

struct RecordedRun {
  const char* name;
  Protocol protocol;
  std::vector<Bytes> traffic;  // the last one's universe shows that all have been read
  UniverseId last_universe;
  std::vector<std::string> protocols;  // tshark's frame.protocols, by datagram
};

void PrintTo(const RecordedRun& run, std::ostream* out) { *out << run.name; }

class RecordingARun : public RunRecordingTest, public ::testing::WithParamInterface<RecordedRun> {};

TEST_P(RecordingARun, KeepsEveryDatagramWithItsAddressesAndTimeAndTsharkDissectsThem) {
  const RecordedRun& run = GetParam();
  start("127.0.0.1", run.protocol);
  const std::uint16_t port = run.protocol == Protocol::ArtNet ? wire_.artnet_port : wire_.sacn_port;
  ASSERT_EQ(engine_.start_recording(path("run.pcapng")), std::nullopt);
  EXPECT_EQ(host_.count_lines("Recording to " + path("run.pcapng") + "..."), 1u);
  send_until_recording(port);

  for (const Bytes& datagram : run.traffic) send(port, datagram);
  // The tap sees each datagram before the monitor does.
  ASSERT_TRUE(host_.pump_until([&] { return engine_.state().cached_frame(run.last_universe).has_value(); }, 10s));
  ASSERT_TRUE(engine_.stop_recording());
  EXPECT_FALSE(engine_.recording_progress());
  ASSERT_TRUE(host_.pump_until([&] { return engine_.recording_outcome().has_value(); }, 10s));
  const auto outcome = engine_.recording_outcome();
  EXPECT_EQ(host_.log_lines().back(), *outcome);
  EXPECT_FALSE(engine_.recording_saving());

  const Recorded recorded = read_back("run.pcapng");
  EXPECT_FALSE(recorded.damage);
  const auto read = after_first(recorded.datagrams);
  ASSERT_EQ(read.size(), run.traffic.size());
  std::int64_t previous = testing::Wire::WALL_CLOCK_NS;
  for (std::size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read[i].payload, run.traffic[i]);
    EXPECT_EQ(read[i].endpoints,
              (UdpEndpoints{0x7F000001, 0x7F000001, sender_.local_endpoint().port, port}));
    // Counted from the wall clock's time when recording started, in the order they came.
    EXPECT_GE(read[i].time_ns, previous);
    EXPECT_LT(read[i].time_ns, testing::Wire::WALL_CLOCK_NS + 600'000'000'000);
    previous = read[i].time_ns;
  }
  EXPECT_TRUE(outcome->starts_with("Recording saved: " + path("run.pcapng") + " (" +
                                   std::to_string(recorded.datagrams.size()) + " datagrams, "))
      << *outcome;

  if (testing::output_of("command -v tshark").empty()) GTEST_SKIP() << "tshark is not installed";
  // Art-Net and E1.31 on ports moved off their own: Wireshark finds both by their content
  // (E1.31 through a heuristic it ships turned off).
  const std::string tshark = "tshark --enable-heuristic acn -r '" + path("run.pcapng") + "' -T fields ";
  std::string protocols;
  for (std::size_t i = 0; i < recorded.datagrams.size() - run.traffic.size(); ++i) protocols += "raw:ip:udp:data\n";
  for (const auto& line : run.protocols) protocols += line + "\n";
  EXPECT_EQ(testing::output_of(tshark + "-e frame.protocols 2>/dev/null"), protocols);
  EXPECT_EQ(testing::output_of(tshark + "-e frame.number -Y '_ws.malformed || _ws.expert.severity >= \"error\"' "
                                        "2>/dev/null"),
            "");
}

Bytes e131_for_universe(UniverseId universe) {
  testing::E131Packet packet;
  packet.universe = universe;
  packet.channels = {1, 2, 3, 4, 5, 6, 7, 8};
  return packet.build();
}

INSTANTIATE_TEST_SUITE_P(
    BothProtocols, RecordingARun,
    ::testing::Values(
        RecordedRun{"ArtNet",
                    Protocol::ArtNet,
                    {peer_packet("artpoll_talktome02"), peer_packet("artpollreply_oem0431"), NOT_A_PROTOCOL,
                     peer_packet("artdmx_530_ramp")},
                    3,
                    {"raw:ip:udp:artnet", "raw:ip:udp:artnet", "raw:ip:udp:data", "raw:ip:udp:artnet:dmx_chan"}},
        RecordedRun{"sACN",
                    Protocol::sACN,
                    {e131_for_universe(8), NOT_A_PROTOCOL, peer_packet("e131_universe7_pvc5_10_20_30_40")},
                    7,
                    {"raw:ip:udp:acn", "raw:ip:udp:data", "raw:ip:udp:acn"}}),
    [](const ::testing::TestParamInfo<RecordedRun>& info) { return std::string(info.param.name); });

TEST_F(RunRecordingTest, StopEndsTheRecordingWithAFileThatReadsWholeAndTheNextRunRecordsNothing) {
  start();
  ASSERT_EQ(engine_.start_recording(path("run.pcapng")), std::nullopt);
  send_until_recording(wire_.artnet_port);
  send(wire_.artnet_port, peer_packet("artdmx_len4_255_128_0"));
  ASSERT_TRUE(host_.pump_until([&] { return engine_.state().cached_frame(3).has_value(); }, 10s));

  engine_.stop_app();
  EXPECT_FALSE(engine_.recording_progress());
  EXPECT_EQ(host_.log_lines().back(), "Stopped.");
  ASSERT_TRUE(host_.pump_until([&] { return engine_.recording_outcome().has_value(); }, 10s));
  const Recorded recorded = read_back("run.pcapng");
  EXPECT_FALSE(recorded.damage);
  ASSERT_FALSE(recorded.datagrams.empty());
  EXPECT_EQ(recorded.datagrams.back().payload, peer_packet("artdmx_len4_255_128_0"))
      << "everything the run read before STOP is in the file";
  EXPECT_EQ(host_.log_lines().back(), engine_.recording_outcome());
  EXPECT_TRUE(engine_.recording_outcome()->starts_with("Recording saved: " + path("run.pcapng")));

  // A new run records only when asked.
  start();
  deliver_until(peer_packet("artdmx_530_ramp"), wire_.artnet_port,
                [&] { return engine_.state().cached_frame(3)->size() == 512; });
  EXPECT_FALSE(engine_.recording_progress());
  EXPECT_EQ(names_in_folder(), std::vector<std::string>{"run.pcapng"});
  EXPECT_EQ(read_back("run.pcapng").datagrams.size(), recorded.datagrams.size());
}

TEST_F(RunRecordingTest, ARecordingThatCannotStartSaysWhyAndLeavesNothing) {
  EXPECT_EQ(engine_.start_recording(path("early.pcapng")),
            "Recording not started: the monitor is not running.");
  start();
  std::ofstream(path("taken.pcapng")) << "mine";
  fs::create_directory(path("locked"));
  fs::permissions(path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
  const struct {
    std::string target;
    std::string line;
  } cases[] = {
      {path("taken.pcapng"), "Recording not started: " + path("taken.pcapng") + " already exists; choose another name."},
      {path("locked/run.pcapng"), "Recording not started: Cannot write in " + path("locked") + ": Permission denied."},
      {path("missing/run.pcapng"),
       "Recording not started: Cannot write in " + path("missing") + ": No such file or directory."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const testing::ObeyFilePermissions as_a_user;  // root writes into any folder
    EXPECT_EQ(engine_.start_recording(c.target), c.line);
    EXPECT_EQ(host_.log_lines().back(), c.line);
    EXPECT_FALSE(engine_.recording_progress());
  }
  EXPECT_TRUE(fs::is_empty(path("locked")));
  std::ifstream taken(path("taken.pcapng"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(taken), {}), "mine");

  ASSERT_EQ(engine_.start_recording(path("run.pcapng")), std::nullopt);
  EXPECT_EQ(engine_.start_recording(path("second.pcapng")), "Recording not started: a recording is under way.");
}

TEST_F(RunRecordingTest, ADiskThatRefusesEndsTheRecordingAndTheFileKeepsWhatWasWrittenWhole) {
  start();
  ASSERT_EQ(engine_.start_recording(path("full.pcapng")), std::nullopt);
  send_until_recording(wire_.artnet_port);
  const Bytes datagram = peer_packet("artdmx_530_ramp");
  {
    const testing::FileSizeLimit limit(64 * 1024);
    // About a hundred such datagrams fill the file: send until the writer meets the limit.
    const auto refused = [&] {
      const auto progress = engine_.recording_progress();
      return progress && progress->status.failure.has_value();
    };
    for (int i = 0; i < 2000 && !refused(); ++i) {
      send(wire_.artnet_port, datagram);
      if (i % 50 == 49) host_.pump_until(refused, 300ms);
    }
    ASSERT_TRUE(host_.pump_until(refused, 10s));
    host_.fire_timers();  // the recording's check, a quarter of a second later
  }
  EXPECT_FALSE(engine_.recording_progress()) << "the recording ended itself";
  ASSERT_TRUE(host_.pump_until([&] { return engine_.recording_outcome().has_value(); }, 10s));
  const Recorded recorded = read_back("full.pcapng");
  EXPECT_FALSE(recorded.damage);
  ASSERT_TRUE(engine_.recording_outcome());
  const std::string outcome = *engine_.recording_outcome();
  const std::string expected_start = "Recording stopped: Cannot write " + path("full.pcapng") +
                                     ": File too large. " + path("full.pcapng") + " keeps the " +
                                     std::to_string(recorded.datagrams.size()) + " datagrams recorded before; ";
  EXPECT_TRUE(outcome.starts_with(expected_start)) << outcome;
  EXPECT_TRUE(outcome.ends_with(" not recorded.")) << outcome;
  EXPECT_GT(recorded.datagrams.size(), 50u);
  EXPECT_LE(fs::file_size(path("full.pcapng")), 64u * 1024);
  EXPECT_EQ(host_.count_lines(outcome), 1u);
  EXPECT_EQ(names_in_folder(), std::vector<std::string>{"full.pcapng"});
}

using testing::HeldDisk;

class SavingARecording : public RunRecordingTest {
 protected:
  void SetUp() override {
    RunRecordingTest::SetUp();
    wire_.recording_sync = disk_.sync();
  }
  // A recording of one ArtDmx, stopped by STOP.
  void record_and_stop(const std::string& name) {
    start();
    ASSERT_EQ(engine_.start_recording(path(name)), std::nullopt);
    send_until_recording(wire_.artnet_port);
    send(wire_.artnet_port, peer_packet("artdmx_len4_255_128_0"));
    ASSERT_TRUE(host_.pump_until([&] { return engine_.state().cached_frame(3).has_value(); }, 10s));
    engine_.stop_app();
  }
  HeldDisk disk_;
};

TEST_F(SavingARecording, StopReturnsWhileTheDiskFlushesAndTheFileTakesItsNameOnlyOnceSaved) {
  record_and_stop("slow.pcapng");
  EXPECT_FALSE(disk_.released()) << "STOP waited for the disk";
  ASSERT_TRUE(disk_.wait_for_flushes(1));
  host_.pump();
  EXPECT_EQ(engine_.recording_saving(), path("slow.pcapng"));
  EXPECT_FALSE(engine_.recording_outcome());
  EXPECT_FALSE(fs::exists(path("slow.pcapng"))) << "not under its name before it is on the disk";

  disk_.release();
  ASSERT_TRUE(host_.pump_until([&] { return engine_.recording_outcome().has_value(); }, 10s));
  EXPECT_TRUE(engine_.recording_outcome()->starts_with("Recording saved: " + path("slow.pcapng") + " ("))
      << *engine_.recording_outcome();
  EXPECT_EQ(host_.count_lines(*engine_.recording_outcome()), 1u);
  EXPECT_FALSE(engine_.recording_saving());
  EXPECT_EQ(names_in_folder(), std::vector<std::string>{"slow.pcapng"});
  const Recorded recorded = read_back("slow.pcapng");
  EXPECT_FALSE(recorded.damage);
  ASSERT_FALSE(recorded.datagrams.empty());
  EXPECT_EQ(recorded.datagrams.back().payload, peer_packet("artdmx_len4_255_128_0"));
}

TEST_F(SavingARecording, ADiskThatRefusesTheFlushLeavesNothingUnderTheNameAndSaysWhy) {
  record_and_stop("refused.pcapng");
  ASSERT_TRUE(disk_.wait_for_flushes(1));
  disk_.release(EIO);
  ASSERT_TRUE(host_.pump_until([&] { return engine_.recording_outcome().has_value(); }, 10s));
  EXPECT_EQ(*engine_.recording_outcome(),
            "Recording not saved: Cannot save " + path("refused.pcapng") + ": Input/output error");
  EXPECT_EQ(host_.count_lines(*engine_.recording_outcome()), 1u);
  EXPECT_TRUE(names_in_folder().empty()) << "neither the file nor its temporary one is left";
}

// A recording still being saved on a slow disk when a later one is saved: both outcomes
// are logged, and the one shown, like "Saving", is the later recording's.
TEST_F(RunRecordingTest, AnEarlierSaveThatEndsLastDoesNotHideTheLatestRecordingsOutcome) {
  HeldDisk first_only(1);
  wire_.recording_sync = first_only.sync();
  LumivaneEngine engine(host_, wire_.options());
  ASSERT_TRUE(engine.start_app("127.0.0.1", Protocol::ArtNet));
  ASSERT_TRUE(host_.pump_until([&] { return engine.is_running(); }, 10s));
  ASSERT_EQ(engine.start_recording(path("earlier.pcapng")), std::nullopt);
  ASSERT_TRUE(engine.stop_recording());
  ASSERT_TRUE(first_only.wait_for_flushes(1));
  ASSERT_EQ(engine.start_recording(path("later.pcapng")), std::nullopt);
  ASSERT_TRUE(engine.stop_recording());
  const std::string later = "Recording saved: " + path("later.pcapng") + " (";
  ASSERT_TRUE(host_.pump_until([&] { return engine.recording_outcome().has_value(); }, 10s));
  EXPECT_TRUE(engine.recording_outcome()->starts_with(later)) << *engine.recording_outcome();
  EXPECT_FALSE(engine.recording_saving()) << "the earlier file is saved yet, but the latest is";

  first_only.release();
  const std::string earlier = "Recording saved: " + path("earlier.pcapng") + " (";
  const auto logged = [&](const std::string& start) {
    return std::ranges::any_of(host_.log_lines(), [&](const std::string& line) { return line.starts_with(start); });
  };
  ASSERT_TRUE(host_.pump_until([&] { return logged(earlier); }, 10s));
  EXPECT_TRUE(engine.recording_outcome()->starts_with(later)) << *engine.recording_outcome();
  EXPECT_FALSE(engine.recording_saving());
}

TEST_F(SavingARecording, TheEngineEndsOnlyWithEveryFileWhole) {
  // An engine of its own, to end within the test; the fixture's stays idle.
  auto engine = std::make_unique<LumivaneEngine>(host_, wire_.options());
  ASSERT_TRUE(engine->start_app("127.0.0.1", Protocol::ArtNet));
  ASSERT_TRUE(host_.pump_until([&] { return engine->is_running(); }, 10s));
  ASSERT_EQ(engine->start_recording(path("stopped.pcapng")), std::nullopt);
  ASSERT_TRUE(engine->stop_recording());  // being saved when the engine ends
  ASSERT_EQ(engine->start_recording(path("running.pcapng")), std::nullopt);  // under way when it ends
  ASSERT_TRUE(disk_.wait_for_flushes(1));
  std::thread disk([this] { disk_.release(); });
  engine.reset();
  disk.join();
  std::vector<std::string> names = names_in_folder();
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string>{"running.pcapng", "stopped.pcapng"}));
  for (const char* name : {"running.pcapng", "stopped.pcapng"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(read_back(name).damage);
  }
}

}  // namespace
}  // namespace lumivane
