// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "capture/capture_frames.h"
#include "capture/link_layer.h"
#include "capture/udp_datagram.h"

namespace lumivane {

inline constexpr std::size_t CAPTURE_SKIP_COUNT = static_cast<std::size_t>(CaptureSkip::Count);

// What a capture held, frame by frame, and what of it was handed on.
struct CaptureReadCounts {
  std::uint64_t frames = 0;       // every frame read
  std::uint64_t datagrams = 0;    // handed on: UDP to the Art-Net or the sACN port
  std::uint64_t other_ports = 0;  // UDP over IPv4 to any other port
  std::array<std::uint64_t, CAPTURE_SKIP_COUNT> skipped{};  // by CaptureSkip
};

// Reads the Art-Net and sACN datagrams of a pcap or pcapng file one at a time, as a
// stream: memory stays the same however long the file. Classic pcap in either byte order
// with micro- or nanosecond timestamps, pcapng with several interfaces of one link type.
class CaptureFileReader {
 public:
  // The ports whose datagrams are handed on: Art-Net's and sACN's (tests move them).
  static std::vector<std::uint16_t> lighting_ports();

  // The reader, or in words why the file cannot be read as a capture.
  static std::variant<std::unique_ptr<CaptureFileReader>, std::string> open(
      const std::string& path, std::vector<std::uint16_t> ports = lighting_ports());
  // The same from an open stream, which the reader then owns (closed even when refused);
  // `name` is what messages call it.
  static std::variant<std::unique_ptr<CaptureFileReader>, std::string> open_stream(
      std::FILE* stream, const std::string& name, std::vector<std::uint16_t> ports = lighting_ports());
  ~CaptureFileReader();
  CaptureFileReader(const CaptureFileReader&) = delete;
  CaptureFileReader& operator=(const CaptureFileReader&) = delete;

  // The next datagram to one of the ports, its payload valid until the next call; nothing
  // at the end of the file or where it is damaged (then damage() says where and why).
  std::optional<CapturedDatagram> next();

  const CaptureReadCounts& counts() const { return counts_; }
  const std::optional<std::string>& damage() const { return damage_; }
  LinkType link_type() const { return link_type_; }

 private:
  CaptureFileReader(std::unique_ptr<CaptureFrames> frames, LinkType link_type, std::vector<std::uint16_t> ports);

  std::unique_ptr<CaptureFrames> frames_;
  LinkType link_type_;
  std::vector<std::uint16_t> ports_;
  CaptureReadCounts counts_;
  std::optional<std::string> damage_;
};

}  // namespace lumivane
