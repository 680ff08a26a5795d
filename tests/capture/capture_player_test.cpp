// SPDX-License-Identifier: Apache-2.0
// A capture played to a callback: its order and times, play and pause on the clock, loop,
// seeking both ways, and the files it cannot play or plays only in part.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "capture/capture_player.h"
#include "capture/ipv4_udp.h"
#include "capture/replay_timeline.h"
#include "support/capture_builder.h"
#include "support/temp_folder.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

constexpr std::int64_t START_NS = 1'765'000'000'000'000'000;  // December 2025
constexpr std::int64_t STEP_NS = 10'000'000;                  // 10 ms between datagrams
constexpr int DATAGRAMS = 20;

// Datagram i carries the byte i and arrives i steps after the first, to the Art-Net port.
std::vector<testing::CaptureEntry> numbered_datagrams() {
  std::vector<testing::CaptureEntry> entries;
  for (int i = 0; i < DATAGRAMS; ++i) {
    entries.push_back({START_NS + i * STEP_NS, {0x0A000002, 0x0A000003, 6454, 6454}, Bytes{static_cast<std::uint8_t>(i)}});
  }
  return entries;
}

class CapturePlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (folder_ / "show.pcapng").string();
    testing::write_bytes(path_, testing::pcapng_bytes(numbered_datagrams()));
  }
  void TearDown() override { player_.reset(); }

  // Opens path_ paused, on the test's clock.
  void open(const std::string& path) {
    CapturePlayer::Setup setup;
    setup.path = path;
    setup.deliver = [this](const CapturedDatagram& datagram) {
      const std::lock_guard lock(mutex_);
      played_.push_back(datagram.payload.empty() ? -1 : datagram.payload[0]);
      times_.push_back(datagram.time_ns);
    };
    setup.report = [this](const std::string& line) {
      const std::lock_guard lock(mutex_);
      lines_.push_back(line);
    };
    setup.clock = [this] { return clock_.load(); };
    setup.play_at_once = false;
    auto opened = CapturePlayer::open(std::move(setup));
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<CapturePlayer>>(opened)) << std::get<std::string>(opened);
    player_ = std::get<std::unique_ptr<CapturePlayer>>(std::move(opened));
    ASSERT_TRUE(wait_for([&] { return !player_->status().scanning; }));
  }

  static bool wait_for(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  std::vector<int> played() {
    const std::lock_guard lock(mutex_);
    return played_;
  }
  std::vector<std::string> lines() {
    const std::lock_guard lock(mutex_);
    return lines_;
  }
  bool played_count(std::size_t count) {
    return wait_for([&] { return played().size() >= count; });
  }
  static std::vector<int> range(int first, int end) {
    std::vector<int> values;
    for (int i = first; i < end; ++i) values.push_back(i);
    return values;
  }

  testing::TempFolder temp_{"player"};
  const fs::path& folder_ = temp_.path();
  std::string path_;
  std::atomic<double> clock_{100.0};
  std::mutex mutex_;
  std::vector<int> played_;
  std::vector<std::int64_t> times_;
  std::vector<std::string> lines_;
  std::unique_ptr<CapturePlayer> player_;
};

TEST_F(CapturePlayerTest, AsFastAsPossibleHandsOnEveryDatagramInOrderAndStopsAtTheEnd) {
  open(path_);
  const PlayerStatus before = player_->status();
  EXPECT_EQ(before.first_ns, START_NS);
  EXPECT_EQ(before.last_ns, START_NS + (DATAGRAMS - 1) * STEP_NS);
  EXPECT_EQ(before.datagrams, static_cast<std::uint64_t>(DATAGRAMS));
  EXPECT_EQ(before.handed_on, 0u);  // paused: nothing before play
  player_->set_fastest(true);
  player_->play();
  ASSERT_TRUE(wait_for([&] { return player_->status().at_end; }));
  EXPECT_EQ(played(), range(0, DATAGRAMS));
  EXPECT_EQ(times_.front(), START_NS);
  EXPECT_EQ(times_.back(), START_NS + (DATAGRAMS - 1) * STEP_NS);
  // The clock never moved: the capture's time is where the replay got to.
  EXPECT_DOUBLE_EQ(player_->capture_seconds(), (DATAGRAMS - 1) * 0.01);
  EXPECT_FALSE(player_->status().playing);

  // Play at the end starts again from the first datagram.
  player_->play();
  ASSERT_TRUE(played_count(2 * DATAGRAMS));
  const std::vector<int> again = played();
  EXPECT_EQ(std::vector<int>(again.begin() + DATAGRAMS, again.end()), range(0, DATAGRAMS));
}

