// SPDX-License-Identifier: Apache-2.0
#include "ui/lumivane_app.h"

#include "ui/viewer/viewer_windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "network/address_list.h"
#include "network/net_interfaces.h"
#include "platform/detached_lookup.h"
#include "platform/resource_path.h"
#include "ui/display_refresh.h"
#include "ui/help_windows.h"
#include "ui/keyboard_reach.h"
#include "ui/shortcut_keys.h"
#include "ui/monitor_panels.h"
#include "ui/panels/pixel_canvas.h"
#include "ui/panels/pixel_section.h"
#include "ui/panels/replay_section.h"
#include "ui/open_game.h"
#include "ui/panels/record_bar.h"
#include "ui/panels/run_status_line.h"
#include "ui/system_log.h"
#include "ui/theme.h"
#include "ui/plain_text.h"
#include "ui/events/events_window.h"

namespace lumivane {

namespace {

constexpr std::chrono::milliseconds LOOKUP_POLL_INTERVAL{50};
constexpr const char* HOST_ADDRESSES = "this host's addresses";

}  // namespace

LumivaneApp::LumivaneApp(EngineOptions options, AddressSources addresses, QWidget* parent) : QWidget(parent) {
  setWindowTitle(APP_NAME);
  setStyleSheet(QString("LumivaneApp { background: %1; }").arg(BG_MAIN));
  setAutoFillBackground(true);
  QPalette background = palette();
  background.setColor(QPalette::Window, QColor(BG_MAIN));
  setPalette(background);
  setFixedWidth(540);              // resizable in height only
  setFocusPolicy(Qt::ClickFocus);  // holds the keyboard when a control gives it up
  setMinimumHeight(300);
  resize(540, 1000);
  setAcceptDrops(true);
  set_identity_and_icon();

  engine_ = std::make_unique<LumivaneEngine>(static_cast<EngineHost&>(*this), std::move(options));
  system_log_ = new SystemLog(this);
  panels_ = new MonitorPanels(*this, *system_log_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* top = new QWidget(this);
  auto* top_layout = new QVBoxLayout(top);
  top_layout->setContentsMargins(0, 0, 0, 0);
  top_layout->setSpacing(0);
  layout->addWidget(top);

  tooltip = new QLabel(this);
  tooltip->setFont(ui_font(Face::Arial, 9));
  tooltip->setStyleSheet(QString("QLabel { background: %1; color: %2; border: 1px solid %3; }")
                             .arg(BG_TOOLTIP, TEXT_ON_LIGHT, LINE_TOOLTIP));
  tooltip->hide();

  create_fixed_header(top_layout);
  setup_scroll_area(layout);
  panels_->create_scrollable_content(scroll_frame);
  interface_addresses_ = addresses.interfaces();
  show_my_ip(interface_addresses_, std::vector<std::string>{});
  look_up_host_addresses(std::move(addresses.host_lookup));
  tooltip->raise();
  focus_mark = new FocusMark(this);
  bind_main_keys();
  open_clip_elsewhere = [](const std::string& path) {
    QProcess::startDetached(QCoreApplication::applicationFilePath(), {QString::fromStdString(path)});
  };
  set_events_opener([this] { open_events_window(); }, btn_events);
  panels_->viewers->open_events = [this] { open_events_window(); };
  // The keyboard starts on START, the first thing to do, rather than on the first control
  // of the tab chain, the game button in the header.
  btn_start->setFocus(Qt::OtherFocusReason);
}

void LumivaneApp::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (tab_chained_) return;
  tab_chained_ = true;
  // After this turn of the event loop the scroll area has laid its panels out too.
  QTimer::singleShot(0, this, [this] { chain_tab_in_reading_order(this); });
}

void LumivaneApp::bind_main_keys() {
  const auto bind = [this](const QKeySequence& key, std::function<void()> act) {
    auto* shortcut = new QShortcut(key, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, std::move(act));
    return shortcut;
  };
  // Each acts as a click on its button would, and not while the button is disabled.
  const auto click = [](QPushButton* button) {
    if (button->isEnabled()) button->click();
  };
  bind(KEY_START, [this, click] { click(btn_start); });
  bind(KEY_STOP, [this, click] { click(btn_stop); });
  bind(KEY_RECORD, [this, click] { click(record_bar->btn_record); });
  bind(KEY_OPEN_CAPTURE, [this, click] { click(panels_->replay->btn_open); });
  bind(KEY_MANUAL, [this] { open_manual(this); });
  bind(KEY_EVENTS, [this] {
    if (open_events_) open_events_();
  });
}

void LumivaneApp::set_events_opener(std::function<void()> open, QPushButton* button) {
  open_events_ = std::move(open);
  if (button == nullptr) return;
  set_plain_tooltip(*button, with_key("The events the monitor noted, in a window of its own", KEY_EVENTS));
  connect(button, &QPushButton::clicked, this, [this] {
    if (open_events_) open_events_();
  });
}

LumivaneApp::~LumivaneApp() {
  delete events_window_;  // it reads the engine
  // The engine goes first, while the widgets its threads post to still exist.
  engine_.reset();
  // Destroying the panels moves the focus out of the pixel canvas, whose leave reaches back
  // into this window, by then only part destroyed.
  if (panels_) panels_->pixels->cv_pix->on_leave = nullptr;
}

void LumivaneApp::set_identity_and_icon() {
  const QIcon icon(QString::fromStdString(resource_path("assets/icon.ico").string()));
  if (icon.isNull() || icon.availableSizes().isEmpty()) return;  // the system's default icon stays
  setWindowIcon(icon);
  QApplication::setWindowIcon(icon);  // every later window too, the game's included
}

void LumivaneApp::setup_scroll_area(QVBoxLayout* parent) {
  canvas = new QScrollArea(this);
  canvas->setFrameShape(QFrame::NoFrame);
  canvas->setFocusPolicy(Qt::NoFocus);
  canvas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  canvas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  canvas->setWidgetResizable(true);
  canvas->setStyleSheet(QString("QScrollArea { background: %1; }").arg(BG_MAIN));
  scroll_frame = new QWidget(canvas);
  scroll_frame->setObjectName("scroll_frame");
  scroll_frame->setStyleSheet(QString("#scroll_frame { background: %1; }").arg(BG_MAIN));
  canvas->setWidget(scroll_frame);
  // The pixel read-out belongs to the square under the pointer; once the panels move it
  // would describe whatever slid there, so it goes until the pointer moves again.
  connect(canvas->verticalScrollBar(), &QScrollBar::valueChanged, tooltip, &QLabel::hide);
  parent->addWidget(canvas, 1);
}

void LumivaneApp::show_my_ip(const std::vector<InterfaceAddress>& interfaces,
                             const std::optional<std::vector<std::string>>& lookup) {
  const bool keep = address_chosen_ || combo_ip->currentIndex() > 0 || engine_->is_running();
  const std::string kept = chosen_address();
  const QSignalBlocker quiet(combo_ip);  // filling is not the operator's choice
  combo_ip->clear();
  int selected = 0;
  for (const auto& entry : order_local_addresses(interfaces, lookup)) {
    if (keep && entry.address == kept) selected = combo_ip->count();
    combo_ip->addItem(QString::fromStdString(entry.text()), QString::fromStdString(entry.address));
  }
  combo_ip->setCurrentIndex(selected);
}

void LumivaneApp::look_up_host_addresses(std::function<std::optional<std::vector<std::string>>()> lookup) {
  using Lookup = DetachedLookup<std::optional<std::vector<std::string>>>;
  std::shared_ptr<Lookup> pending;
  try {
    pending = std::make_shared<Lookup>(HOST_ADDRESSES, std::move(lookup));
  } catch (const std::system_error&) {
    report_lookup_failure(HOST_ADDRESSES);
    return;  // no thread for it: the interfaces' addresses stand alone
  }
  // Asked at a short interval rather than told: the look-up's thread may outlive the
  // window, so it must not hold anything of it.
  auto* poll = new QTimer(this);
  poll->setInterval(LOOKUP_POLL_INTERVAL);
  connect(poll, &QTimer::timeout, this, [this, poll, pending] {
    const auto found = pending->result();
    if (!found) return;
    poll->stop();
    poll->deleteLater();
    show_my_ip(interface_addresses_, *found);
  });
  poll->start();
}

std::string LumivaneApp::chosen_address() const {
  // Each entry carries its address; the text beside it is only what the operator reads.
  return combo_ip->currentData().toString().toStdString();
}

void LumivaneApp::start_app() {
  const Protocol protocol = engine_->settings().protocol_mode.load();
  if (!engine_->start_app(chosen_address(), protocol)) return;
  status_line->show_starting(chosen_address(), protocol);
  if (events_window_ && events_window_->showing_capture()) events_window_->follow_live();
}

EventsWindow* LumivaneApp::open_events_window() {
  if (!events_window_) {
    EventsWindow::Hooks hooks;
    hooks.open_clip = [this](const std::string& path) {
      if (open_clip_elsewhere) open_clip_elsewhere(path);
    };
    hooks.seek = [this](std::int64_t capture_ns) {
      if (CapturePlayer* player = engine_->capture_player()) player->seek(capture_ns);
    };
    events_window_ = new EventsWindow(*engine_, std::move(hooks), this);
    if (CapturePlayer* player = engine_->capture_player()) show_capture_events(player->path());
  }
  events_window_->show();
  events_window_->raise();
  events_window_->activateWindow();
  return events_window_;
}

void LumivaneApp::show_capture_events(const std::string& path) {
  if (!events_window_) return;
  events_window_->show_capture(path, {engine_->listening_port(Protocol::ArtNet), engine_->listening_port(Protocol::sACN)});
}

void LumivaneApp::stop_app() { engine_->stop_app(); }

std::optional<std::string> LumivaneApp::replay_capture(const std::string& path) {
  auto refused = engine_->replay_capture(path);
  panels_->replay->show_status();
  if (!refused) show_capture_events(path);
  if (refused) status_line->show_problem("Cannot replay " + path + ": " + *refused);
  return refused;
}

void LumivaneApp::send_poll() { engine_->send_poll(); }

void LumivaneApp::on_close() { stop_app(); }

void LumivaneApp::closeEvent(QCloseEvent* event) {
  on_close();
  event->accept();
}

namespace {

// The one local file a drag carries; nothing for several files, text or a remote address.
std::optional<QString> dragged_file(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return std::nullopt;
  const QUrl url = data->urls().front();
  if (!url.isLocalFile()) return std::nullopt;
  return url.toLocalFile();
}

}  // namespace

void LumivaneApp::dragEnterEvent(QDragEnterEvent* event) {
  if (dragged_file(event->mimeData())) event->acceptProposedAction();
}

void LumivaneApp::dropEvent(QDropEvent* event) {
  const auto path = dragged_file(event->mimeData());
  if (!path) return;
  event->acceptProposedAction();
  open_capture(*path);
}

std::optional<std::string> LumivaneApp::open_capture(const QString& path) { return panels_->replay->open_capture(path); }

void LumivaneApp::open_hidden_game() { open_game_window(this); }

void LumivaneApp::log(const std::string& message) { system_log_->log(message); }

void LumivaneApp::post(std::function<void()> task) {
  QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

void LumivaneApp::post_after(std::chrono::milliseconds delay, std::function<void()> task) {
  QTimer::singleShot(delay, this, std::move(task));
}

void LumivaneApp::show_running(bool running) {
  paint_run_buttons(running);
  combo_ip->setEnabled(!running);
  panels_->show_running(running);
  record_bar->show_running(running);
  status_line->show_running(running);
}

void LumivaneApp::paint_run_buttons(bool running) {
  keep_focus_out_of_panels(running ? btn_start : btn_stop);
  btn_start->setEnabled(!running);
  btn_stop->setEnabled(running);
  colour_run_buttons(running ? COLOR_START_DIM : COLOR_START, running ? COLOR_STOP : COLOR_STOP_DIM);
}

void LumivaneApp::colour_run_buttons(const QString& start, const QString& stop) {
  const QFont font = ui_font(Face::Arial, 12, true);
  btn_start->setStyleSheet(flat_button_style(start, TEXT_RUN_BUTTON, font));
  btn_stop->setStyleSheet(flat_button_style(stop, TEXT_RUN_BUTTON, font));
}

// A focused widget that is disabled hands the keyboard to the next one in the tab chain,
// inside the scroll area, which then scrolls it into view: START would move the panels
// away from where the operator left them. The window itself takes the focus instead, so
// that no key acts on a control the operator did not choose.
void LumivaneApp::keep_focus_out_of_panels(QWidget* leaving) {
  if (focusWidget() == leaving) setFocus(Qt::OtherFocusReason);
}

void LumivaneApp::start_refresh_cycle() { panels_->start_refresh_cycle(); }

std::vector<UniverseId> LumivaneApp::viewer_universes() {
  return panels_->viewers != nullptr ? panels_->viewers->universes() : std::vector<UniverseId>{};
}

void LumivaneApp::frames_changed() { panels_->refresh->wake(); }

LinkTarget LumivaneApp::link_target() {
  return {panels_->entry_json_ip->text().toStdString(), panels_->entry_json_port->text().toStdString()};
}

}  // namespace lumivane
