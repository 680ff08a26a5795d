// SPDX-License-Identifier: Apache-2.0
#include "ui/events/events_window.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include "engine/lumivane_engine.h"
#include "engine/run_recording.h"
#include "fonts/faces.h"
#include "ui/dark_table.h"
#include "ui/events/capture_events_job.h"
#include "ui/events/event_table_model.h"
#include "ui/events/event_timeline.h"
#include "ui/file_dialogs.h"
#include "ui/plain_text.h"
#include "ui/theme.h"

namespace lumivane {

namespace {

// Lists events in a window with filters, a timeline, a detail text, clips and export, either live
// from the engine or from a capture file. Both sources fill one model, whose shown events the
// table and the timeline share; after the model is refilled or refiltered, the timeline must be
// set again and the selection's state refreshed. A timer looks for new live events, while a
// capture is searched by a job whose result is queued to the window's thread. capture_path_ says
// which source is shown: it is set for a capture and empty when live.
constexpr auto LOOK_EVERY = std::chrono::milliseconds(250);
constexpr int ROW_HEIGHT = 18;
constexpr int MEGABYTE = 1 << 20;

QString field_style() {
  return QString("QLineEdit, QComboBox, QSpinBox { background: %1; color: %2; border: 1px solid %3; padding: 1px 3px; }"
                 "QLineEdit:focus, QComboBox:focus, QSpinBox:focus { border: 2px solid %4; }")
      .arg(BG_FIELD, TEXT_BRIGHT, LINE_SECTION, COLOR_FOCUS);
}

QLabel* caption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(parent);
  set_plain_text(*label, text);
  label->setStyleSheet(QString("color: %1;").arg(TEXT_CAPTION));
  return label;
}

QPushButton* action_button(const QString& text, const QString& tip, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  const QFont font = ui_font(Face::Arial, 9);
  button->setFont(font);
  button->setStyleSheet(flat_button_style(BG_CONTROL, TEXT_BRIGHT, font) +
                        QString("QPushButton:focus { border: 2px solid %1; }"
                                "QPushButton:disabled { color: %2; }")
                            .arg(COLOR_FOCUS, TEXT_DISABLED));
  set_plain_tooltip(*button, tip);
  button->setAccessibleName(text);
  button->setAccessibleDescription(tip);
  return button;
}

// Looked up from the live store: the sources by their numbers there.
std::vector<ShownEvent> shown_from(const EventStore& store, const std::vector<Event>& events) {
  std::vector<ShownEvent> shown;
  shown.reserve(events.size());
  for (const Event& event : events) {
    ShownEvent one{event, std::nullopt, std::nullopt};
    // An event carries just the number of its source, which has meaning in the store that gave it,
    // so the store passed must be the one the events were read from. Events without a source keep
    // the field empty.
    if (event.source != NO_SOURCE) one.source = store.source(event.source);
    if (event.other != NO_SOURCE) one.other = store.source(event.other);
    shown.push_back(std::move(one));
  }
  return shown;
}

QString megabytes(std::size_t bytes) { return QString::number(static_cast<double>(bytes) / MEGABYTE, 'f', 1); }

}  // namespace

