// SPDX-License-Identifier: Apache-2.0
#include "ui/viewer/viewer_window.h"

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
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "display/viewer_text.h"
#include "ui/viewer/viewer_source.h"
#include "ui/viewer/level_grid_canvas.h"
#include "ui/viewer/source_table_model.h"
#include "ui/viewer/universe_list_model.h"
#include "ui/panels/section_frame.h"
#include "ui/theme.h"

namespace lumivane {

namespace {

constexpr LevelFormat FORMATS[] = {LevelFormat::Decimal, LevelFormat::Percent, LevelFormat::Hex};
constexpr int ROW_HEIGHT = 20;

// The main window's dark panels carried over to tables: canvas background, grey headings.
QString table_style() {
  return QString(
             "QTableView { background: %1; color: %4; gridline-color: %2; border: 1px solid %5; "
             "selection-background-color: %6; selection-color: %7; }"
             "QHeaderView::section { background: %2; color: %8; border: none; border-right: 1px solid %3; "
             "border-bottom: 1px solid %3; padding: 2px 4px; }"
             "QTableCornerButton::section { background: %2; border: none; }")
      .arg(BG_CANVAS, BG_PANEL, BG_MAIN, TEXT_BRIGHT, LINE_SECTION, TABLE_SELECTED_BG, TABLE_SELECTED_TEXT,
           TEXT_CAPTION);
}

QTableView* themed_table(QAbstractItemModel* model, QWidget* parent) {
  auto* table = new QTableView(parent);
  table->setModel(model);
  table->setStyleSheet(table_style());
  table->setFont(ui_font(Face::Arial, 9));
  table->horizontalHeader()->setFont(ui_font(Face::Arial, 9, true));
  table->verticalHeader()->hide();
  // Fixed row heights let the view place 32 768 rows without measuring any of them.
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->verticalHeader()->setDefaultSectionSize(ROW_HEIGHT);
  table->horizontalHeader()->setStretchLastSection(true);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setWordWrap(false);
  return table;
}

QGroupBox* panel(const QString& title, QWidget* parent) {
  return titled_section(title, numbered_section_look(), parent);
}

}  // namespace

ViewerWindow::ViewerWindow(const ViewerSource& source, LogSink log, UniverseId universe,
                                 QWidget* parent)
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
  cv_levels = new LevelGridCanvas(this);
  layout->addWidget(cv_levels, 0, Qt::AlignHCenter);

  auto* lower = new QSplitter(Qt::Horizontal, this);
  lower->setChildrenCollapsible(false);
  lower->addWidget(build_universe_list());
  lower->addWidget(build_sources_and_drops());
  lower->setStretchFactor(0, 2);
  lower->setStretchFactor(1, 3);
  layout->addWidget(lower, 1);

  timer_.setInterval(REFRESH_INTERVAL);
  connect(&timer_, &QTimer::timeout, this, [this] { refresh(); });
  // Wider than the grid, so that the list shows its columns whole beside the sources.
  resize(std::max(sizeHint().width(), 1120), 860);
  select_universe(universe);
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
  combo_format->setFocusPolicy(Qt::NoFocus);
  connect(combo_format, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0 && index < static_cast<int>(std::size(FORMATS))) cv_levels->set_format(FORMATS[index]);
  });
  row->addWidget(combo_format);
  row->addSpacing(10);
  btn_copy = new QPushButton("Copy", bar);
  btn_copy->setFont(ui_font(Face::Arial, 9));
  btn_copy->setFocusPolicy(Qt::NoFocus);
  btn_copy->setCursor(Qt::PointingHandCursor);
  btn_copy->setStyleSheet(flat_button_style(BG_FIELD, TEXT_BRIGHT, btn_copy->font()));
  btn_copy->setToolTip("Copies the levels as channel<TAB>level lines, for a spreadsheet");
  connect(btn_copy, &QPushButton::clicked, this, [this] { copy_levels(); });
  row->addWidget(btn_copy);
  return bar;
}

