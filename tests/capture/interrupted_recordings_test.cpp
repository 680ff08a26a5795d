// SPDX-License-Identifier: Apache-2.0
// Recordings whose process ended before saving them: found, cut to their whole blocks and
// made visible, while a recording still being written is never touched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "capture/capture_file.h"
#include "capture/capture_file_reader.h"
#include "capture/capture_recorder.h"
#include "capture/interrupted_recordings.h"
#include "capture/pcapng_blocks.h"
#include "support/command_output.h"
#include "support/temp_folder.h"

namespace lumivane {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::int64_t SOME_TIME_NS = 1'765'000'000'000'000'000;
const Bytes ARTDMX = {'A', 'r', 't', '-', 'N', 'e', 't', 0, 0x00, 0x50, 0, 14, 1, 0, 3, 0, 0, 2, 255, 128};

CapturedDatagram datagram(int i) {
  return {.time_ns = SOME_TIME_NS + i * 1'000'000, .endpoints = {0x7F000002, 0x7F000001, 6454, 6454}, .payload = ARTDMX};
}

// The head a recording starts with and `packets` datagrams after it, as the recorder writes them.
Bytes recording_bytes(int packets) {
  Bytes bytes;
  append_section_header(bytes, "Lumivane test");
  append_interface_description(bytes, LinkType::Raw);
  for (int i = 0; i < packets; ++i) append_udp_datagram(bytes, 0, datagram(i));
  return bytes;
}

void write_file(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

std::uint64_t datagrams_read(const std::string& path) {
  auto opened = CaptureFileReader::open(path);
  if (auto* why = std::get_if<std::string>(&opened)) {
    ADD_FAILURE() << *why;
    return 0;
  }
  auto& reader = *std::get<std::unique_ptr<CaptureFileReader>>(opened);
  std::uint64_t count = 0;
  while (reader.next()) ++count;
  EXPECT_FALSE(reader.damage()) << *reader.damage();
  return count;
}

class InterruptedRecordings : public ::testing::Test {
 protected:
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder_.path())) found.push_back(entry.path().filename().string());
    std::ranges::sort(found);
    return found;
  }
  testing::TempFolder folder_{"interrupted"};
};

// A process killed while recording: its temporary holds every datagram the writer had
// written, and the next look makes it "show (interrupted).pcapng", which both the program's
// reader and tshark read whole.
TEST_F(InterruptedRecordings, AKilledRecordersFileIsFoundAndReadsWhole) {
  constexpr int SENT = 300;
  const std::string target = folder_.file("show.pcapng");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto created = CaptureFile::create(target);
    if (!std::holds_alternative<std::unique_ptr<CaptureFile>>(created)) ::_exit(2);
    auto* recorder = new CaptureRecorder(std::get<std::unique_ptr<CaptureFile>>(std::move(created)), "Lumivane test");
    for (int i = 0; i < SENT; ++i) recorder->record(datagram(i));
    // The writer empties its ring four times a second.
    const std::size_t blocks = recording_bytes(SENT).size() - recording_bytes(0).size();
    for (int wait = 0; wait < 100 && recorder->status().file_bytes < blocks; ++wait) {
      std::this_thread::sleep_for(20ms);
    }
    ::raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child could not record";
  ASSERT_EQ(names().size(), 1u);
  EXPECT_TRUE(recording_of_temporary(names()[0])) << names()[0];

  const auto found = recover_interrupted_recordings_in(folder_.path().string());
  ASSERT_EQ(found.recovered.size(), 1u);
  EXPECT_TRUE(found.problems.empty());
  const std::string recovered = folder_.file("show (interrupted).pcapng");
  EXPECT_EQ(found.recovered[0].path, recovered);
  EXPECT_EQ(found.recovered[0].datagrams, static_cast<std::uint64_t>(SENT));
  EXPECT_EQ(found.recovered[0].cut_bytes, 0u);
  EXPECT_EQ(names(), std::vector<std::string>{"show (interrupted).pcapng"});
  EXPECT_EQ(datagrams_read(recovered), static_cast<std::uint64_t>(SENT));
  if (!testing::output_of("command -v tshark").empty()) {
    EXPECT_EQ(testing::line_of("tshark -r '" + recovered + "' -T fields -e frame.number 2>/dev/null | wc -l"), std::to_string(SENT));
  }
}

