// SPDX-License-Identifier: Apache-2.0
// The window's "Record" control, worked from the keyboard on a run fed over loopback.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app_fixture.h"
#include "capture/pcapng_blocks.h"
#include "support/held_disk.h"
#include "support/peer_fixtures.h"
#include "ui/file_dialogs.h"
#include "ui/panels/elided_label.h"
#include "ui/panels/record_bar.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using testing::pump_until;
namespace fs = std::filesystem;

class RecordBarTest : public testing::AppFixture {
 protected:
  RecordBarTest() {
    std::string pattern = (fs::temp_directory_path() / "lumivane-record-bar-XXXXXX").string();
    if (::mkdtemp(pattern.data())) folder_ = pattern;
    bar_.set_name_chooser([this](QWidget*, const QString& suggested) {
      suggested_ = suggested;
      return chosen_;
    });
  }
  ~RecordBarTest() override { fs::remove_all(folder_); }

  QString path(const char* name) const { return QString::fromStdString((folder_ / name).string()); }
  QString shown() const { return bar_.label_record->whole_text(); }
  // Space on the focused button, as the keyboard presses it.
  void press_record_key() {
    bar_.btn_record->setFocus();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(bar_.btn_record, &down);
    QApplication::sendEvent(bar_.btn_record, &up);
  }

  RecordBar& bar_ = *app_.record_bar;
  fs::path folder_;
  QString chosen_;
  QString suggested_;
};

TEST_F(RecordBarTest, RecordsWhileRunningShowsProgressAndSaysWhereTheFileWent) {
  EXPECT_FALSE(bar_.btn_record->isEnabled()) << "nothing to record before START";
  EXPECT_EQ(shown(), "Not recording");
  start();
  ASSERT_TRUE(bar_.btn_record->isEnabled());

  chosen_ = path("show.pcapng");
  press_record_key();
  EXPECT_TRUE(suggested_.startsWith(documents_folder() + "/")) << suggested_.toStdString();
  EXPECT_TRUE(QRegularExpression(R"(/lumivane-\d{4}-\d\d-\d\d-\d{6}\.pcapng$)").match(suggested_).hasMatch())
      << suggested_.toStdString();
  EXPECT_FALSE(QFileInfo::exists(suggested_)) << "nothing is written under the offered name";
  EXPECT_EQ(bar_.btn_record->text(), "Stop &Recording");

  clock_.set(100 + 83);
  // The receive thread takes the recording at its next wake: sent until one is recorded.
  const auto recorded = [&] { return engine_.recording_progress()->status.datagrams; };
  for (int i = 0; i < 200 && recorded() == 0; ++i) {
    testing::send_to_loopback(wire_.ports[0], testing::peer_packet("artdmx_len4_255_128_0"));
    pump_until([&] { return recorded() > 0; }, 10ms);
  }
  const QString count = QString::number(recorded()) + (recorded() == 1 ? " datagram" : " datagrams");
  ASSERT_TRUE(pump_until([&] { return shown().startsWith("REC  0:01:23  ") && shown().endsWith(count); }, 5s))
      << shown().toStdString();

  press_record_key();
  EXPECT_EQ(bar_.btn_record->text(), "&Record");
  ASSERT_TRUE(pump_until([&] { return shown().startsWith("Recording saved: " + path("show.pcapng") + " ("); }, 10s))
      << shown().toStdString();
  EXPECT_TRUE(logged(shown()));
  EXPECT_TRUE(fs::exists(folder_ / "show.pcapng"));
}

TEST_F(RecordBarTest, StopWhileRecordingSavesTheFileWithoutHoldingTheWindowAndTheBarSaysSo) {
  // A slow disk: the window goes on while the file is flushed, and the bar says it is saving.
  testing::HeldDisk disk;
  wire_.recording_sync = disk.sync();
  start();
  chosen_ = path("show.pcapng");
  bar_.btn_record->click();
  ASSERT_TRUE(engine_.recording_progress());
  stop();
  EXPECT_FALSE(disk.released()) << "STOP waited for the disk";
  EXPECT_FALSE(bar_.btn_record->isEnabled());
  EXPECT_EQ(bar_.btn_record->text(), "&Record");
  EXPECT_EQ(shown(), "Saving " + path("show.pcapng") + "...");
  ASSERT_TRUE(disk.wait_for_flushes(1));
  testing::pump_for(300ms);  // the bar's refresh goes on meanwhile
  EXPECT_EQ(shown(), "Saving " + path("show.pcapng") + "...");
  EXPECT_FALSE(fs::exists(folder_ / "show.pcapng"));

  disk.release();
  ASSERT_TRUE(pump_until([&] { return shown().startsWith("Recording saved: " + path("show.pcapng")); }, 10s))
      << shown().toStdString();
  EXPECT_TRUE(logged(shown()));
  EXPECT_TRUE(fs::exists(folder_ / "show.pcapng"));
}

