// SPDX-License-Identifier: Apache-2.0
#include "network/receiver_thread.h"

#include "platform/thread_name.h"

namespace lumivane {

ReceiverThread::~ReceiverThread() {
  stop();
  if (thread_.joinable()) thread_.join();
}

namespace {

// What a receiver without a sink reads goes nowhere.
class DiscardingSink final : public DatagramSink {
 public:
  void listening(Protocol, std::uint16_t) override {}
  void take(const Datagram&) override {}
  void not_taken(DropReason, std::uint64_t) override {}
};

}  // namespace

void ReceiverThread::launch(std::vector<ListenSocket> sockets, std::shared_ptr<DatagramSink> sink,
                            std::function<void()> announce, SecondsClock clock, DiagnosticSink packet_errors) {
  const std::lock_guard lock(mutex_);
  if (thread_.joinable()) thread_.join();
  if (!sink) sink = std::make_shared<DiscardingSink>();
  auto pump = std::make_shared<DatagramPump>(std::move(sockets), std::move(clock), std::move(packet_errors));
  thread_ = std::thread([pump, sink = std::move(sink), announce = std::move(announce)] {
    name_this_thread("lv-receive");
    if (announce) announce();
    pump->run(*sink);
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
