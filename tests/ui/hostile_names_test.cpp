// SPDX-License-Identifier: Apache-2.0
// Names as an attacker on the show network would send them, through every view that shows
// them: each shows its characters, none becomes markup, a copied row stays one row.
#include <gmock/gmock.h>

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QTableView>
#include <QTextDocument>
#include <QTreeView>

#include "app_fixture.h"
#include "support/e131_packet_builder.h"
#include "support/received_packets.h"
#include "ui/panels/device_section.h"
#include "ui/viewer/level_grid_canvas.h"
#include "ui/viewer/source_table_model.h"
#include "ui/viewer/universe_list_model.h"
#include "ui/viewer/viewer_window.h"
#include "ui/viewer/viewer_windows.h"
#include "wire/artnet_poll_reply.h"
#include "wire/utf8.h"

namespace lumivane {
namespace {

using testing::AppFixture;

struct Hostile {
  const char* what;
  std::string sent;       // the name's bytes as they arrive
  std::string shown;      // what every view shows of it
  std::string in_a_cell;  // its cell of a copied row
};

const std::string W63(63, 'W');  // the longest name E1.31's 64-byte field holds

const Hostile HOSTILE[] = {
    {"image from a device file", "<img src=/dev/zero>", "<img src=/dev/zero>", "<img src=/dev/zero>"},
    {"image by a relative name", "<img src=x>", "<img src=x>", "<img src=x>"},
    {"link", "<a href=\"http://x/\">update</a>", "<a href=\"http://x/\">update</a>",
     "<a href=\"http://x/\">update</a>"},
    {"style", "<style>*{font-size:90px}</style>S", "<style>*{font-size:90px}</style>S",
     "<style>*{font-size:90px}</style>S"},
    {"qt and bold", "<qt><b>BIG</b>", "<qt><b>BIG</b>", "<qt><b>BIG</b>"},
    {"font", "<font size=6 color=red>R", "<font size=6 color=red>R", "<font size=6 color=red>R"},
    {"entities", "&lt;b&gt;&amp;", "&lt;b&gt;&amp;", "&lt;b&gt;&amp;"},
    {"longest name", W63, W63, W63},
    {"tab, line feed, carriage return", "a\tb\nc\rd", "a\u2409b\u240Ac\u240Dd", "a\u2409b\u240Ac\u240Dd"},
    {"bidi override and mark", "Desk\u202Etxt\u200F", "Desk[U+202E]txt[U+200F]", "Desk[U+202E]txt[U+200F]"},
    {"ANSI escape", "\x1B]8;;http://x\x1B\\\x1B[31mred", "\u241B]8;;http://x\u241B\\\u241B[31mred",
     "\u241B]8;;http://x\u241B\\\u241B[31mred"},
    {"zero-width", "Ma\u200Bin", "Ma[U+200B]in", "Ma[U+200B]in"},
    // The decoders drop what is not UTF-8 (display/visible_text.h marks it where it reaches a view).
    {"invalid UTF-8", "bad\xFF\xC0name", "badname", "badname"},
    {"formula", "=HYPERLINK(\"http://x\",\"y\")", "=HYPERLINK(\"http://x\",\"y\")",
     "'=HYPERLINK(\"http://x\",\"y\")"},
    {"formula by minus", "-2+3", "-2+3", "'-2+3"},
    {"formula by at", "@SUM(A1)", "@SUM(A1)", "'@SUM(A1)"},
};

QString shown_of(const Hostile& name) { return QString::fromStdString(name.shown); }

// The name as the decoders hand it over.
std::string decoded(const Hostile& name) {
  return utf8_dropping_invalid(
      std::span(reinterpret_cast<const std::uint8_t*>(name.sent.data()), name.sent.size()));
}

// A tooltip as the reader sees it: the word joiners that keep it plain show nothing.
QString as_read(QString tooltip) { return tooltip.remove(QChar(0x2060)); }

UniverseId universe_of(std::size_t i) { return static_cast<UniverseId>(i + 1); }

// Every tooltip the program may show, and every label that is not plain text: a widget's own
// tooltip and each item's of every item view, expanded rows included.
void expect_nothing_is_markup(const char* where) {
  SCOPED_TRACE(where);
  for (QWidget* widget : QApplication::allWidgets()) {
    EXPECT_FALSE(Qt::mightBeRichText(widget->toolTip())) << widget->toolTip().toStdString();
    if (const auto* label = qobject_cast<QLabel*>(widget)) {
      EXPECT_TRUE(label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text()))
          << label->text().toStdString();
    }
    const auto* view = qobject_cast<QAbstractItemView*>(widget);
    if (view == nullptr || view->model() == nullptr) continue;
    const QAbstractItemModel& model = *view->model();
    const std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
      for (int row = 0; row < model.rowCount(parent); ++row) {
        for (int column = 0; column < model.columnCount(parent); ++column) {
          const QString tip = model.index(row, column, parent).data(Qt::ToolTipRole).toString();
          EXPECT_FALSE(Qt::mightBeRichText(tip)) << tip.toStdString();
        }
        walk(model.index(row, 0, parent));
      }
    };
    walk({});
  }
}

// Each name is an sACN source of a universe of its own, and the long name and report of
// an Art-Net node whose output port is patched to that universe.
class HostileNames : public AppFixture {
 protected:
  void SetUp() override {
    engine_.settings().protocol_mode.store(Protocol::sACN);
    start();
  }
  void TearDown() override { stop(); }

