// SPDX-License-Identifier: Apache-2.0
#include "ui/viewer/viewer_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSplitter>
#include <QStringList>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <span>

#include "display/control_text.h"
#include "display/viewer_text.h"
#include "display/node_text.h"
#include "ui/dark_table.h"
#include "ui/panels/section_frame.h"
#include "ui/plain_text.h"
#include "display/held_levels.h"
#include "ui/keyboard_reach.h"
#include "ui/panels/elided_label.h"
#include "ui/panels/held_overlay.h"
#include "ui/theme.h"
#include "ui/viewer/held_universe_look.h"
#include "ui/viewer/level_grid_canvas.h"
#include "ui/viewer/source_table_model.h"
#include "ui/viewer/universe_list_model.h"
#include "ui/viewer/viewer_source.h"

namespace lumivane {

namespace {

constexpr LevelFormat FORMATS[] = {LevelFormat::Decimal, LevelFormat::Percent, LevelFormat::Hex};
constexpr int ROW_HEIGHT = 20;
// Room around a cell's text: the item view's margins and focus frame on both sides.
constexpr int CELL_PADDING = 12;
// The widest text each column of the universe list holds in practice (a universe number
// of sACN's range, Art-Net's highest address, an age of under an hour), so that the list
// opens with every column readable.
constexpr std::array<const char*, static_cast<std::size_t>(UniverseColumn::Count)> LIST_WIDEST_TEXT = {
    "Art-Net", "63999", "Net 128 \u00B7 15 \u00B7 15", "8", "9999.9", "59 min 59 s ago"};
// ... and of the source table in the usual case: an address beside its colour, four bytes
// of a CID, "terminated", an age under an hour. A console's name takes the width the others
// leave (this one is the name the window opens wide enough for).
constexpr std::array<const char*, static_cast<std::size_t>(SourceColumn::Count)> SOURCE_USUAL_TEXT = {
    "255.255.255.255", "Main Console Stage Left (backup)", "a1b2c3d4", "Art-Net", "200 per-address", "63999",
    "9999.9", "99999", "99999", "terminated", "59 min 59 s ago", "59 min 59 s ago"};
// Rarer, longer texts widen their column when they show; the window opens with room for
// the widest of them too, so that one of them does not cut the name.
constexpr std::array<const char*, static_cast<std::size_t>(SourceColumn::Count)> SOURCE_RARE_TEXT = {
    "", "", "a1b2c3d4 CID conflict", "", "201 (out of range) per-address", "63999 (no sync packets)",
    "", "", "", "live, ignored by nodes", "", ""};
constexpr int NAME_COLUMN = static_cast<int>(SourceColumn::Name);
constexpr int IP_COLUMN = static_cast<int>(SourceColumn::Ip);
// The window's opening height: the grid, a few sources and several rows of the list, within a
// 1280x1024 screen with the title bar and borders a window manager adds.
constexpr int OPENING_HEIGHT = 920;
constexpr int TITLE_BAR_ROOM = 40;
constexpr int BORDER_ROOM = 16;
// The source rows the window opens with room for, before the list below takes the rest.
constexpr int SOURCE_ROWS_SHOWN = 4;

// The width a cell needs for `text`: the text, the item view's margins and, with a swatch
// (a source's colour beside its address), the swatch.
int cell_width(const QTableView& table, const QString& text, bool swatch) {
  const int swatch_width =
      swatch ? table.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &table) + CELL_PADDING / 2 : 0;
  return table.fontMetrics().horizontalAdvance(text) + CELL_PADDING + swatch_width;
}

// Gives each column the width of its heading (sort arrow included) or of its widest text,
// whichever is wider, and answers the width the table needs to show them all.
int fit_columns(QTableView& table, std::span<const char* const> widest, int swatch_column = -1) {
  table.ensurePolished();  // the style sheet sets the header's padding and the frame
  const QHeaderView& header = *table.horizontalHeader();
  int total = 0;
  for (int column = 0; column < header.count(); ++column) {
    const auto index = static_cast<std::size_t>(column);
    const int text = index < widest.size() ? cell_width(table, widest[index], column == swatch_column) : 0;
    const int width = std::max(header.sectionSizeHint(column), text);
    table.setColumnWidth(column, width);
    total += width;
  }
  // The vertical scroll bar is counted as shown: a long list must not hide the last column.
  return total + 2 * table.frameWidth() + table.verticalScrollBar()->sizeHint().width();
}

QGroupBox* panel(const QString& title, QWidget* parent) {
  return titled_section(title, numbered_section_look(), parent);
}

}  // namespace

