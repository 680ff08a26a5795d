// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "capture/capture_file_reader.h"
#include "engine/clip_saver.h"
#include "support/e131_packet_builder.h"
#include "support/temp_folder.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Checks that a clip saver turns stored events into capture files holding the datagrams around
// them. A ring is filled up front with a synthetic show, events go into a store, and the test
// moves a fake clock that the saver reads through a callback. The saver works in the background,
// so the tests poll its log lines before they look in the clip folder. Monitor time 0 is midnight
// UTC on 1 January 2026 here, which is why an event at 10.05 s gives a file name with
// 00-00-10.050Z.
constexpr std::int64_t WALL_ZERO_NS = 1'767'225'600'000'000'000;

// Ten datagrams a second on universes 1 and 2 from 0 to 30 s of the monitor's clock.
std::shared_ptr<DatagramRing> ring_of_show() {
  auto ring = std::make_shared<DatagramRing>(8u << 20);
  for (int i = 0; i < 300; ++i) {
    for (UniverseId u : {UniverseId{1}, UniverseId{2}}) {
      testing::E131Packet packet;
      packet.universe = u;
      // Wraps after 255, so step 256 carries sequence 0 and channel level 0 again.
      packet.sequence = static_cast<std::uint8_t>(i);
      packet.channels.assign(512, static_cast<std::uint8_t>(i));
      const auto bytes = packet.build();
      const double at = i * 0.1;
      ring->add(at, {WALL_ZERO_NS + static_cast<std::int64_t>(at * 1e9), {0x0A000001, 0xEFFF0001, 50000, 5568}, bytes});
    }
  }
  return ring;
}

struct Lines {
  std::mutex lock;
  std::vector<std::string> lines;
  void add(const std::string& line) {
    const std::lock_guard guard(lock);
    lines.push_back(line);
  }
  std::size_t count(const std::string& start) {
    const std::lock_guard guard(lock);
    // rfind from position 0 matches only at the start of the line, so callers can leave out the
    // path or counts that follow.
    return static_cast<std::size_t>(std::ranges::count_if(lines, [&](const auto& l) { return l.rfind(start, 0) == 0; }));
  }
};

// A folder that does not exist yet gives an empty list, not an exception. Sorting puts the clips
// in time order, since their names begin with the event's time.
std::vector<fs::path> clips(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) found.push_back(it->path());
  std::ranges::sort(found);
  return found;
}

// Gives up after about 5 s (500 waits of 10 ms), with one last check.
bool wait_until(const std::function<bool()>& done) {
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return done();
}

// A saver on the ring of show, keeping two clips of `around` seconds either side of each event.
struct Saving {
  testing::TempFolder folder{"clips"};
  fs::path clip_folder = folder.path() / "clips";
  std::shared_ptr<EventStore> store = std::make_shared<EventStore>();
  std::atomic<double> now{0};
  Lines log;
  // Declared last so that it is destroyed first: its callbacks read now and write to log through
  // this.
  std::unique_ptr<ClipSaver> saver;

  explicit Saving(double around) {
    ClipSettings settings{clip_folder.string(), around, around, 30, 2};
    saver = std::make_unique<ClipSaver>(store, ring_of_show(), settings, [this] { return now.load(); },
                                        [this](const std::string& line) { log.add(line); });
  }
};

TEST(ClipSaver, SavesTheUniversesOfAnEventFromBeforeItToAfterItAsACaptureThatOpens) {
  Saving saving(2);
  auto& store = saving.store;
  auto& now = saving.now;
  auto& log = saving.log;
  const fs::path& clip_folder = saving.clip_folder;
  now = 9.0;

  store->add(event_of(5, EventKind::SourceAppeared, 1));  // earns no clip
  store->add(event_of(10.05, EventKind::Glitch, 2));
  // An absence cannot be waited for, so this leaves the saver time to save too early.
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(clips(clip_folder).empty()) << "saved before its last moment had passed";
  now = 12.1;
  ASSERT_TRUE(wait_until([&] { return log.count("Clip saved: ") == 1; }));
  const auto saved = clips(clip_folder);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].filename().string(), "clip-2026-01-01T00-00-10.050Z-glitch-u2.pcapng");

  auto opened = CaptureFileReader::open(saved[0].string());
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<CaptureFileReader>>(opened));
  auto& reader = *std::get<std::unique_ptr<CaptureFileReader>>(opened);
  int datagrams = 0;
  while (const auto datagram = reader.next()) {
    EXPECT_EQ(ClipSaver::data_universe(*datagram), 2);
    // The window is 10.05 s plus or minus 2 s. The odd 0.05 keeps its edges between datagrams, so
    // rounding cannot change the count.
    EXPECT_GE(datagram->time_ns, WALL_ZERO_NS + 8'050'000'000);
    EXPECT_LE(datagram->time_ns, WALL_ZERO_NS + 12'050'000'000);
    ++datagrams;
  }
  EXPECT_EQ(datagrams, 40);  // 8.1 s to 12.0 s at ten a second
}

TEST(ClipSaver, EventsCloseTogetherShareAClipAndTheOldestClipGoesFirst) {
  Saving saving(1);
  auto& store = saving.store;
  auto& now = saving.now;
  auto& log = saving.log;
  const fs::path& clip_folder = saving.clip_folder;
  store->add(event_of(3.05, EventKind::SequenceGap, 2));
  store->add(event_of(3.55, EventKind::Glitch, 1));  // within the first clip: one clip of both, named by the first
  store->add(event_of(10.05, EventKind::SourceLost, 1));
  store->add(event_of(20.05, EventKind::UniverseDark, 2));
  // Past the end of the last window (21.05 s), so all three clips are due at once.
  now = 25;
  ASSERT_TRUE(wait_until([&] { return log.count("Clip saved: ") == 3; }));
  // The removal has its own log line; listing the folder before it could still find three clips.
  ASSERT_TRUE(wait_until([&] { return log.count("Clips: removed the oldest, clip-2026-01-01T00-00-03.050Z") == 1; }));
  const auto saved = clips(clip_folder);
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].filename().string(), "clip-2026-01-01T00-00-10.050Z-source_lost-u1.pcapng");
  EXPECT_EQ(saved[1].filename().string(), "clip-2026-01-01T00-00-20.050Z-universe_dark-u2.pcapng");
  // The second event stretches the clip to 4.55 s: 2.1 s to 4.5 s is 25 datagrams on each of two
  // universes, 50 in all.
  EXPECT_EQ(log.count("Clip saved: " + (clip_folder / "clip-2026-01-01T00-00-03.050Z-sequence_gap-u2.pcapng").string() +
                      " (50 datagrams of universe 2 and 1 more)"),
            1u);
}

}  // namespace
}  // namespace lumivane