QWidget* ViewerWindow::build_universe_list() {
  QGroupBox* box = panel("Universes", this);
  QWidget* body = section_body(*box, 5);
  auto* column = section_column(body);
  check_active = check_button("Active only", TEXT_CAPTION, ui_font(Face::Arial, 9), body);
  connect(check_active, &QCheckBox::toggled, this, [this](bool on) {
    universes_->set_active_only(on);
    select_row_of_universe();
  });
  column->addWidget(check_active);
  column->addSpacing(4);
  table_universes = themed_table(universes_, body);
  table_universes->setSortingEnabled(true);
  table_universes->sortByColumn(static_cast<int>(UniverseColumn::Universe), Qt::AscendingOrder);
  table_universes->horizontalHeader()->setSortIndicatorShown(true);
  const int widths[] = {58, 64, 80, 58, 70};
  for (int i = 0; i < static_cast<int>(std::size(widths)); ++i) table_universes->setColumnWidth(i, widths[i]);
  // A chosen row shows its universe; the reselection after a refresh chooses nothing new.
  connect(table_universes, &QTableView::clicked, this, [this](const QModelIndex& index) {
    if (const auto universe = universes_->universe_at(index.row())) select_universe(*universe);
  });
  connect(table_universes, &QTableView::activated, this, [this](const QModelIndex& index) {
    if (const auto universe = universes_->universe_at(index.row())) select_universe(*universe);
  });
  column->addWidget(table_universes, 1);
  return box;
}

QWidget* ViewerWindow::build_sources_and_drops() {
  auto* right = new QWidget(this);
  auto* column = new QVBoxLayout(right);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  QGroupBox* sources_box = panel("Sources", right);
  auto* sources_column = section_column(section_body(*sources_box, 5));
  table_sources = themed_table(sources_, sources_box);
  const int widths[] = {96, 110, 70, 58, 80, 66, 72, 48, 70, 80};
  for (int i = 0; i < static_cast<int>(std::size(widths)); ++i) table_sources->setColumnWidth(i, widths[i]);
  sources_column->addWidget(table_sources);
  column->addWidget(sources_box, 1);

  QGroupBox* drops_box = panel("Dropped Datagrams (This Run)", right);
  QWidget* drops_body = section_body(*drops_box, 5);
  auto* grid = new QGridLayout(drops_body);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(2);
  constexpr int PER_ROW = 4;
  for (std::size_t i = 0; i < lbl_drops.size(); ++i) {
    const int row = static_cast<int>(i) / PER_ROW;
    const int pair = static_cast<int>(i) % PER_ROW;
    const auto reason = static_cast<DropReason>(i);
    grid->addWidget(
        caption(QString::fromStdString(std::string(drop_reason_text(reason))) + ":", TEXT_MUTED, drops_body),
        row, pair * 2);
    lbl_drops[i] = caption("0", TEXT_BRIGHT, ui_font(Face::Arial, 9, true), drops_body);
    lbl_drops[i]->setMinimumWidth(char_width(*lbl_drops[i], 6));
    grid->addWidget(lbl_drops[i], row, pair * 2 + 1);
  }
  column->addWidget(drops_box);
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
    universes_->set_rows(source_.universe_summaries(), now);
    select_row_of_universe();
    std::optional<UniverseDetail> detail = source_.universe_detail(universe_);
    show_heading(detail);
    sources_->set_sources(detail ? detail->sources : std::vector<SourceView>{}, now);
    if (detail) {
      cv_levels->show_detail(std::move(*detail));
    } else {
      cv_levels->show_nothing();
    }
    const DropCounts drops = source_.drop_counts();
    for (std::size_t i = 0; i < lbl_drops.size(); ++i) lbl_drops[i]->setText(QString::number(drops[i]));
    last_failure_.clear();
  } catch (const std::exception& failure) {
    report(std::string("Viewer: refresh failed: ") + failure.what());
  }
}

void ViewerWindow::show_heading(const std::optional<UniverseDetail>& detail) {
  lbl_universe->setText(QString::fromStdString(viewer_heading_text(universe_, detail)));
}

void ViewerWindow::select_row_of_universe() {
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

void ViewerWindow::report(const std::string& what) {
  if (what == last_failure_) return;
  last_failure_ = what;
  if (log_) log_(what);
}

}  // namespace lumivane