ViewerWindow::ViewerWindow(const ViewerSource& source, LogSink log, UniverseId universe, QWidget* parent)
    : QWidget(parent, Qt::Window), source_(source), log_(std::move(log)), universe_(universe) {
  setAttribute(Qt::WA_DeleteOnClose);
  setAutoFillBackground(true);
  QPalette background = palette();
  background.setColor(QPalette::Window, QColor(BG_MAIN));
  background.setColor(QPalette::WindowText, QColor(TEXT_CAPTION));
  setPalette(background);
  setFont(ui_font(Face::Arial, 9));

  universes_ = new UniverseListModel(this);
  sources_ = new SourceTableModel(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(6);
  layout->addWidget(build_top_bar());
  // Eight sources with long names would otherwise widen the window as they come: cut
  // with "…", whole in the hover.
  lbl_control = new ElidedLabel(this);
  lbl_control->setFont(ui_font(Face::Arial, 9));
  lbl_control->setStyleSheet(QString("color: %1; background: transparent;").arg(TEXT_BRIGHT));
  lbl_control->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  lbl_control->setAccessibleName("Who controls the universe");
  layout->addWidget(lbl_control);
  // Why the universe's multicast may not arrive: a line of its own under the sources' line,
  // wrapped at a word where the window is narrow, never cut.
  lbl_reception = caption("", COLOR_SELECTED, ui_font(Face::Arial, 9, true), this);
  lbl_reception->setWordWrap(true);
  lbl_reception->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
  lbl_reception->setAccessibleName("Multicast reception");
  lbl_reception->hide();
  layout->addWidget(lbl_reception);
  lbl_hold = make_hold_line(this);
  layout->addWidget(lbl_hold);
  cv_levels = new LevelGridCanvas(this);
  cv_levels->setAccessibleName("Levels of the shown universe");
  layout->addWidget(cv_levels, 0, Qt::AlignHCenter);

  // The sources run the window's whole width under the grid: a dozen columns and a console's
  // name fit a 1280 px screen only there. The universe list and the counters share the row
  // below; a splitter between them lets either have more of the height.
  auto* lower = new QSplitter(Qt::Vertical, this);
  lower->setChildrenCollapsible(false);
  QWidget* sources = build_sources();
  auto* bottom = new QSplitter(Qt::Horizontal, lower);
  bottom->setChildrenCollapsible(false);
  QWidget* list = build_universe_list();
  QWidget* right = build_nodes_and_drops();
  lower->addWidget(sources);
  lower->addWidget(bottom);
  bottom->addWidget(list);
  bottom->addWidget(right);
  layout->addWidget(lower, 1);

  timer_.setInterval(REFRESH_INTERVAL);
  connect(&timer_, &QTimer::timeout, this, [this] { refresh(); });
  open_at_readable_size(*lower, *bottom);
  chain_tab_in_reading_order(this);  // top to bottom: the format and Copy, the grid, the sources, the list
  select_universe(universe);
}

void ViewerWindow::open_at_readable_size(QSplitter& lower, QSplitter& bottom) {
  // The list opens as wide as its columns need and the counters take the rest. The window
  // opens wide enough for the columns of both tables, a long console name included, as far
  // as the screen allows, and always for the list's; a narrower window cuts the names first.
  // Both tables sit in the same kind of titled box, so the list's box tells the frame around
  // either.
  QWidget& sources = *lower.widget(0);
  QWidget& list = *bottom.widget(0);
  QWidget& right = *bottom.widget(1);
  const int box_frame = list.sizeHint().width() - table_universes->sizeHint().width();
  const int list_width = fit_columns(*table_universes, LIST_WIDEST_TEXT) + box_frame;
  const int sources_width = fit_columns(*table_sources, SOURCE_USUAL_TEXT, IP_COLUMN) + box_frame;
  int rare_growth = 0;
  for (int column = 0; column < table_sources->horizontalHeader()->count(); ++column) {
    source_widths_.push_back(table_sources->columnWidth(column));
    const int rare = cell_width(*table_sources, SOURCE_RARE_TEXT.at(static_cast<std::size_t>(column)), false);
    rare_growth = std::max(rare_growth, rare - table_sources->columnWidth(column));
  }
  table_sources->horizontalHeader()->setMinimumSectionSize(cell_width(*table_sources, "Main", false));
  const QMargins margins = layout()->contentsMargins();
  const int list_readable =
      margins.left() + list_width + bottom.handleWidth() + right.minimumSizeHint().width() + margins.right();
  const int all_readable =
      std::max(list_readable, margins.left() + sources_width + rare_growth + margins.right());
  const QRect screen_room =
      screen() != nullptr ? screen()->availableGeometry() : QRect(0, 0, all_readable, OPENING_HEIGHT + TITLE_BAR_ROOM);
  // Room for a few sources under the grid; the list below takes what is left.
  const int sources_height = sources.sizeHint().height() - table_sources->sizeHint().height() +
                             table_sources->horizontalHeader()->sizeHint().height() +
                             SOURCE_ROWS_SHOWN * ROW_HEIGHT + 2 * table_sources->frameWidth();
  resize(std::max({sizeHint().width(), list_readable, std::min(all_readable, screen_room.width() - BORDER_ROOM)}),
         std::max(minimumSizeHint().height(), std::min(OPENING_HEIGHT, screen_room.height() - TITLE_BAR_ROOM)));
  lower.setStretchFactor(0, 0);
  lower.setStretchFactor(1, 1);
  bottom.setStretchFactor(0, 0);
  bottom.setStretchFactor(1, 1);
  layout()->activate();  // the splitters' own sizes are known once the layout has run
  lower.setSizes({sources_height, std::max(1, lower.height() - lower.handleWidth() - sources_height)});
  bottom.setSizes({list_width, std::max(1, bottom.width() - bottom.handleWidth() - list_width)});
}

QWidget* ViewerWindow::build_top_bar() {
  auto* bar = new QWidget(this);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  lbl_universe = caption("", TEXT_BRIGHT, ui_font(Face::Arial, 10, true), bar);
  row->addWidget(lbl_universe);
  row->addStretch(1);
  row->addWidget(caption("Levels:", TEXT_CAPTION, ui_font(Face::Arial, 9), bar));
  combo_format = new QComboBox(bar);
  for (const LevelFormat format : FORMATS)
    combo_format->addItem(QString::fromStdString(std::string(level_format_name(format))));
  combo_format->setFont(ui_font(Face::Arial, 9));
  combo_format->setAccessibleName("Level format");
  set_plain_tooltip(*combo_format, "How the grid writes the levels: decimal (0-255), percent or hex");
  connect(combo_format, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0 && index < static_cast<int>(std::size(FORMATS))) cv_levels->set_format(FORMATS[index]);
  });
  row->addWidget(combo_format);
  row->addSpacing(10);
  btn_copy = new QPushButton("Copy", bar);
  btn_copy->setFont(ui_font(Face::Arial, 9));
  btn_copy->setCursor(Qt::PointingHandCursor);
  // The flat look draws no focus frame of its own; the keyboard's place must show.
  btn_copy->setStyleSheet(
      flat_button_style(BG_FIELD, TEXT_BRIGHT, btn_copy->font()) +
      QString("QPushButton:focus { border: 1px solid %1; padding: 2px 5px; }").arg(COLOR_HIGHLIGHT));
  set_plain_tooltip(*btn_copy, "Copies the levels as channel<TAB>level lines, for a spreadsheet");
  btn_copy->setAccessibleName("Copy levels");
  connect(btn_copy, &QPushButton::clicked, this, [this] { copy_levels(); });
  row->addWidget(btn_copy);
  return bar;
}