  void send_all() {
    for (std::size_t i = 0; i < std::size(HOSTILE); ++i) {
      testing::E131Packet packet;
      packet.cid = {0xa0, static_cast<std::uint8_t>(i), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
      packet.source_name = HOSTILE[i].sent;
      packet.universe = universe_of(i);
      packet.channels = std::vector<std::uint8_t>(512, 10);
      testing::send_to_loopback(wire_.ports[1], packet.build());
    }
  }
  void reply_all() {
    for (std::size_t i = 0; i < std::size(HOSTILE); ++i) {
      const std::string name = decoded(HOSTILE[i]);
      PollReplyInfo reply{name.substr(0, 17), name, "0x0431"};
      reply.node_report = name;
      reply.port_count = 1;
      reply.sub_switch = static_cast<std::uint8_t>(universe_of(i) >> 4);
      reply.ports[0] = {
          PORT_TYPE_OUTPUT, 0, PORT_GOOD_DATA, 0, 0, static_cast<std::uint8_t>(universe_of(i) & 15)};
      engine_.on_packet_received(testing::reply_packet(reply, "10.0.1." + std::to_string(i + 1), 100.0));
    }
  }
};

TEST_F(HostileNames, EveryViewShowsTheCharactersAndNoneIsMarkup) {
  ViewerWindow* window = panels_.viewers->open(1);
  reply_all();
  ASSERT_TRUE(testing::pump_until([&] {
    send_all();
    return window->universes_model()->rowCount() == static_cast<int>(std::size(HOSTILE));
  }));
  const SourceTableModel& sources = *window->sources_model();
  constexpr int NAME = static_cast<int>(SourceColumn::Name);
  for (std::size_t i = 0; i < std::size(HOSTILE); ++i) {
    const Hostile& name = HOSTILE[i];
    SCOPED_TRACE(name.what);
    window->select_universe(universe_of(i));
    ASSERT_EQ(sources.rowCount(), 1);
    const QModelIndex cell = sources.index(0, NAME);
    EXPECT_EQ(cell.data().toString(), shown_of(name));
    const QString name_tip = cell.data(Qt::ToolTipRole).toString();
    EXPECT_FALSE(Qt::mightBeRichText(name_tip));
    EXPECT_EQ(as_read(name_tip), shown_of(name));

    EXPECT_EQ(window->lbl_control->text(), shown_of(name) + " drives the universe");
    EXPECT_EQ(window->lbl_control->textFormat(), Qt::PlainText);
    EXPECT_EQ(as_read(window->lbl_control->toolTip()), window->lbl_control->text());
    EXPECT_EQ(window->lbl_universe->textFormat(), Qt::PlainText);
    const QString slot_tip = window->cv_levels->tooltip_text(0);
    EXPECT_FALSE(Qt::mightBeRichText(slot_tip));
    EXPECT_THAT(as_read(slot_tip).toStdString(), ::testing::HasSubstr("\"" + name.shown + "\" (sACN"));
    EXPECT_THAT(window->lbl_nodes->text().toStdString(), ::testing::HasSubstr(name.shown));
    EXPECT_EQ(window->lbl_nodes->textFormat(), Qt::PlainText);
    EXPECT_FALSE(window->windowTitle().contains('<'));

    // A copied row is one line of twelve cells, the name's cell safe for a spreadsheet.
    window->table_sources->selectRow(0);
    window->table_sources->actions().at(0)->trigger();
    const QString copied = QApplication::clipboard()->text();
    ASSERT_TRUE(copied.endsWith('\n'));
    EXPECT_EQ(copied.count('\n'), 1);
    EXPECT_FALSE(copied.contains('\r'));
    const QStringList cells = copied.chopped(1).split('\t');
    ASSERT_EQ(cells.size(), static_cast<int>(SourceColumn::Count));
    EXPECT_EQ(cells[NAME], QString::fromStdString(name.in_a_cell));
  }

  // The main window's Device List: one node per name, its report beside it.
  QTreeView& devices = *panels_.devices->tree_dev;
  ASSERT_TRUE(testing::pump_until(
      [&] { return devices.model()->rowCount() >= static_cast<int>(std::size(HOSTILE)); }));
  const QAbstractItemModel& list = *devices.model();
  for (std::size_t i = 0; i < std::size(HOSTILE); ++i) {
    const Hostile& name = HOSTILE[i];
    SCOPED_TRACE(name.what);
    const QString ip = QString("10.0.1.%1").arg(i + 1);
    int row = 0;
    while (row < list.rowCount() && list.index(row, 1).data().toString() != ip) ++row;
    ASSERT_LT(row, list.rowCount());
    EXPECT_EQ(list.index(row, 2).data().toString(), shown_of(name));
    EXPECT_EQ(list.index(row, 4).data().toString(), shown_of(name));
    const QString tip = list.index(row, 2).data(Qt::ToolTipRole).toString();
    EXPECT_FALSE(Qt::mightBeRichText(tip));
    EXPECT_THAT(as_read(tip).toStdString(), ::testing::HasSubstr("\nLong name: " + name.shown + "\n"));
  }
  devices.expandAll();
  expect_nothing_is_markup("main window and viewer");
}

// The System Log holds a name as one line of its characters.
TEST_F(HostileNames, TheSystemLogKeepsEachMessageOnItsLine) {
  for (const Hostile& name : HOSTILE) {
    SCOPED_TRACE(name.what);
    app_.log("Node: " + decoded(name) + " (end)");
    const QStringList lines = log_text().split('\n');
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_THAT(lines.back().toStdString(), ::testing::EndsWith("Node: " + name.shown + " (end)"));
  }
}

}  // namespace
}  // namespace lumivane
