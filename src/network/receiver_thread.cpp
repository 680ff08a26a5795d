// SPDX-License-Identifier: Apache-2.0
#include "network/receiver_thread.h"

#include "platform/thread_name.h"

namespace lumivane {

ReceiverThread::~ReceiverThread() {
  stop();
  if (thread_.joinable()) thread_.join();
}

void ReceiverThread::launch(std::vector<ListenSocket> sockets, std::function<void(DatagramPump&)> body,
                            SecondsClock clock, DiagnosticSink packet_errors) {
  const std::lock_guard lock(mutex_);
  if (thread_.joinable()) thread_.join();
  auto pump = std::make_shared<DatagramPump>(std::move(sockets), std::move(clock), std::move(packet_errors));
  thread_ = std::thread([pump, body = std::move(body)] {
    name_this_thread("lv-receive");
    body(*pump);
    pump->stop();  // a loop that ended on a socket failure counts as stopped
  });
  pump_ = std::move(pump);
}

void ReceiverThread::stop() {
  const std::lock_guard lock(mutex_);
  if (pump_) pump_->stop();
}

void ReceiverThread::post(DatagramPump::SocketTask task) {
  const std::lock_guard lock(mutex_);
  if (pump_) pump_->post(std::move(task));
}

void ReceiverThread::set_tap(DatagramTap tap) {
  const std::lock_guard lock(mutex_);
  if (pump_) pump_->set_tap(std::move(tap));
}

bool ReceiverThread::running() const {
  const std::lock_guard lock(mutex_);
  return pump_ && pump_->running();
}

}  // namespace lumivane