QWidget* ViewerWindow::build_universe_list() {
  QGroupBox* box = panel("Universes", this);
  QWidget* body = section_body(*box, 5);
  auto* column = section_column(body);
  check_active = check_button("Active only", TEXT_CAPTION, ui_font(Face::Arial, 9), body);
  check_active->setFocusPolicy(Qt::StrongFocus);  // the viewer is used from the keyboard too
  set_plain_tooltip(*check_active, "Lists only the universes that have a live source");
  check_active->setAccessibleName("Active universes only");
  connect(check_active, &QCheckBox::toggled, this, [this](bool on) {
    universes_->set_active_only(on);
    select_row_of_universe();
  });
  column->addWidget(check_active);
  column->addSpacing(4);
  table_universes = dark_table(universes_, body, ROW_HEIGHT, COLOR_HIGHLIGHT);
  table_universes->setSortingEnabled(true);
  table_universes->sortByColumn(static_cast<int>(UniverseColumn::Universe), Qt::AscendingOrder);
  table_universes->horizontalHeader()->setSortIndicatorShown(true);
  table_universes->setAccessibleName("Universes");
  table_universes->setAccessibleDescription(
      "Every universe heard this run; the arrow keys choose the universe the window shows");
  // A chosen row shows its universe, whether clicked, entered or reached with the arrow
  // keys. Rows the window makes current itself choose nothing: its reselection after a
  // refresh, and the first row an item view makes current when it gains the focus without
  // a current row, which every sort leaves it (a heading click once turned universe 2
  // into 256, the first row of a descending sort).
  const auto show_row = [this](const QModelIndex& index) {
    if (placing_row_) return;
    const auto universe = universes_->universe_at(index.row());
    if (universe && *universe != universe_) select_universe(*universe);
  };
  // A sort or filter rebuilds the rows: the shown universe's row is chosen again at once,
  // not at the next refresh, which never comes while the monitor is stopped.
  connect(universes_, &QAbstractItemModel::modelReset, this, [this] { select_row_of_universe(); });
  table_universes->installEventFilter(this);
  connect(table_universes, &QTableView::clicked, this, show_row);
  connect(table_universes, &QTableView::activated, this, show_row);
  connect(table_universes->selectionModel(), &QItemSelectionModel::currentRowChanged, this, show_row);
  column->addWidget(table_universes, 1);
  return box;
}