// Temporaries as a crash or a lost power leaves them: each keeps its whole blocks.
TEST_F(InterruptedRecordings, ATornEndIsCutToTheLastWholeBlock) {
  const Bytes whole = recording_bytes(3);
  const Bytes fourth = [] {
    Bytes block;
    append_udp_datagram(block, 0, datagram(4));
    return block;
  }();
  const auto with = [&](Bytes tail) {
    Bytes bytes = whole;
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
  };
  Bytes overrun = fourth;
  overrun[4] = 0xF0;  // its length now runs past the file's end
  Bytes disagreeing = fourth;
  disagreeing[disagreeing.size() - 4] ^= 0x04;  // the length repeated at its end differs
  struct Case {
    const char* what;
    Bytes file;
    std::uint64_t datagrams;
    std::uint64_t cut;
  };
  const Case cases[] = {
      {"whole", whole, 3, 0},
      {"half a block", with(Bytes(fourth.begin(), fourth.begin() + 20)), 3, 20},
      {"only a block's first byte", with(Bytes(fourth.begin(), fourth.begin() + 1)), 3, 1},
      {"a length past the end", with(overrun), 3, overrun.size()},
      {"lengths that disagree", with(disagreeing), 3, disagreeing.size()},
      {"zeros a power cut left", with(Bytes(4096, 0)), 3, 4096},
      {"head only", recording_bytes(0), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No process holds its lock: its writer is gone.
    write_file(folder_.file(".show.pcapng.aB3xYz"), c.file);
    const auto found = recover_interrupted_recordings_in(folder_.path().string());
    ASSERT_EQ(found.recovered.size(), 1u);
    const RecoveredRecording& file = found.recovered[0];
    EXPECT_EQ(file.datagrams, c.datagrams);
    EXPECT_EQ(file.cut_bytes, c.cut);
    EXPECT_EQ(fs::file_size(file.path), c.file.size() - c.cut);
    EXPECT_EQ(datagrams_read(file.path), c.datagrams);
    fs::remove(file.path);
  }
}

// A recording under way holds its temporary's lock, in this process as in any other: it is
// left as it is, and saves under its name later.
TEST_F(InterruptedRecordings, ARecordingUnderWayIsLeftAlone) {
  auto created = CaptureFile::create(folder_.file("live.pcapng"));
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<CaptureFile>>(created));
  auto& file = *std::get<std::unique_ptr<CaptureFile>>(created);
  ASSERT_TRUE(file.append(recording_bytes(2)));
  const auto before = names();

  const auto found = recover_interrupted_recordings_in(folder_.path().string());
  EXPECT_TRUE(found.recovered.empty());
  EXPECT_TRUE(found.removed.empty());
  EXPECT_TRUE(found.problems.empty());
  EXPECT_EQ(names(), before);
  EXPECT_FALSE(file.finish());
  EXPECT_EQ(names(), std::vector<std::string>{"live.pcapng"});
  EXPECT_EQ(datagrams_read(folder_.file("live.pcapng")), 2u);
}

// Only this program's temporaries are touched: a hidden file of another program's with a
// name like one, a folder, and a temporary just made whose writer may not have written its
// head yet stay; a temporary old enough that holds nothing is removed.
TEST_F(InterruptedRecordings, OnlyThisProgramsTemporariesAreTouched) {
  write_file(folder_.file(".notes.txt.Ab12Cd"), {'h', 'i'});
  fs::create_directory(folder_.file(".dir.pcapng.Xy98Zw"));
  write_file(folder_.file(".young.pcapng.Qw12Er"), {});
  write_file(folder_.file(".old.pcapng.Ty34Ui"), {0x0A, 0x0D, 0x0D, 0x0A, 0, 0});
  const timespec long_ago[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 60, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, folder_.file(".old.pcapng.Ty34Ui").c_str(), long_ago, 0), 0);
  write_file(folder_.file("show (interrupted).pcapng"), {});
  write_file(folder_.file(".show.pcapng.Op56As"), recording_bytes(1));

  const auto found = recover_interrupted_recordings_in(folder_.path().string());
  ASSERT_EQ(found.recovered.size(), 1u);
  EXPECT_EQ(found.recovered[0].path, folder_.file("show (interrupted)-2.pcapng")) << "the name taken is kept";
  EXPECT_EQ(found.removed, std::vector<std::string>{folder_.file(".old.pcapng.Ty34Ui")});
  EXPECT_EQ(names(), (std::vector<std::string>{".dir.pcapng.Xy98Zw", ".notes.txt.Ab12Cd", ".young.pcapng.Qw12Er",
                                               "show (interrupted)-2.pcapng", "show (interrupted).pcapng"}));
}

TEST(InterruptedRecordingNames, TemporariesAndTheirRecordings) {
  const std::pair<const char*, std::optional<std::string>> temporaries[] = {
      {".show.pcapng.aB3xYz", "show.pcapng"},
      {".lumivane-2026-12-16-031500.pcapng.000000", "lumivane-2026-12-16-031500.pcapng"},
      {".a.b.XXXXXX", "a.b"},
      {"show.pcapng.aB3xYz", std::nullopt},  // not hidden
      {".show.pcapng.aB3xY", std::nullopt},  // five letters
      {".show.pcapng.aB3x-z", std::nullopt},
      {"..aB3xYz", std::nullopt},  // no name
  };
  for (const auto& [name, recording] : temporaries) {
    SCOPED_TRACE(name);
    EXPECT_EQ(recording_of_temporary(name), recording);
  }
  EXPECT_EQ(interrupted_name("show.pcapng"), "show (interrupted).pcapng");
  EXPECT_EQ(interrupted_name("show.cap"), "show (interrupted).cap");
  EXPECT_EQ(interrupted_name("show"), "show (interrupted)");
  EXPECT_EQ(interrupted_name("a.b.pcapng"), "a.b (interrupted).pcapng");
}

}  // namespace
}  // namespace lumivane
