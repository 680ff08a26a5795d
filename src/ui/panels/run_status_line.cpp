// SPDX-License-Identifier: Apache-2.0
#include "ui/panels/run_status_line.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include "engine/lumivane_engine.h"
#include "ui/panels/elided_label.h"
#include "ui/plain_text.h"
#include "ui/theme.h"

namespace lumivane {
namespace {

constexpr int REFRESH_MS = 1000;
// The first poll leaves half a second after START and nodes answer within 2.5 s of it.
constexpr qint64 POLL_ANSWERED_DUE_MS = 3000;

std::string protocol_name(Protocol protocol) { return protocol == Protocol::ArtNet ? "Art-Net" : "sACN"; }

std::uint64_t system_drops(const MonitorState& state) {
  return state.drop_counts()[static_cast<std::size_t>(DropReason::ReceiveBufferFull)];
}

}  // namespace

RunStatusLine::RunStatusLine(LumivaneEngine& engine, QWidget* parent) : QWidget(parent), engine_(engine) {
  setObjectName("run_status");
  setStyleSheet(QString("#run_status { background: %1; }").arg(BG_CONTROL));
  setAttribute(Qt::WA_StyledBackground, true);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(10, 0, 10, 4);
  label = new ElidedLabel(this);
  label->setObjectName("lbl_run_status");
  label->setFont(ui_font(Face::Arial, 9));
  label->setTextFormat(Qt::PlainText);
  label->setAccessibleName("Run status");
  layout->addWidget(label, 1);
  // Beside the status rather than under it: the row keeps its height, the status gives up
  // the room and shows whole in its tooltip.
  lbl_system_drops = new QLabel(this);
  lbl_system_drops->setObjectName("lbl_system_drops");
  lbl_system_drops->setFont(ui_font(Face::Arial, 9, true));
  lbl_system_drops->setTextFormat(Qt::PlainText);
  lbl_system_drops->setStyleSheet(QString("QLabel { color: %1; background: transparent; }").arg(COLOR_STOP));
  lbl_system_drops->setAccessibleName("System drops");
  set_plain_tooltip(*lbl_system_drops,
                    "Datagrams the system dropped before this program could read them: the socket's "
                    "receive buffer was full. The machine lost data; the viewer counts them under "
                    "\"receive buffer full\".");
  lbl_system_drops->hide();
  layout->addWidget(lbl_system_drops);
  timer_ = new QTimer(this);
  timer_->setInterval(REFRESH_MS);
  connect(timer_, &QTimer::timeout, this, [this] { refresh(); });
  refresh();
}

void RunStatusLine::show_starting(const std::string& address, Protocol protocol) {
  address_ = address;
  protocol_ = protocol;
  starting_ = true;
  problem_.reset();
  refresh();
}

void RunStatusLine::show_running(bool running) {
  running_ = running;
  starting_ = false;
  recent_.clear();
  recent_system_drops_.clear();
  since_start_.start();
  if (running) {
    problem_.reset();
    timer_->start();
  } else {
    timer_->stop();
  }
  refresh();
}

void RunStatusLine::show_problem(const std::string& line) {
  problem_ = line;
  refresh();
}

RunStatusFacts RunStatusLine::facts() const {
  using Mode = RunStatusFacts::Mode;
  RunStatusFacts facts;
  facts.protocol = protocol_name(protocol_);
  facts.address = address_;
  facts.port = engine_.listening_port(protocol_);
  facts.recent_seconds = RECENT_SECONDS;
  if (!running_) {
    facts.mode = starting_ ? Mode::Starting : Mode::Stopped;
    return facts;
  }
  const MonitorState& state = engine_.state();
  facts.mode = engine_.capture_player() ? Mode::Replaying : engine_.listening() ? Mode::Listening : Mode::NotListening;
  facts.datagrams = state.datagrams_heard();
  facts.recent = recent_.recent();
  facts.poll_answered_due = since_start_.elapsed() >= POLL_ANSWERED_DUE_MS;
  facts.nodes = state.device_table().nodes_answering();
  if (facts.mode == Mode::Listening) {
    facts.system_drops = system_drops(state);
    facts.system_drops_rising = recent_system_drops_.recent() > 0;
  }
  return facts;
}

void RunStatusLine::refresh() {
  if (running_) {
    const double now = static_cast<double>(since_start_.elapsed()) / 1000.0;
    recent_.add(now, engine_.state().datagrams_heard());
    recent_system_drops_.add(now, system_drops(engine_.state()));
  }
  const bool trouble = problem_.has_value();
  const RunStatusFacts now = facts();
  const bool quiet = now.mode == RunStatusFacts::Mode::NotListening;
  label->setStyleSheet(QString("QLabel { color: %1; background: transparent; }")
                           .arg(trouble || quiet ? COLOR_STOP : TEXT_CAPTION));
  label->set_whole_text(outside_text(trouble ? *problem_ : run_status_text(now)));  // a problem names a file
  const bool dropping = !trouble && now.system_drops_rising && now.system_drops;
  if (dropping) lbl_system_drops->setText(QString::fromStdString(system_drops_text(*now.system_drops)));
  lbl_system_drops->setVisible(dropping);
}

}  // namespace lumivane