QWidget* ViewerWindow::build_sources() {
  QGroupBox* sources_box = panel("Sources", this);
  auto* sources_column = section_column(section_body(*sources_box, 5));
  table_sources = dark_table(sources_, sources_box, ROW_HEIGHT, COLOR_HIGHLIGHT);
  // The name takes the width the other columns leave; a name cut short shows whole in its
  // hover, and the other columns keep their texts whole.
  QHeaderView& header = *table_sources->horizontalHeader();
  header.setStretchLastSection(false);
  header.setSectionResizeMode(NAME_COLUMN, QHeaderView::Stretch);
  table_sources->setTextElideMode(Qt::ElideRight);
  auto* copy_rows = new QAction("Copy", table_sources);
  copy_rows->setShortcut(QKeySequence::Copy);
  copy_rows->setShortcutContext(Qt::WidgetShortcut);
  connect(copy_rows, &QAction::triggered, this, [this] { copy_sources(); });
  table_sources->addAction(copy_rows);
  table_sources->setContextMenuPolicy(Qt::ActionsContextMenu);
  table_sources->setFocusPolicy(Qt::StrongFocus);
  table_sources->setAccessibleName("Sources");
  table_sources->setAccessibleDescription("The sources of the shown universe; Ctrl+C copies the chosen rows");
  sources_column->addWidget(table_sources);
  return sources_box;
}

