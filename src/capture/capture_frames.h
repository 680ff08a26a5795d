// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace lumivane {

// Where a capture's bytes come from: a file, or memory.
class CaptureBytes {
 public:
  virtual ~CaptureBytes() = default;
  // Up to into.size() bytes; fewer only at the end.
  virtual std::size_t read(std::span<std::uint8_t> into) = 0;
};

// One captured frame: when it was taken (nanoseconds since the Unix epoch) and its bytes,
// valid until the next frame is read.
struct CaptureFrame {
  std::int64_t time_ns = 0;
  std::span<const std::uint8_t> bytes;
};

// The frames of a capture file, read as a stream whatever its length: classic pcap in either
// byte order with micro- or nanosecond stamps, and pcapng (several sections, in either byte
// order, several interfaces of one link type, each with its own stamp resolution and offset;
// enhanced, simple and the obsolete packet blocks). Blocks of other kinds are passed over.
class CaptureFrames {
 public:
  // The frames, or in words why the bytes are not a capture.
  static std::variant<std::unique_ptr<CaptureFrames>, std::string> open(std::unique_ptr<CaptureBytes> bytes);
  virtual ~CaptureFrames() = default;

  // The next frame; nothing at the end, or where the file is damaged (then damage() says why
  // and offset() where the damaged record starts).
  virtual std::optional<CaptureFrame> next() = 0;

  // The LINKTYPE_ number of the frames (the file's first interface).
  std::uint32_t link_type() const { return link_type_; }
  const std::optional<std::string>& damage() const { return damage_; }
  std::uint64_t offset() const { return offset_; }

 protected:
  explicit CaptureFrames(std::unique_ptr<CaptureBytes> bytes) : bytes_(std::move(bytes)) {}
  // Exactly into.size() bytes; false at the end. Only a cut inside a record is damage:
  // `whole_or_none` lets a record's first field end the file cleanly.
  bool read(std::span<std::uint8_t> into, bool whole_or_none = false);
  void damaged(std::string why);

  std::unique_ptr<CaptureBytes> bytes_;
  std::uint32_t link_type_ = 0;
  std::optional<std::string> damage_;
  std::uint64_t offset_ = 0;    // where the record being read starts
  std::uint64_t position_ = 0;  // bytes read so far
  std::vector<std::uint8_t> buffer_;
};

}  // namespace lumivane
