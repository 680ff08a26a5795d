// SPDX-License-Identifier: Apache-2.0
// The Events window on the monitor's events and on a replayed capture's.
#include <QLabel>
#include <QSpinBox>
#include <QTableView>
#include <fstream>

#include "app_fixture.h"
#include "capture/capture_player.h"
#include "events/show_traffic.h"
#include "support/temp_folder.h"
#include "ui/events/event_table_model.h"
#include "ui/events/event_timeline.h"
#include "ui/events/events_window.h"
#include "ui/panels/grid_canvas.h"
#include "ui/panels/traffic_section.h"
#include "ui/theme.h"
#include "ui/viewer/viewer_window.h"
#include "ui/viewer/viewer_windows.h"

namespace lumivane {
namespace {

using namespace testing;

class EventsWindowTest : public AppFixture {
 protected:
  TempFolder folder_{"events-window"};
  std::vector<std::string> clips_opened_;

  EventsWindowTest() {
    app_.open_clip_elsewhere = [this](const std::string& path) { clips_opened_.push_back(path); };
  }

  // Three incidents in the live store: a glitch from a desk whose name is markup, a source
  // lost on universe 5 and a node gone.
  void add_live_events() {
    auto& store = *engine_.event_store();
    EventSource desk;
    desk.protocol = Protocol::sACN;
    desk.ip = 0x0A000001;
    desk.name = "<b>Desk</b> <img src=/dev/zero>";
    Event glitch = event_of(100.5, EventKind::Glitch, 2, store.intern(desk));
    glitch.channel = 31;
    glitch.before = 200;
    glitch.after = 0;
    store.add(glitch);
    store.add(event_of(101.0, EventKind::SourceLost, 5, store.intern(desk)));
    EventSource node;
    node.ip = 0x0A000014;
    node.name = "Node 7";
    Event gone = event_of(102.0, EventKind::NodeGone, 0, store.intern(node));
    gone.has_universe = false;
    store.add(gone);
  }

  std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

TEST_F(EventsWindowTest, ListsFiltersSelectsOpensClipsAndExportsTheLiveEvents) {
  add_live_events();
  app_.btn_events->click();
  EventsWindow* window = app_.events_window();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->isVisible());
  EventTableModel& model = *window->model();
  ASSERT_TRUE(pump_until([&] { return model.rowCount() == 3; }));

  // Names from the network are plain text in every cell and in the detail.
  EXPECT_EQ(model.data(model.index(0, EventTableModel::Kind), Qt::DisplayRole).toString(), "glitch");
  EXPECT_EQ(model.data(model.index(0, EventTableModel::Channel), Qt::DisplayRole).toString(), "31");
  EXPECT_TRUE(model.data(model.index(0, EventTableModel::Source), Qt::DisplayRole).toString().contains("<b>Desk</b>"));
  EXPECT_FALSE(Qt::mightBeRichText(model.data(model.index(0, EventTableModel::Source), Qt::ToolTipRole).toString()));
  EXPECT_EQ(window->lbl_detail->textFormat(), Qt::PlainText);

  // The timeline: universes 2 and 5, and the node in a lane of its own.
  EXPECT_EQ(window->timeline->lanes().universes, (std::vector<UniverseId>{2, 5}));
  EXPECT_TRUE(window->timeline->lanes().other_lane);

  // Filters: a kind, a universe, a source's text.
  window->combo_kind->setCurrentIndex(window->combo_kind->findText("source_lost"));
  EXPECT_EQ(model.rowCount(), 1);
  window->combo_kind->setCurrentIndex(0);
  window->edit_universe->setText("2");
  EXPECT_EQ(model.rowCount(), 1);
  window->edit_universe->clear();
  window->edit_source->setText("node 7");
  ASSERT_EQ(model.rowCount(), 1);
  EXPECT_EQ(model.event_of(0).event.kind, EventKind::NodeGone);
  window->edit_source->clear();
  ASSERT_EQ(model.rowCount(), 3);

  // A click on a mark of the timeline selects its event; the detail says what happened.
  EventTimeline& timeline = *window->timeline;
  pump_for(50ms);
  const QPoint lost_mark(static_cast<int>(timeline.column_of(101.0)), timeline.row_of_lane(1));
  press(&timeline, lost_mark);
  ASSERT_TRUE(window->selected_event());
  EXPECT_EQ(window->selected_event()->event.kind, EventKind::SourceLost);
  EXPECT_TRUE(window->lbl_detail->text().contains("source_lost  universe 5"));
  EXPECT_FALSE(window->btn_open_clip->isEnabled()) << "no clip was saved around it";

  // A clip around the glitch: Open clip replays it elsewhere.
  const std::string clip = (folder_.path() / "clip-glitch-u2.pcapng").string();
  engine_.live_clips().index()->add({clip, 95.5, 105.5, {2}});
  window->table->selectRow(0);
  ASSERT_TRUE(window->btn_open_clip->isEnabled());
  EXPECT_TRUE(window->lbl_detail->text().contains(QString::fromStdString(clip)));
  window->btn_open_clip->click();
  EXPECT_EQ(clips_opened_, std::vector<std::string>{clip});

  // Newer events come in at the bottom.
  engine_.event_store()->add(event_of(103.0, EventKind::UniverseDark, 9));
  window->take_new_events();
  ASSERT_EQ(model.rowCount(), 4);
  EXPECT_EQ(model.event_of(3).event.kind, EventKind::UniverseDark);