QWidget* ViewerWindow::build_nodes_and_drops() {
  auto* right = new QWidget(this);
  auto* column = new QVBoxLayout(right);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  QGroupBox* nodes_box = panel("Art-Net Nodes Patched Here", right);
  auto* nodes_column = section_column(section_body(*nodes_box, 5));
  lbl_nodes = caption("", TEXT_BRIGHT, ui_font(Face::Arial, 9), nodes_box);
  nodes_column->addWidget(lbl_nodes);
  column->addWidget(nodes_box);

  QGroupBox* drops_box = panel("Dropped Datagrams (This Run)", right);
  QWidget* drops_body = section_body(*drops_box, 5);
  auto* grid = new QGridLayout(drops_body);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(2);
  // The reasons in rows of three: narrow enough to leave the list its width.
  constexpr int PER_ROW = 3;
  for (std::size_t i = 0; i < lbl_drops.size(); ++i) {
    const int row = static_cast<int>(i) / PER_ROW;
    const int pair = static_cast<int>(i) % PER_ROW;
    const auto reason = static_cast<DropReason>(i);
    const QString name = QString::fromStdString(std::string(drop_reason_text(reason)));
    QLabel* reason_caption = caption(name + ":", TEXT_MUTED, drops_body);
    grid->addWidget(reason_caption, row, pair * 2);
    lbl_drops[i] = caption("0", TEXT_BRIGHT, ui_font(Face::Arial, 9, true), drops_body);
    lbl_drops[i]->setMinimumWidth(char_width(*lbl_drops[i], 6));
    lbl_drops[i]->setAccessibleName("Dropped, " + name);
    if (reason == DropReason::ReceiveBufferFull) {
      // The only count of datagrams this program never saw: the machine lost them.
      for (QLabel* label : {reason_caption, lbl_drops[i]}) {
        set_plain_tooltip(*label,
                          "Datagrams the system dropped before this program could read them: the "
                          "socket's receive buffer was full.");
      }
    }
    grid->addWidget(lbl_drops[i], row, pair * 2 + 1);
  }
  // Polls are understood, not dropped; counted here so that a controller's (or this
  // machine's own) polls show where a technician looks for what arrived and went nowhere.
  const int polls_row = (static_cast<int>(lbl_drops.size()) + PER_ROW - 1) / PER_ROW;
  QLabel* polls_caption = caption("ArtPolls heard:", TEXT_MUTED, drops_body);
  set_plain_tooltip(*polls_caption,
                    "Controllers asking nodes to reply, this machine's own polls included; not dropped.");
  grid->addWidget(polls_caption, polls_row, 0);
  lbl_polls = caption("0", TEXT_BRIGHT, ui_font(Face::Arial, 9, true), drops_body);
  lbl_polls->setMinimumWidth(char_width(*lbl_polls, 6));
  grid->addWidget(lbl_polls, polls_row, 1);
  column->addWidget(drops_box);
  column->addStretch(1);  // the list beside takes the height, these keep theirs
  return right;
}

void ViewerWindow::select_universe(UniverseId universe) {
  universe_ = universe;
  setWindowTitle(QString("%1 - Universe %2").arg(APP_NAME).arg(universe));
  refresh();
}

void ViewerWindow::show_running(bool running) {
  if (running) {
    refresh();
    timer_.start();
  } else {
    timer_.stop();  // the last view stays as it is
  }
}

void ViewerWindow::refresh() {
  try {
    const double now = source_.now();
    const HoldMarks held = source_.hold_marks();
    show_hold_line(*lbl_hold, held, universe_);
    universes_->set_hold_marks(held);
    universes_->set_rows(source_.universe_summaries(), now);
    select_row_of_universe();
    std::optional<UniverseDetail> detail = source_.universe_detail(universe_);
    show_heading(detail);
    lbl_control->set_whole_text(outside_text(control_text(detail, now)));
    // A universe outside the joined groups would otherwise just look empty.
    const auto reception = group_membership_text(universe_, source_.group_membership(universe_));
    set_plain_text(*lbl_reception, reception ? QString::fromStdString(*reception) : QString());
    lbl_reception->setVisible(reception.has_value());  // the line above is whole when all is well
    show_patched_nodes(detail);
    sources_->set_sources(detail ? detail->sources : std::vector<SourceView>{}, now);
    widen_source_columns();
    if (detail) {
      const auto held = levels_held_since(*detail);
      cv_levels->set_held(held ? held_since_text(now - *held, source_.replay_time_ns()) : QString());
      cv_levels->show_detail(std::move(*detail));
    } else {
      cv_levels->set_held({});
      cv_levels->show_nothing();
    }
    const DropCounts drops = source_.drop_counts();
    for (std::size_t i = 0; i < lbl_drops.size(); ++i) lbl_drops[i]->setText(QString::number(drops[i]));
    lbl_polls->setText(QString::number(source_.polls_heard()));
    last_failure_.clear();
  } catch (const std::exception& failure) {
    report(std::string("Viewer: refresh failed: ") + failure.what());
  }
}

