#include "network/artnet_sender.h"

namespace lumivane {

ArtDmxOutput::ArtDmxOutput(UdpSocket socket, std::optional<Ipv4Endpoint> target)
    : sock_(std::move(socket)), target_(target) {}

void ArtDmxOutput::send_dmx(UniverseId universe, std::span<const std::uint8_t> dmx_data) {
  const std::lock_guard lock(mutex_);
  if (!target_) return;
  const auto datagram = encode_artdmx(seq_, universe, dmx_data);
  if (!sock_.send_to(datagram, *target_)) ++seq_;  // 255 wraps to 0
}

std::error_code ArtDmxOutput::close() {
  const std::lock_guard lock(mutex_);
  return sock_.close();
}

std::uint8_t ArtDmxOutput::seq() const {
  const std::lock_guard lock(mutex_);
  return seq_;
}

namespace {

std::optional<Ipv4Endpoint> endpoint_for(const std::string& ip, std::uint16_t port) {
  if (const auto address = resolve_ipv4(ip)) return Ipv4Endpoint{*address, port};
  return std::nullopt;
}

}  // namespace

ArtNetSender::ArtNetSender(std::string target_ip, std::uint16_t target_port)
    : target_ip_(std::move(target_ip)),
      target_port_(target_port),
      output_(UdpSocket{}, endpoint_for(target_ip_, target_port_)) {}

void ArtNetSender::close() {
  if (const std::error_code error = output_.close()) throw std::system_error(error);
}

}  // namespace lumivane
