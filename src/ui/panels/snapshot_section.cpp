// SPDX-License-Identifier: Apache-2.0
#include "ui/panels/snapshot_section.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "display/hold_view.h"
#include "engine/lumivane_engine.h"
#include "ui/panels/elided_label.h"
#include "ui/panels/section_frame.h"
#include "ui/panels/spin_field.h"
#include "ui/theme.h"
#include "ui/plain_text.h"

namespace lumivane {

namespace {

// While a hold runs, its state is read as often as a viewer refreshes; otherwise nothing
// changes without the operator, so the section does not wake the program.
constexpr int REFRESH_MS = 250;

// The scopes in the order the box lists them.
constexpr SnapshotScope SCOPES[] = {SnapshotScope::Viewed, SnapshotScope::Range, SnapshotScope::EveryLive};

QPushButton* section_button(const QString& text, int chars, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setFont(ui_font(Face::Arial, 9, true));
  button->setCursor(Qt::PointingHandCursor);
  button->setFixedWidth(char_width(*button, chars) + 12);
  return button;
}

}  // namespace

SnapshotSection::SnapshotSection(LumivaneEngine& engine, std::function<std::string()> chosen_address,
                                 std::function<void(const std::string&)> log, QWidget* parent)
    : QGroupBox(parent), engine_(engine), chosen_address_(std::move(chosen_address)), log_(std::move(log)) {
  style_section(*this, "7. Snapshot and Hold (sACN)", quiet_section_look());
  QWidget* body = section_body(*this, 0);
  auto* rows = section_column(body);
  const QFont font = ui_font(Face::Arial, 9);
  const auto new_row = [&](int above) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(5, above, 5, 0);
    row->setSpacing(5);
    rows->addLayout(row);
    return row;
  };

  QHBoxLayout* take_row = new_row(5);
  take_row->addWidget(caption("Take:", TEXT_CAPTION, font, body));
  combo_scope = new QComboBox(body);
  combo_scope->setFont(font);
  combo_scope->addItems({"Shown universe", "Universes:", "Every live universe"});
  combo_scope->setAccessibleName("Snapshot of");
  set_plain_tooltip(*combo_scope, "Which universes a snapshot takes");
  take_row->addWidget(combo_scope);
  entry_range = new QLineEdit(body);
  entry_range->setFont(font);
  entry_range->setPlaceholderText("1-10, 111-114");
  entry_range->setStyleSheet(QString("QLineEdit { background: %1; color: %2; border: none; }"
                                     "QLineEdit:disabled { background: %3; color: %4; }")
                                 .arg(BG_FIELD, TEXT_BRIGHT, BG_CONTROL, TEXT_DISABLED));
  entry_range->setMinimumWidth(char_width(*entry_range, 10));
  entry_range->setAccessibleName("Universes to take");
  set_plain_tooltip(*entry_range, "Universes and ranges, such as 1-10, 111-114");
  take_row->addWidget(entry_range, 1);
  btn_snapshot = section_button("Snapshot", 9, body);
  btn_snapshot->setStyleSheet(flat_button_style(BG_CONTROL, TEXT_CAPTION, btn_snapshot->font()));
  set_plain_tooltip(*btn_snapshot, "Take the levels the monitor shows of the chosen universes");
  take_row->addWidget(btn_snapshot);

  QHBoxLayout* hold_row = new_row(5);
  hold_row->addWidget(caption("Priority:", TEXT_CAPTION, font, body));
  spin_priority = new SpinField(1, SACN_PRIORITY_MAX, priority_, 5, body->font(), body);
  spin_priority->setAccessibleName("Hold priority");
  set_plain_tooltip(*spin_priority, "The sACN priority the hold sends at, 1 to 200: above a console's to override it");
  hold_row->addWidget(spin_priority);
  lbl_status = new ElidedLabel(body);
  lbl_status->setFont(font);
  hold_row->addWidget(lbl_status, 1);
  btn_hold = section_button("Release", 9, body);
  set_plain_tooltip(*btn_hold, "Hold the snapshot on the network as this program's sACN source, until Release or STOP");
  hold_row->addWidget(btn_hold);
  rows->addSpacing(5);