// The order matters: the model comes before the timeline and table that read it, the tab order
// follows once the widgets exist, and follow_live comes last because it writes to the table, the
// status line and the detail text. The engine is held by reference and must outlive the window.
EventsWindow::EventsWindow(LumivaneEngine& engine, Hooks hooks, QWidget* parent)
    : QWidget(parent, Qt::Window), engine_(engine), hooks_(std::move(hooks)) {
  setWindowTitle(QString("%1 - Events").arg(APP_NAME));
  setAccessibleName("Events");
  setStyleSheet(QString("background: %1; color: %2;").arg(BG_MAIN, TEXT_BRIGHT) + field_style());
  setFont(ui_font(Face::Arial, 9));
  model_ = new EventTableModel(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(6);
  timeline = new EventTimeline(this);
  layout->addWidget(timeline);
  layout->addWidget(build_filters());

  table = dark_table(model_, this, ROW_HEIGHT, COLOR_FOCUS);
  table->setAccessibleName("Events");
  table->setAccessibleDescription("One event a row; Enter opens its clip");
  const std::pair<int, int> widths[] = {{EventTableModel::Time, 96}, {EventTableModel::Kind, 190},
                                        {EventTableModel::Universe, 70}, {EventTableModel::Channel, 60},
                                        {EventTableModel::Source, 220}};
  for (const auto& [column, width] : widths) table->setColumnWidth(column, width);
  layout->addWidget(table, 1);

  lbl_detail = new QLabel(this);
  lbl_detail->setTextFormat(Qt::PlainText);
  lbl_detail->setWordWrap(true);
  lbl_detail->setMinimumHeight(3 * ROW_HEIGHT);
  lbl_detail->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  lbl_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lbl_detail->setStyleSheet(QString("background: %1; color: %2; padding: 4px;").arg(BG_DARK, TEXT_BRIGHT));
  lbl_detail->setAccessibleName("Event detail");
  layout->addWidget(lbl_detail);
  layout->addWidget(build_actions());
  layout->addWidget(build_ring());

  // The timeline keeps a pointer to the model's own list. The list's address stays the same when
  // its contents change, so the timeline cannot notice a change by itself and has to be told.
  timeline->set_events(&model_->shown_events(), [this](double time) { return model_->time_text(time); });
  timeline->on_selected = [this](std::size_t index) {
    // Selecting the row runs selection_changed, which selects the same event in the timeline
    // again. That call does not report back through on_selected, so the round ends there.
    if (const auto row = model_->row_of_shown(index)) table->selectRow(*row);
  };
  connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selection_changed(); });
  connect(table, &QTableView::activated, this, [this] {
    // Goes through the button, so a row without a clip does nothing when activated.
    if (btn_open_clip->isEnabled()) btn_open_clip->click();
  });
  auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(close, &QShortcut::activated, this, &QWidget::close);
  auto* find = new QShortcut(QKeySequence::Find, this);
  connect(find, &QShortcut::activated, this, [this] { edit_source->setFocus(Qt::ShortcutFocusReason); });

  setTabOrder(timeline, combo_kind);
  setTabOrder(combo_kind, edit_universe);
  setTabOrder(edit_universe, edit_source);
  setTabOrder(edit_source, table);
  setTabOrder(table, btn_open_clip);
  setTabOrder(btn_open_clip, btn_export_csv);
  setTabOrder(btn_export_csv, btn_export_json);
  setTabOrder(btn_export_json, spin_ring_mb);

  timer_.setInterval(LOOK_EVERY);
  connect(&timer_, &QTimer::timeout, this, [this] {
    take_new_events();
    show_ring();
  });
  timer_.start();
  resize(900, 560);
  follow_live();
}

// Defined here, where CaptureEventsJob is a complete type, as destroying job_ requires. That
// destruction joins the job's thread while the QObject base still exists, and the base then
// discards results still queued to it.
EventsWindow::~EventsWindow() = default;

QWidget* EventsWindow::build_filters() {
  auto* box = new QWidget(this);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(caption("Kind:", box));
  combo_kind = new QComboBox(box);
  // This entry carries no data, which apply_filter reads as no choice of kind. The entries below
  // carry their kind's number, so the kinds must be numbered from 0 without gaps.
  combo_kind->addItem("All kinds");
  for (std::size_t k = 0; k < EVENT_KIND_COUNT; ++k) {
    const auto name = event_kind_name(static_cast<EventKind>(k));
    combo_kind->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), static_cast<int>(k));
  }
  combo_kind->setAccessibleName("Kind");
  combo_kind->setAccessibleDescription("List only events of this kind");
  row->addWidget(combo_kind);
  row->addWidget(caption("Universe:", box));
  edit_universe = new QLineEdit(box);
  edit_universe->setValidator(new QIntValidator(0, 65535, edit_universe));
  edit_universe->setPlaceholderText("any");
  edit_universe->setMaximumWidth(70);
  edit_universe->setAccessibleName("Universe");
  edit_universe->setAccessibleDescription("List only events on this universe");
  row->addWidget(edit_universe);
  row->addWidget(caption("Source:", box));
  edit_source = new QLineEdit(box);
  edit_source->setPlaceholderText("name, CID or address");
  edit_source->setAccessibleName("Source");
  edit_source->setAccessibleDescription("List only events whose source's name, CID or address holds this text (Ctrl+F)");
  row->addWidget(edit_source, 1);
  // Connected after the box is filled: adding the first entry to an empty box changes its current
  // index, and apply_filter reaches the table's selection, while the table is built after the
  // filters.
  connect(combo_kind, &QComboBox::currentIndexChanged, this, [this] { apply_filter(); });
  connect(edit_universe, &QLineEdit::textChanged, this, [this] { apply_filter(); });
  connect(edit_source, &QLineEdit::textChanged, this, [this] { apply_filter(); });
  return box;
}

