#include "engine/lumivane_engine.h"

#include <vector>

#include "core/universe_address.h"
#include "protocols/broadcast_artnet_sender.h"

namespace lumivane {

using namespace std::chrono_literals;

namespace {

constexpr auto FIRST_POLL_DELAY = 500ms;

}  // namespace

LumivaneEngine::LumivaneEngine(EngineHost& host, EngineOptions options)
    : host_(host), options_(std::move(options)), state_(options_.clock) {}

LumivaneEngine::~LumivaneEngine() {
  run_.close();
  std::unique_ptr<RunReceiver> receiver;
  {
    const std::lock_guard lock(receiver_mutex_);
    stopped_through_ = latest_attempt_;
    receiver = std::move(receiver_);
  }
  receiver.reset();
  if (ai_sender_) ai_sender_->close();
  workers_.join_all();
}

PacketCallback LumivaneEngine::packet_callback() {
  return [this](PacketTag proto, UniverseId universe, const PacketData& data, const std::string& src_ip) {
    on_packet_received(proto, universe, data, src_ip);
  };
}

void LumivaneEngine::on_packet_received(PacketTag proto, UniverseId universe_or_type, const PacketData& data,
                                        const std::string& src_ip) {
  try {
    if (state_.record_packet(proto, universe_or_type, data, src_ip)) host_.log("New Device: " + src_ip);
  } catch (...) {
    // A packet that cannot be recorded is dropped; the lock is already released.
  }
}

bool LumivaneEngine::start_app(const std::string& ip, Protocol protocol) {
  if (run_.is_running() || start_pending_ || run_.is_closing()) return false;
  start_pending_ = true;
  std::uint64_t attempt = 0;
  {
    const std::lock_guard lock(receiver_mutex_);
    attempt = ++latest_attempt_;
  }
  workers_.spawn([this, attempt, ip, protocol] { _threaded_start_receiver(attempt, ip, protocol); });
  return true;
}

void LumivaneEngine::_threaded_start_receiver(std::uint64_t attempt, std::string ip, Protocol protocol) {
  host_.post([this, attempt, ip] { _on_start_ui_update(attempt, ip); });
  host_.log("Starting " + std::string(protocol_text(protocol)) + " Monitor on " + ip + "...");
  try {
    auto receiver = make_run_receiver(protocol, ip, packet_callback(), options_.receivers);
    receiver->start();
    const std::lock_guard lock(receiver_mutex_);
    if (stopped_through_ >= attempt) {
      receiver->stop();  // a STOP came while this receiver was being built
    } else {
      receiver_ = std::move(receiver);
    }
  } catch (const std::exception& error) {
    options_.diagnostics(std::string("Receiver Error: ") + error.what());
  }
}

void LumivaneEngine::_on_start_ui_update(std::uint64_t attempt, const std::string& ip) {
  {
    const std::lock_guard lock(receiver_mutex_);
    if (stopped_through_ >= attempt) return;  // STOP or close came first
  }
  start_pending_ = false;
  const RunTicket ticket = run_.begin_run();
  host_.show_running(true);
  try {
    ai_sender_ = std::make_shared<BroadcastArtNetSender>(ip, options_.output_port);
  } catch (const std::system_error& error) {
    // The monitor still receives and forwards; only the output tools have nothing to send with.
    options_.diagnostics("[ArtNet] Sender Error: " + error.code().message());
  }
  host_.post_after(FIRST_POLL_DELAY, [this, ticket] {
    if (run_.is_current(ticket)) send_poll();
  });
  host_.start_refresh_cycle();
}

void LumivaneEngine::stop_app() {
  run_.end_run();
  start_pending_ = false;
  std::unique_ptr<RunReceiver> receiver;
  {
    const std::lock_guard lock(receiver_mutex_);
    stopped_through_ = latest_attempt_;
    receiver = std::move(receiver_);
  }
  if (receiver) {
    receiver->stop();
    receiver.reset();
  }
  if (output_settings_.ai_mode.load() && ai_sender_) send_stop_zero_frames();
  if (ai_sender_) {
    ai_sender_->close();
    ai_sender_.reset();
  }
  host_.show_running(false);
  host_.log("Stopped.");
}

void LumivaneEngine::send_stop_zero_frames() {
  const auto start = settings_.get_target_universe_id();
  if (!start) return;  // Net unreadable: no zero frames, STOP goes on
  const std::int64_t amount = output_settings_.ai_amount.load().value_or(1);
  const std::vector<std::uint8_t> zeros(DMX_CHANNELS, 0);
  for (std::int64_t j = 0; j < amount; ++j) {
    if (const auto universe = to_universe_id(*start + j)) ai_sender_->send_dmx(*universe, zeros);
  }
}

void LumivaneEngine::send_poll() {
  const std::lock_guard lock(receiver_mutex_);
  if (!receiver_ || !receiver_->offers_poll()) return;
  host_.log("Sending ArtPoll...");
  receiver_->send_poll();
}

std::shared_ptr<BroadcastArtNetSender> LumivaneEngine::output_sender() const { return ai_sender_; }

}  // namespace lumivane