TEST_F(CapturePlayerTest, APacedReplayHandsOnWhatTheClockHasReachedAtItsSpeed) {
  open(path_);
  player_->play();
  clock_ = 100.045;  // 45 ms in: datagrams 0 to 4
  ASSERT_TRUE(played_count(5));
  EXPECT_EQ(player_->status().position_ns, START_NS + 45'000'000);
  player_->set_speed(2.0);  // from here twice as fast
  clock_ = 100.0475;        // 2.5 ms later: 5 ms of capture, datagram 5
  ASSERT_TRUE(played_count(6));
  player_->pause();
  clock_ = 200.0;  // paused: the capture's time stands still
  EXPECT_EQ(player_->status().position_ns, START_NS + 50'000'000);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(played(), range(0, 6));
  EXPECT_DOUBLE_EQ(player_->capture_seconds(), 0.05);
}

TEST_F(CapturePlayerTest, SeeksForwardAndBackAndLoops) {
  open(path_);
  player_->set_fastest(true);
  player_->seek(START_NS + 15 * STEP_NS);
  player_->play();
  ASSERT_TRUE(wait_for([&] { return player_->status().at_end; }));
  EXPECT_EQ(played(), range(15, DATAGRAMS));

  // Back: read again from the start, up to datagram 5.
  player_->seek(START_NS + 5 * STEP_NS - 1);
  player_->play();
  ASSERT_TRUE(played_count(5 + 15));
  ASSERT_TRUE(wait_for([&] { return player_->status().at_end; }));
  const std::vector<int> back = played();
  EXPECT_EQ(std::vector<int>(back.begin() + 5, back.end()), range(5, DATAGRAMS));

  // Looping starts again at the first datagram instead of stopping.
  player_->set_loop(true);
  player_->seek(START_NS + 18 * STEP_NS);
  player_->play();
  ASSERT_TRUE(played_count(20 + 2 + DATAGRAMS));
  const std::vector<int> looped = played();
  const auto after = std::vector<int>(looped.begin() + 20, looped.begin() + 20 + 2 + DATAGRAMS);
  std::vector<int> expected{18, 19};
  for (int i : range(0, DATAGRAMS)) expected.push_back(i);
  EXPECT_EQ(after, expected);
}

TEST_F(CapturePlayerTest, ADamagedFilePlaysUpToTheDamageAndSaysWhereItStopped) {
  Bytes bytes = testing::pcapng_bytes(numbered_datagrams());
  const std::size_t header_bytes = testing::pcapng_bytes({}).size();
  const std::size_t block = (bytes.size() - header_bytes) / DATAGRAMS;
  bytes.resize(header_bytes + 12 * block + block / 2);  // datagram 12 cut in the middle
  const std::string damaged = (folder_ / "cut.pcapng").string();
  testing::write_bytes(damaged, bytes);

  open(damaged);
  EXPECT_EQ(player_->status().datagrams, 12u);
  ASSERT_TRUE(player_->status().damage);
  EXPECT_EQ(player_->status().last_ns, START_NS + 11 * STEP_NS);
  player_->set_fastest(true);
  player_->play();
  ASSERT_TRUE(wait_for([&] { return player_->status().at_end; }));
  EXPECT_EQ(played(), range(0, 12));
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0].rfind(damaged + " is damaged: it plays up to where it stopped after frame 12 (byte ", 0), 0u)
      << lines()[0];
}

TEST_F(CapturePlayerTest, SaysWhatItCannotPlay) {
  const std::string text = (folder_ / "notes.txt").string();
  testing::write_bytes(text, Bytes(200, 'x'));
  CapturePlayer::Setup setup;
  setup.path = text;
  auto refused = CapturePlayer::open(setup);
  ASSERT_TRUE(std::holds_alternative<std::string>(refused));
  EXPECT_EQ(std::get<std::string>(refused).rfind(text + ": not a capture this program can read (", 0), 0u);

  setup.path = (folder_ / "missing.pcap").string();
  refused = CapturePlayer::open(setup);
  ASSERT_TRUE(std::holds_alternative<std::string>(refused));
  EXPECT_EQ(std::get<std::string>(refused), "Cannot open " + setup.path + ": No such file or directory");

  // A capture with nothing to the lighting ports plays nothing and says so.
  const std::string quiet = (folder_ / "quiet.pcapng").string();
  testing::write_bytes(quiet, testing::pcapng_bytes({{START_NS, {1, 2, 53, 53}, Bytes{1}}}));
  open(quiet);
  EXPECT_TRUE(player_->status().empty);
  EXPECT_EQ(lines(), std::vector<std::string>{quiet + " holds no Art-Net or sACN datagrams."});
}