QWidget* EventsWindow::build_actions() {
  auto* box = new QWidget(this);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  btn_open_clip = action_button("Open clip", "Replays the clip saved around the selected event, in a window of its own",
                                box);
  btn_export_csv = action_button("Export CSV…", "Writes the events listed to a CSV file", box);
  btn_export_json = action_button("Export JSON lines…", "Writes the events listed, one JSON object a line", box);
  lbl_status = new QLabel(box);
  lbl_status->setTextFormat(Qt::PlainText);
  lbl_status->setStyleSheet(QString("color: %1;").arg(TEXT_MUTED));
  row->addWidget(btn_open_clip);
  row->addWidget(lbl_status, 1);
  row->addWidget(btn_export_csv);
  row->addWidget(btn_export_json);
  btn_open_clip->setEnabled(false);
  connect(btn_open_clip, &QPushButton::clicked, this, [this] {
    // The clip is looked up again at the click instead of being remembered from when the button
    // was enabled.
    if (const auto clip = clip_of_selected(); clip && hooks_.open_clip) hooks_.open_clip(*clip);
  });
  connect(btn_export_csv, &QPushButton::clicked, this, [this] { ask_and_export(ExportForm::Csv); });
  connect(btn_export_json, &QPushButton::clicked, this, [this] { ask_and_export(ExportForm::JsonLines); });
  return box;
}

QWidget* EventsWindow::build_ring() {
  auto* box = new QWidget(this);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(caption("Keep the last", box));
  spin_ring_mb = new QSpinBox(box);
  spin_ring_mb->setRange(static_cast<int>(DatagramRing::MIN_BYTES / MEGABYTE), 16384);
  spin_ring_mb->setSuffix(" MB");
  // Set before the signal is connected, so opening the window does not write the setting back. The
  // division rounds down, and writing back would cut a size that is not a whole number of
  // megabytes.
  spin_ring_mb->setValue(static_cast<int>(engine_.live_clips().recent_bytes() / MEGABYTE));
  spin_ring_mb->setAccessibleName("Recent datagrams kept, MB");
  spin_ring_mb->setAccessibleDescription("The memory a live run keeps its latest datagrams in, for clips; from the next START");
  set_plain_tooltip(*spin_ring_mb, spin_ring_mb->accessibleDescription());
  row->addWidget(spin_ring_mb);
  row->addWidget(caption("of datagrams for clips (from the next START).", box));
  lbl_ring = new QLabel(box);
  lbl_ring->setTextFormat(Qt::PlainText);
  lbl_ring->setStyleSheet(QString("color: %1;").arg(TEXT_MUTED));
  row->addWidget(lbl_ring, 1);
  connect(spin_ring_mb, &QSpinBox::valueChanged, this, [this](int mb) {
    // The cast comes before the multiplication, because the largest choice, 16384 MB, is
    // 17,179,869,184 bytes and does not fit in an int.
    engine_.live_clips().set_recent_bytes(static_cast<std::size_t>(mb) * MEGABYTE);
  });
  show_ring();
  return box;
}

void EventsWindow::show_ring() {
  const auto ring = engine_.live_clips().ring();
  QString text = ring ? QString("Now %1 of %2 MB held (%3 datagrams).")
                            .arg(megabytes(ring->used_bytes()), megabytes(ring->capacity()))
                            .arg(ring->datagrams())
                      : QString("Nothing held yet.");
  const std::string folder = engine_.live_clips().settings().folder;
  text += folder.empty() ? QString(" Clips are off.") : QString(" Clips: ") + outside_text(folder);
  // The timer comes here four times a second, so an unchanged text leaves the label and its
  // tooltip untouched.
  if (lbl_ring->text() != text) set_plain_text_and_tooltip(*lbl_ring, text);
}