void ViewerWindow::widen_source_columns() {
  for (int column = 0; column < static_cast<int>(source_widths_.size()); ++column) {
    if (column == NAME_COLUMN) continue;
    int widest = 0;
    for (int row = 0; row < sources_->rowCount(); ++row) {
      const QModelIndex cell = sources_->index(row, column);
      const bool swatch = sources_->data(cell, Qt::DecorationRole).isValid();
      widest = std::max(widest, cell_width(*table_sources, cell.data().toString(), swatch));
    }
    // Only past the widest it has had: a column the operator narrowed stays so until a
    // wider text comes, and no column shrinks back as values change.
    auto& width = source_widths_[static_cast<std::size_t>(column)];
    if (widest <= width) continue;
    width = widest;
    table_sources->setColumnWidth(column, width);
  }
}

void ViewerWindow::show_heading(const std::optional<UniverseDetail>& detail) {
  QString heading = outside_text(viewer_heading_text(universe_, detail));
  if (source_.had_recent_events(universe_)) heading += "  ● events in the last minute (Ctrl+E)";
  set_plain_text(*lbl_universe, heading);
}

void ViewerWindow::show_patched_nodes(const std::optional<UniverseDetail>& detail) {
  const bool has_data = detail && std::ranges::any_of(detail->sources, is_live);
  QStringList lines;
  for (const PatchedPort& port : source_.patched_ports(universe_)) {
    lines << outside_text(patched_port_text(port, has_data));
  }
  set_plain_text(*lbl_nodes,
                 lines.isEmpty() ? "No node that answered a poll outputs this universe." : lines.join('\n'));
}

bool ViewerWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched != table_universes || event->type() != QEvent::FocusIn) return QWidget::eventFilter(watched, event);
  // Handled here so that the row the view makes current on gaining the focus is not taken
  // for the operator's choice.
  const QScopedValueRollback placing(placing_row_, true);
  static_cast<QObject*>(table_universes)->event(event);
  return true;
}

void ViewerWindow::select_row_of_universe() {
  const QScopedValueRollback placing(placing_row_, true);
  QItemSelectionModel* selection = table_universes->selectionModel();
  const auto row = universes_->row_of(universe_);
  if (!row) {
    selection->clearSelection();
    return;
  }
  const QModelIndex first = universes_->index(*row, 0);
  if (selection->isRowSelected(*row)) return;
  selection->select(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  selection->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
}

void ViewerWindow::copy_levels() {
  const DmxFrame& frame = cv_levels->shown().frame;
  if (frame.empty()) {
    report("Viewer: nothing to copy, universe " + std::to_string(universe_) + " has not been received");
    return;
  }
  QClipboard* clipboard = QApplication::clipboard();
  if (clipboard == nullptr) {
    report("Viewer: Copy failed: no clipboard");
    return;
  }
  clipboard->setText(QString::fromStdString(levels_clipboard_text(frame)));
  if (log_) log_("Viewer: copied the levels of universe " + std::to_string(universe_));
}

void ViewerWindow::copy_sources() {
  std::vector<int> rows;
  for (const QModelIndex& index : table_sources->selectionModel()->selectedRows()) rows.push_back(index.row());
  std::ranges::sort(rows);
  if (rows.empty()) return;
  QClipboard* clipboard = QApplication::clipboard();
  if (clipboard == nullptr) {
    report("Viewer: Copy failed: no clipboard");
    return;
  }
  clipboard->setText(QString::fromStdString(sources_->clipboard_text(rows)));
}

void ViewerWindow::report(const std::string& what) {
  if (what == last_failure_) return;
  last_failure_ = what;
  if (log_) log_(what);
}

}  // namespace lumivane