TEST_F(RecordBarTest, ANameTakenOrACancelledChoiceRecordsNothing) {
  start();
  std::ofstream((folder_ / "taken.pcapng").string()) << "mine";
  chosen_ = path("taken.pcapng");
  bar_.btn_record->click();
  EXPECT_FALSE(engine_.recording_progress());
  EXPECT_EQ(shown(), "Recording not started: " + path("taken.pcapng") + " already exists; choose another name.");
  EXPECT_EQ(bar_.btn_record->text(), "&Record");

  chosen_.clear();  // the dialog cancelled
  bar_.btn_record->click();
  EXPECT_FALSE(engine_.recording_progress());
}

// A recording a killed run left unsaved in a folder this run recorded into is found when
// the Record dialog opens, and said in the System Log with its count; one in the folder
// the dialog offers is found at START. A recording under way is never taken for one.
TEST_F(RecordBarTest, InterruptedRecordingsAreFoundAtStartAndWhenTheDialogOpens) {
  // A temporary as a killed writer leaves it: the head and one datagram, then a torn block.
  std::vector<std::uint8_t> killed;
  append_section_header(killed, "Lumivane");
  append_interface_description(killed, LinkType::Raw);
  const std::vector<std::uint8_t> payload = testing::peer_packet("artdmx_len4_255_128_0");
  append_udp_datagram(killed, 0, {.time_ns = 1, .endpoints = {1, 2, 6454, 6454}, .payload = payload});
  const std::size_t whole = killed.size();
  killed.resize(whole + 10, 0x06);
  const auto leave = [&](const fs::path& temporary) {
    std::ofstream(temporary, std::ios::binary)
        .write(reinterpret_cast<const char*>(killed.data()), static_cast<std::streamsize>(killed.size()));
  };

  // A home of the test's own, whose documents folder is the home itself.
  struct HomeAt {
    QByteArray home = qgetenv("HOME");
    QByteArray config = qgetenv("XDG_CONFIG_HOME");
    explicit HomeAt(const fs::path& folder) {
      fs::create_directory(folder);
      qputenv("HOME", QByteArray::fromStdString(folder.string()));
      qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((folder / ".config").string()));
    }
    ~HomeAt() {
      qputenv("HOME", home);
      qputenv("XDG_CONFIG_HOME", config);
    }
  } home(folder_ / "home");
  const fs::path documents = fs::path(documents_folder().toStdString());
  ASSERT_EQ(documents, folder_ / "home");
  const fs::path at_start = documents / ".lumivane-test-start.pcapng.Aa11Bb";
  leave(at_start);
  start();
  const QString recovered_at_start =
      QString::fromStdString((documents / "lumivane-test-start (interrupted).pcapng").string());
  EXPECT_TRUE(logged("Recovered an interrupted recording: " + recovered_at_start + ", 1 datagram (its torn end of "
                     "10 B cut off)"));
  EXPECT_FALSE(fs::exists(at_start));
  EXPECT_EQ(fs::file_size(recovered_at_start.toStdString()), whole);

  chosen_ = path("show.pcapng");
  bar_.btn_record->click();
  ASSERT_TRUE(engine_.recording_progress());
  bar_.btn_record->click();  // stops: this run has recorded into the folder
  ASSERT_TRUE(pump_until([&] { return shown().startsWith("Recording saved"); }, 10s)) << shown().toStdString();

  leave(folder_ / ".killed.pcapng.Cc22Dd");
  chosen_ = path("next.pcapng");
  bar_.btn_record->click();
  EXPECT_TRUE(logged("Recovered an interrupted recording: " + path("killed (interrupted).pcapng") + ", 1 datagram"));
  ASSERT_TRUE(engine_.recording_progress());
  // The recording under way keeps its temporary while the next look runs.
  engine_.recover_interrupted_recordings({folder_.string()});
  bar_.btn_record->click();
  ASSERT_TRUE(pump_until([&] { return shown().startsWith("Recording saved: " + path("next.pcapng")); }, 10s))
      << shown().toStdString();
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string>{"home", "killed (interrupted).pcapng", "next.pcapng", "show.pcapng"}));
}

// The dialogs and the offered recording start in the documents folder where there is one,
// else in the home folder: never in the working folder, which Qt's dialogs fall back to for
// a folder that does not exist (a stock system without xdg-user-dirs has no ~/Documents).
TEST(DocumentsFolder, IsTheUsersDocumentsFolderWhereItExistsElseTheHomeFolder) {
  std::string pattern = (fs::temp_directory_path() / "lumivane-home-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const QString home = QString::fromStdString(pattern);
  const QByteArray kept_home = qgetenv("HOME");
  const QByteArray kept_config = qgetenv("XDG_CONFIG_HOME");
  qputenv("HOME", home.toUtf8());
  qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
  EXPECT_EQ(documents_folder(), home) << "no Documents folder: the home folder";
  ASSERT_TRUE(QDir(home).mkdir("Documents"));
  EXPECT_EQ(documents_folder(), home + "/Documents");
  EXPECT_TRUE(default_recording_path(QDateTime::currentDateTime()).startsWith(home + "/Documents/lumivane-"));
  qputenv("HOME", kept_home);
  qputenv("XDG_CONFIG_HOME", kept_config);
  if (kept_config.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
  fs::remove_all(pattern);
}

}  // namespace
}  // namespace lumivane