void EventsWindow::follow_live() {
  // Waits for a running search to stop, so it can post nothing more. A result it had already
  // queued is turned away later, because the cleared path no longer equals its own.
  job_.reset();
  capture_path_.reset();
  // Pairs the engine's time with the system's time read at the same moment. If the engine's time
  // is 500 now, an event at 497.5 is shown as 2.5 s before the present UTC time.
  const EventClock clock{engine_.state().now(), system_time_ns()};
  const auto read = engine_.event_store()->read(0);
  // The next look starts where this read ended, so the events loaded here are not appended a
  // second time.
  next_live_ = read.next;
  model_->reset(shown_from(*engine_.event_store(), read.events), clock);
  timeline->set_events(&model_->shown_events(), [this](double time) { return model_->time_text(time); });
  table->scrollToBottom();
  set_plain_text(*lbl_status, "Live: the monitor's events as they are found.");
  // A model reset clears the table's selection without a selectionChanged signal, so the button
  // and the detail text have to be refreshed by hand.
  selection_changed();
}

void EventsWindow::show_capture(const std::string& path, std::vector<std::uint16_t> ports) {
  capture_path_ = path;
  model_->reset({}, {});
  timeline->set_events(&model_->shown_events(), [this](double time) { return model_->time_text(time); });
  set_plain_text(*lbl_status, "Finding the events of " + outside_text(path) + "…");
  // Joins an earlier search before the new one starts. The window waits here, but just until that
  // search reaches its next check for a stop.
  job_.reset();
  job_ = std::make_unique<CaptureEventsJob>(path, std::move(ports), [this, path](auto result) {
    // Into the window's thread; a window closed meanwhile has joined this thread first.
    QMetaObject::invokeMethod(
        this,
        [this, path, result = std::move(result)]() mutable {
          // By the time this runs, another capture may have been opened or the live list brought
          // back; the result then belongs to neither and is dropped.
          if (capture_path_ != path) return;
          if (auto* refusal = std::get_if<std::string>(&result)) {
            set_plain_text(*lbl_status, "Cannot read the capture's events: " + outside_text(*refusal));
            return;
          }
          auto& found = std::get<CaptureEvents>(result);
          // Counted before the events are moved into the model. The number is of events found, so
          // an active filter can leave fewer rows than the status line says.
          const auto count = found.events.size();
          model_->reset(std::move(found.events), found.clock);
          timeline->set_events(&model_->shown_events(), [this](double time) { return model_->time_text(time); });
          QString line = QString("%1 events in %2 s of %3").arg(count).arg(found.seconds, 0, 'f', 1).arg(outside_text(path));
          if (found.damage) line += " (read up to its damage)";
          set_plain_text_and_tooltip(*lbl_status, line);
          selection_changed();
        },
        Qt::QueuedConnection);
  });
}

void EventsWindow::take_new_events() {
  const auto& store = *engine_.event_store();
  auto read = store.read(next_live_);
  // Moves on even while a capture is shown, so those events are passed over here. follow_live
  // reads from the start of the store again, so they are not lost to the live list.
  next_live_ = read.next;
  if (capture_path_ || read.events.empty()) return;  // a replay's own events: the file's are shown
  const QScrollBar* bar = table->verticalScrollBar();
  // Measured before the rows are added, since they raise the maximum. The list keeps to its end
  // for someone already there and stays put for someone who has scrolled up.
  const bool at_bottom = bar->value() >= bar->maximum() - 1;
  model_->append(shown_from(store, read.events));
  timeline->events_added();
  if (at_bottom) table->scrollToBottom();
}

void EventsWindow::apply_filter() {
  EventFilter filter;
  if (const QVariant kind = combo_kind->currentData(); kind.isValid()) filter.kind = static_cast<EventKind>(kind.toInt());
  bool ok = false;
  const int universe = edit_universe->text().toInt(&ok);
  // An empty box does not convert, so the filter then has no universe; a typed 0 does convert and
  // is a real choice.
  if (ok) filter.universe = static_cast<UniverseId>(universe);
  filter.source = edit_source->text().trimmed().toStdString();
  model_->set_filter(std::move(filter));
  // Setting the events again drops the timeline's selection, shows the whole span of what passes
  // and resumes following, because the old indices no longer fit the filtered list.
  timeline->set_events(&model_->shown_events(), [this](double time) { return model_->time_text(time); });
  selection_changed();
}

std::optional<ShownEvent> EventsWindow::selected_event() const {
  const auto rows = table->selectionModel()->selectedRows();
  if (rows.isEmpty()) return std::nullopt;
  // Returned as a copy, so the caller's event stays valid if the model is refilled.
  return model_->event_of(rows.front().row());
}

