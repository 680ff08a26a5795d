// SPDX-License-Identifier: Apache-2.0
#include "ui/panels/run_status_line.h"

#include <QHBoxLayout>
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
  layout->addWidget(label);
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
  return facts;
}

void RunStatusLine::refresh() {
  if (running_) recent_.add(static_cast<double>(since_start_.elapsed()) / 1000.0, engine_.state().datagrams_heard());
  const bool trouble = problem_.has_value();
  const RunStatusFacts now = facts();
  const bool quiet = now.mode == RunStatusFacts::Mode::NotListening;
  label->setStyleSheet(QString("QLabel { color: %1; background: transparent; }")
                           .arg(trouble || quiet ? COLOR_STOP : TEXT_CAPTION));
  label->set_whole_text(outside_text(trouble ? *problem_ : run_status_text(now)));  // a problem names a file
}

}  // namespace lumivane
