// SPDX-License-Identifier: Apache-2.0
#include "capture/capture_file_reader.h"

#include <pcap/pcap.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <span>

#include "capture/link_layer.h"
#include "wire/artnet_codec.h"
#include "wire/sacn_codec.h"

namespace lumivane {

struct CaptureFileReader::Pcap {
  pcap_t* handle = nullptr;
  ~Pcap() {
    if (handle) pcap_close(handle);
  }
};

namespace {

// libpcap names link types by its DLT_ values, which differ from the file's LINKTYPE_
// numbers where platforms disagreed (DLT_RAW is 12 here, LINKTYPE_RAW 101).
std::optional<LinkType> link_type_of(int dlt) {
  switch (dlt) {
    case DLT_NULL:
      return LinkType::Null;
    case DLT_EN10MB:
      return LinkType::Ethernet;
    case DLT_RAW:
      return LinkType::Raw;
    case DLT_LINUX_SLL:
      return LinkType::LinuxSll;
    case DLT_IPV4:
      return LinkType::Ipv4;
    case DLT_LINUX_SLL2:
      return LinkType::LinuxSll2;
    default:
      return std::nullopt;
  }
}

// With nanosecond precision asked for, libpcap gives tv_usec in nanoseconds. A pcapng
// stamp is 64 bits of any unit, so seconds beyond what nanoseconds can count (past the
// year 2262) are held at the last stamp that can.
std::int64_t nanoseconds_of(const timeval& stamp) {
  constexpr std::int64_t NS_PER_SECOND = 1'000'000'000;
  constexpr std::int64_t LAST_SECOND = std::numeric_limits<std::int64_t>::max() / NS_PER_SECOND - 1;
  const std::int64_t seconds = std::clamp<std::int64_t>(stamp.tv_sec, 0, LAST_SECOND);
  return seconds * NS_PER_SECOND + std::clamp<std::int64_t>(stamp.tv_usec, 0, NS_PER_SECOND - 1);
}

}  // namespace

std::vector<std::uint16_t> CaptureFileReader::lighting_ports() { return {ARTNET_PORT, SACN_PORT}; }

std::variant<std::unique_ptr<CaptureFileReader>, std::string> CaptureFileReader::open(
    const std::string& path, std::vector<std::uint16_t> ports) {
  FILE* file = std::fopen(path.c_str(), "rbe");
  if (!file) return "Cannot open " + path + ": " + std::strerror(errno);
  return open_stream(file, path, std::move(ports));
}

std::variant<std::unique_ptr<CaptureFileReader>, std::string> CaptureFileReader::open_stream(
    std::FILE* file, const std::string& path, std::vector<std::uint16_t> ports) {
  std::array<char, PCAP_ERRBUF_SIZE> error{};
  auto pcap = std::make_unique<Pcap>();
  // Once accepted, libpcap owns the file and closes it with the handle.
  pcap->handle = pcap_fopen_offline_with_tstamp_precision(file, PCAP_TSTAMP_PRECISION_NANO, error.data());
  if (!pcap->handle) {
    std::fclose(file);
    return path + ": not a capture this program can read (" + error.data() + ")";
  }
  const int dlt = pcap_datalink(pcap->handle);
  const auto link_type = link_type_of(dlt);
  if (!link_type) {
    const char* name = pcap_datalink_val_to_name(dlt);
    return path + ": its frames are of a link type this program does not read (" +
           (name ? std::string(name) : "number " + std::to_string(dlt)) + ")";
  }
  return std::unique_ptr<CaptureFileReader>(new CaptureFileReader(std::move(pcap), *link_type, std::move(ports)));
}

CaptureFileReader::CaptureFileReader(std::unique_ptr<Pcap> pcap, LinkType link_type,
                                     std::vector<std::uint16_t> ports)
    : pcap_(std::move(pcap)), link_type_(link_type), ports_(std::move(ports)) {}

CaptureFileReader::~CaptureFileReader() = default;

std::optional<CapturedDatagram> CaptureFileReader::next() {
  while (!damage_) {
    pcap_pkthdr* header = nullptr;
    const u_char* data = nullptr;
    const int status = pcap_next_ex(pcap_->handle, &header, &data);
    if (status == PCAP_ERROR_BREAK) return std::nullopt;  // the end of the file
    if (status != 1) {
      const long offset = std::ftell(pcap_file(pcap_->handle));
      damage_ = "stopped after frame " + std::to_string(counts_.frames) +
                (offset >= 0 ? " (byte " + std::to_string(offset) + ")" : std::string()) + ": " +
                pcap_geterr(pcap_->handle);
      return std::nullopt;
    }
    ++counts_.frames;
    auto decoded = udp_from_frame(link_type_, std::span<const std::uint8_t>(data, header->caplen));
    if (const auto* skip = std::get_if<CaptureSkip>(&decoded)) {
      ++counts_.skipped[static_cast<std::size_t>(*skip)];
      continue;
    }
    auto& datagram = std::get<CapturedDatagram>(decoded);
    if (std::ranges::find(ports_, datagram.endpoints.destination_port) == ports_.end()) {
      ++counts_.other_ports;
      continue;
    }
    datagram.time_ns = nanoseconds_of(header->ts);
    ++counts_.datagrams;
    return datagram;
  }
  return std::nullopt;
}

}  // namespace lumivane