std::optional<std::string> EventsWindow::clip_of_selected() const {
  const auto selected = selected_event();
  // The clips belong to the engine's live run, so an event from a capture file has none to open
  // and the button stays disabled for it.
  if (!selected || capture_path_) return std::nullopt;
  return engine_.live_clips().index()->clip_for(selected->event);
}

void EventsWindow::selection_changed() {
  // Runs on a change of selection in the table, and by hand after the model has been reset.
  const auto selected = selected_event();
  const auto clip = clip_of_selected();
  btn_open_clip->setEnabled(clip.has_value());
  if (!selected) {
    timeline->select(std::nullopt);
    set_plain_text(*lbl_detail, "Select an event to see what happened.");
    return;
  }
  const auto rows = table->selectionModel()->selectedRows();
  // The row number serves as the timeline's index without conversion, since both count the events
  // that pass the filter.
  timeline->select(static_cast<std::size_t>(rows.front().row()));
  const Event& event = selected->event;
  const auto kind = event_kind_name(event.kind);
  QString text = model_->time_text(event.time) + "  " + QString::fromUtf8(kind.data(), static_cast<qsizetype>(kind.size()));
  if (event.has_universe) text += QString("  universe %1").arg(event.universe);
  if (event.last_universe != event.universe) text += QString("–%1").arg(event.last_universe);
  if (event.channel != 0) text += QString("  channel %1").arg(event.channel);
  if (event.count > 1) text += QString("  (%1 times within a second)").arg(event.count);
  text += "\n" + outside_text(event_detail(*selected));
  if (selected->source) text += "\nSource: " + outside_text(event_source_text(*selected->source));
  if (selected->other) text += "\nAnd: " + outside_text(event_source_text(*selected->other));
  if (clip) text += "\nClip: " + outside_text(*clip);
  set_plain_text(*lbl_detail, text);
  if (capture_path_ && hooks_.seek) {
    const EventClock& clock = model_->clock();
    // Starts a little before the event so that its lead-up is seen, but not before the clock's
    // zero. With time_zero 10 and an event at 10.5, a lead of more than half a second gives 10.
    const double at = std::max(clock.time_zero, event.time - SEEK_BEFORE_SECONDS);
    // The same conversion as for the displayed times: at 12.25 with time_zero 10, this is
    // utc_zero_ns + 2,250,000,000.
    hooks_.seek(clock.utc_zero_ns + static_cast<std::int64_t>((at - clock.time_zero) * 1e9));
  }
}

std::optional<std::string> EventsWindow::export_to(const QString& path, ExportForm form) const {
  std::string text;
  if (form == ExportForm::Csv) text = event_csv_header() + "\n";
  // Goes through the shown events, so the filter also decides what is exported. An empty list
  // still gives a CSV file with its header, and an empty JSON lines file.
  for (const ShownEvent& shown : model_->shown_events()) {
    text += form == ExportForm::Csv ? event_csv_row(shown, model_->clock()) : event_json(shown, model_->clock());
    text += "\n";
  }
  QSaveFile file(path);  // whole or not at all
  if (!file.open(QIODevice::WriteOnly)) return file.errorString().toStdString();
  // The result needs no check of its own: QSaveFile remembers a failed write, and commit then
  // fails and leaves an existing file as it was.
  file.write(text.data(), static_cast<qint64>(text.size()));
  if (!file.commit()) return file.errorString().toStdString();
  return std::nullopt;
}

void EventsWindow::ask_and_export(ExportForm form) {
  const bool csv = form == ExportForm::Csv;
  const QString path = QFileDialog::getSaveFileName(this, csv ? "Export the events as CSV" : "Export the events as JSON lines",
                                                    documents_folder() + (csv ? "/events.csv" : "/events.jsonl"),
                                                    csv ? "CSV (*.csv)" : "JSON lines (*.jsonl *.json)");
  // An empty path means the dialog was cancelled; the status line keeps its text.
  if (path.isEmpty()) return;
  // A value here is the error text, and no value means success.
  if (const auto failure = export_to(path, form)) {
    set_plain_text(*lbl_status, "Not exported: " + outside_text(*failure));
  } else {
    set_plain_text_and_tooltip(*lbl_status, QString("%1 events written to %2").arg(model_->shown_events().size()).arg(path));
  }
}

}  // namespace lumivane
