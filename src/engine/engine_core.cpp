// SPDX-License-Identifier: Apache-2.0
#include "engine/engine_core.h"

#include "events/event_detector.h"

#include "network/sacn_sender.h"
#include "platform/free_memory.h"

namespace lumivane {

void HostChannel::post(WindowTask task) {
  host_.post([self = shared_from_this(), task = std::move(task)] { self->run(task); });
}

void HostChannel::post_after(const WindowThread&, std::chrono::milliseconds delay, WindowTask task) {
  host_.post_after(delay, [self = shared_from_this(), task = std::move(task)] { self->run(task); });
}

void HostChannel::run(const WindowTask& task) const {
  if (!closed_.load(std::memory_order_acquire)) task(window_);
}

void EngineCore::begin_events() { state.set_observer(std::make_shared<EventDetector>(events)); }

EngineCore::EngineCore(EngineHost& host, EngineOptions engine_options)
    : options(std::move(engine_options)),
      channel(std::make_shared<HostChannel>(host)),
      clock(options.clock),
      state(clock.reader(), release_free_memory) {
  state.set_own_cid(local_sacn_cid());
}

void EngineCore::receive(const ReceivedPacket& packet) {
  try {
    announce(state.record_packet(packet), packet.source_ip);
  } catch (const std::exception& error) {
    // Dropped (the lock is already released); only an allocation can fail here.
    options.diagnostics(std::string("Packet Error: ") + error.what());
  }
}

void EngineCore::announce(DeviceNews news, std::uint32_t source_ip) const {
  switch (news) {
    case DeviceNews::NewDevice:
      channel->log("New Device: " + format_ipv4(from_host_order(source_ip)));
      break;
    case DeviceNews::TableFull:
      channel->log("Device List full at " + std::to_string(state.device_table().max_devices()) +
                   " devices: further devices are not listed.");
      break;
    case DeviceNews::PortsFull:
      channel->log("Device List full at " + std::to_string(state.device_table().max_ports()) +
                   " ports: further ports are not listed.");
      break;
    case DeviceNews::None:
      break;
  }
}

std::vector<Intake::PortRoute> EngineCore::intake_routes() const {
  return {{options.receivers.artnet.port, Protocol::ArtNet}, {options.receivers.sacn.port, Protocol::sACN}};
}

std::shared_ptr<DatagramSink> make_intake_sink(const std::shared_ptr<EngineCore>& core) {
  return std::make_shared<IntakeSink>(core->state, core->intake_routes(),
                                      [core](DeviceNews news, std::uint32_t source_ip) { core->announce(news, source_ip); });
}

}  // namespace lumivane