// A classic pcap file (nanosecond magic, raw IPv4) whose records carry these seconds, as
// the format holds them: unsigned 32-bit.
Bytes classic_pcap(const std::vector<std::uint32_t>& seconds) {
  Bytes bytes;
  const auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  u32(0xA1B23C4D);  // nanosecond stamps, this machine's order
  u32(0x00040002);  // version 2.4
  u32(0);           // thiszone
  u32(0);           // sigfigs
  u32(65535);       // snaplen
  u32(101);         // LINKTYPE_RAW
  for (std::size_t i = 0; i < seconds.size(); ++i) {
    Bytes frame(IPV4_UDP_HEADERS_SIZE);
    const Bytes payload{static_cast<std::uint8_t>(i)};
    write_ipv4_udp_headers(std::span<std::uint8_t, IPV4_UDP_HEADERS_SIZE>(frame.data(), IPV4_UDP_HEADERS_SIZE),
                           {0x0A000002, 0x0A000003, 6454, 6454}, payload.size());
    frame.insert(frame.end(), payload.begin(), payload.end());
    u32(seconds[i]);
    u32(0);
    u32(static_cast<std::uint32_t>(frame.size()));
    u32(static_cast<std::uint32_t>(frame.size()));
    bytes.insert(bytes.end(), frame.begin(), frame.end());
  }
  return bytes;
}

// Captures whose stamps jump: the length and the positions follow the file's order, every
// datagram plays in it, and the jumps are said once.
TEST_F(CapturePlayerTest, OddStampsPlayInTheFilesOrderWithALengthThatMeansSomething) {
  constexpr std::int64_t GAP = ArrivalClock::LONGEST_GAP_NS;
  constexpr std::int64_t S = 1'000'000'000;
  // The pcapng stamp of 2^64-1 nanoseconds: its enhanced packet block's two halves set by hand.
  Bytes far_stamp = testing::pcapng_bytes({{START_NS, {0x0A000002, 0x0A000003, 6454, 6454}, Bytes{0}},
                                           {START_NS + 1, {0x0A000002, 0x0A000003, 6454, 6454}, Bytes{1}}});
  {
    // The blocks' lengths lead to the last one; its stamp follows type, length and interface.
    std::size_t at = 0;
    std::size_t last = 0;
    while (at + 8 <= far_stamp.size()) {
      last = at;
      at += far_stamp[at + 4] | far_stamp[at + 5] << 8 | far_stamp[at + 6] << 16 | far_stamp[at + 7] << 24;
    }
    std::fill_n(far_stamp.begin() + static_cast<std::ptrdiff_t>(last + 12), 8, 0xFF);
  }
  struct Case {
    const char* what;
    Bytes file;
    std::int64_t first;
    std::int64_t last;
    bool jumps;
  };
  const Case cases[] = {
      {"in order", classic_pcap({1'765'000'000, 1'765'000'001, 1'765'000'003}), 1'765'000'000 * S,
       1'765'000'003 * S, false},
      {"0 then the last 32-bit second", classic_pcap({0, 4'294'967'295u}), 0, GAP, true},
      {"past 2038", classic_pcap({3'000'000'000u, 3'000'000'002u}), 3'000'000'000 * S, 3'000'000'002 * S, false},
      {"backwards", classic_pcap({1'765'000'010, 1'765'000'000, 1'765'000'002}), 1'765'000'010 * S,
       1'765'000'012 * S, true},
      {"a pcapng stamp of 2^64-1", far_stamp, START_NS, START_NS + GAP, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = (folder_ / "odd.cap").string();
    testing::write_bytes(path, c.file);
    {
      const std::lock_guard lock(mutex_);
      played_.clear();
      lines_.clear();
    }
    open(path);
    const PlayerStatus status = player_->status();
    EXPECT_EQ(status.first_ns, c.first);
    EXPECT_EQ(status.last_ns, c.last);
    player_->set_fastest(true);
    player_->play();
    ASSERT_TRUE(wait_for([&] { return player_->status().at_end; }));
    EXPECT_EQ(played().size(), status.datagrams);
    EXPECT_EQ(played(), range(0, static_cast<int>(status.datagrams)));
    EXPECT_EQ(player_->status().position_ns, c.last);
    const auto said = std::ranges::count_if(lines(), [](const std::string& line) {
      return line.find("times go backwards or leap ahead") != std::string::npos;
    });
    EXPECT_EQ(said, c.jumps ? 1 : 0);
    player_.reset();
  }
}

}  // namespace
}  // namespace lumivane