  // Export: what is listed, whole.
  window->combo_kind->setCurrentIndex(window->combo_kind->findText("glitch"));
  const std::string csv = (folder_.path() / "events.csv").string();
  const std::string json = (folder_.path() / "events.jsonl").string();
  ASSERT_EQ(window->export_to(QString::fromStdString(csv), EventsWindow::ExportForm::Csv), std::nullopt);
  ASSERT_EQ(window->export_to(QString::fromStdString(json), EventsWindow::ExportForm::JsonLines), std::nullopt);
  const auto csv_lines = lines_of(csv);
  ASSERT_EQ(csv_lines.size(), 2u);
  EXPECT_EQ(csv_lines[0], event_csv_header());
  const auto json_lines = lines_of(json);
  ASSERT_EQ(json_lines.size(), 1u);
  EXPECT_NE(json_lines[0].find(R"("kind":"glitch")"), std::string::npos);
  EXPECT_NE(json_lines[0].find(R"("name":"<b>Desk</b> <img src=/dev/zero>")"), std::string::npos);

  // The ring's size, for the next START.
  window->spin_ring_mb->setValue(64);
  EXPECT_EQ(engine_.live_clips().recent_bytes(), 64u << 20);
}

// A replayed capture's events are found ahead of the replay, and selecting one moves the
// replay to two seconds before it.
TEST_F(EventsWindowTest, ACapturesEventsFillTheWindowAndSelectingOneSeeksTheReplay) {
  ShowScript script;
  script.change = [](StreamFrame& frame) {
    if (frame.stream == 0 && frame.time >= 5.0 && frame.time < 5.0 + FRAME_SECONDS) frame.levels[30] = 0;
  };
  auto entries = show_traffic(8, script);
  for (CaptureEntry& entry : entries) {  // to the ports the engine listens on
    auto& port = entry.endpoints.destination_port;
    port = port == SACN_PORT ? wire_.ports[1] : wire_.ports[0];
  }
  const std::string path = (folder_.path() / "show.pcapng").string();
  write_bytes(path, pcapng_bytes(entries));

  ASSERT_EQ(app_.replay_capture(path), std::nullopt);
  EventsWindow* window = app_.open_events_window();
  ASSERT_TRUE(window->showing_capture());
  EventTableModel& model = *window->model();
  window->combo_kind->setCurrentIndex(window->combo_kind->findText("glitch"));
  ASSERT_TRUE(pump_until([&] { return model.rowCount() == 1; }, 10s)) << window->lbl_status->text().toStdString();
  EXPECT_NEAR(model.event_of(0).event.time, 5.0, FRAME_SECONDS * 2);
  EXPECT_EQ(model.event_of(0).event.channel, 31);
  EXPECT_TRUE(window->lbl_status->text().contains("events in 8.0 s"));
  EXPECT_EQ(model.data(model.index(0, EventTableModel::Time), Qt::DisplayRole).toString().left(8), "00:00:05");

  CapturePlayer* player = engine_.capture_player();
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(pump_until([&] { return !player->status().scanning; }));
  player->pause();
  window->table->selectRow(0);
  ASSERT_TRUE(pump_until([&] {
    const auto position = player->status().position_ns;
    return position >= show_ns(2.9) && position <= show_ns(3.1);
  })) << player->status().position_ns - SHOW_START_NS;
  EXPECT_FALSE(window->btn_open_clip->isEnabled()) << "the capture is the clip";

  stop();
  start();
  EXPECT_FALSE(window->showing_capture()) << "START shows the live events again";
}

// A universe with events in the last minute is marked on its Universe square, on its
// Sub-Net's square and in its viewer's heading; the marks go a minute after its last event.
TEST_F(EventsWindowTest, UniversesWithEventsInTheLastMinuteAreMarked) {
  start();
  clock_.set(1000);
  engine_.event_store()->add(event_of(990, EventKind::Glitch, 19));  // Sub-Net 1, Universe 3
  press(panels_.traffic->cv_sub, centre_of(1));
  const auto marked = [](GridCanvas* grid) {
    std::vector<int> squares;
    for (int i = 0; i < GRID_SQUARES; ++i) {
      if (grid->rects()[static_cast<std::size_t>(i)].marked) squares.push_back(i);
    }
    return squares;
  };
  ASSERT_TRUE(pump_until([&] { return marked(panels_.traffic->cv_uni) == std::vector<int>{3}; }));
  EXPECT_EQ(marked(panels_.traffic->cv_sub), std::vector<int>{1});
  const QImage image = panels_.traffic->cv_uni->grab().toImage();
  const Rect square = grid_square(3);
  EXPECT_EQ(image.pixelColor(square.x + square.width - 3, square.y + 3), QColor(COLOR_EVENT_MARK));
  EXPECT_NE(image.pixelColor(grid_square(4).x + grid_square(4).width - 3, grid_square(4).y + 3), QColor(COLOR_EVENT_MARK));

  ViewerWindow* viewer = panels_.viewers->open(19);
  ASSERT_TRUE(pump_until([&] { return viewer->lbl_universe->text().contains("events in the last minute"); }));
  ViewerWindow* quiet = panels_.viewers->open(20);
  pump_for(100ms);
  EXPECT_FALSE(quiet->lbl_universe->text().contains("events in the last minute"));

  clock_.set(1051);  // a minute after the event
  ASSERT_TRUE(pump_until([&] { return marked(panels_.traffic->cv_uni).empty(); }));
  EXPECT_TRUE(marked(panels_.traffic->cv_sub).empty());
  ASSERT_TRUE(pump_until([&] { return !viewer->lbl_universe->text().contains("events in the last minute"); }));
  stop();
}

}  // namespace
}  // namespace lumivane