  const auto follow_scope = [this] { entry_range->setEnabled(scope() == SnapshotScope::Range); };
  connect(combo_scope, &QComboBox::currentIndexChanged, this, follow_scope);
  follow_scope();
  connect(btn_snapshot, &QPushButton::clicked, this, [this] { take_snapshot(); });
  connect(btn_hold, &QPushButton::clicked, this, [this] { toggle_hold(); });
  timer_ = new QTimer(this);
  timer_->setInterval(REFRESH_MS);
  connect(timer_, &QTimer::timeout, this, [this] { refresh(); });
  paint_hold(false);
  say("No snapshot taken", false);
}

SnapshotScope SnapshotSection::scope() const {
  const int index = combo_scope->currentIndex();
  return index >= 0 && index < static_cast<int>(std::size(SCOPES)) ? SCOPES[index] : SnapshotScope::Viewed;
}

void SnapshotSection::take_snapshot() {
  const std::string range = entry_range->text().toStdString();
  const MonitorState& state = engine_.state();
  const std::vector<UniverseSummary> summaries =
      scope() == SnapshotScope::EveryLive ? state.universe_summaries() : std::vector<UniverseSummary>{};
  const SnapshotUniverses chosen =
      snapshot_universes({scope(), engine_.settings().get_target_universe_id(), range}, summaries);
  if (const auto* refusal = std::get_if<std::string>(&chosen)) {
    say("Snapshot: " + *refusal, true);
    return;
  }
  LevelSnapshot taken = lumivane::take_snapshot(std::get<std::vector<UniverseId>>(chosen),
                                                [&state](UniverseId universe) { return state.cached_frame(universe); });
  const std::string report = snapshot_report_text(taken);
  if (taken.universes.empty()) {
    say("Snapshot: " + report, true);
    return;  // an earlier snapshot stays
  }
  snapshot_ = std::move(taken);
  say(report, false);
}

void SnapshotSection::toggle_hold() {
  if (engine_.hold_board().holding()) {
    engine_.release_hold();
    log_("Hold: released");
    return;
  }
  if (!snapshot_) {
    say("Hold: take a snapshot first", true);
    return;
  }
  const HoldPriority priority = hold_priority(priority_.load());
  if (const auto* refusal = std::get_if<std::string>(&priority)) {
    say("Hold: " + *refusal, true);
    return;
  }
  if (const auto refusal = engine_.hold(*snapshot_, std::get<std::uint8_t>(priority), chosen_address_())) {
    say("Hold: " + *refusal, true);
    return;
  }
  log_("Hold: " + snapshot_report_text(*snapshot_) + " at priority " +
       std::to_string(std::get<std::uint8_t>(priority)));
  refresh();
}

void SnapshotSection::refresh() {
  const HoldBoard& board = engine_.hold_board();
  const bool holding = board.holding();
  if (holding) {
    lbl_status->set_whole_text(QString::fromStdString(hold_status_text(board.marks())));
  } else if (shown_holding_) {
    say(snapshot_ ? snapshot_report_text(*snapshot_) + " (released)" : "Released", false);
  }
  if (holding != shown_holding_) paint_hold(holding);
}

void SnapshotSection::say(const std::string& text, bool refusal) {
  lbl_status->setStyleSheet(QString("QLabel { color: %1; }").arg(refusal ? COLOR_STOP : TEXT_CAPTION));
  lbl_status->set_whole_text(QString::fromStdString(text));
  if (refusal) log_(text);
}

void SnapshotSection::paint_hold(bool holding) {
  shown_holding_ = holding;
  if (holding) {
    timer_->start();
  } else {
    timer_->stop();
  }
  btn_hold->setText(holding ? "Release" : "Hold");
  btn_hold->setStyleSheet(flat_button_style(holding ? COLOR_SELECTED : BG_CONTROL,
                                            holding ? TEXT_ON_LIGHT : TEXT_CAPTION, btn_hold->font()));
  btn_snapshot->setEnabled(!holding);
  if (holding) lbl_status->setStyleSheet(QString("QLabel { color: %1; }").arg(TEXT_CAPTION));
}

}  // namespace lumivane
