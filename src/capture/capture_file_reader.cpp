// SPDX-License-Identifier: Apache-2.0
#include "capture/capture_file_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>

#include "capture/link_layer.h"
#include "platform/files.h"
#include "wire/artnet_codec.h"
#include "wire/sacn_codec.h"

namespace lumivane {

namespace {

class FileBytes final : public CaptureBytes {
 public:
  explicit FileBytes(std::FILE* file) : file_(file) {}
  ~FileBytes() override { std::fclose(file_); }
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  std::size_t read(std::span<std::uint8_t> into) override { return std::fread(into.data(), 1, into.size(), file_); }

 private:
  std::FILE* file_;
};

}  // namespace

std::vector<std::uint16_t> CaptureFileReader::lighting_ports() { return {ARTNET_PORT, SACN_PORT}; }

std::variant<std::unique_ptr<CaptureFileReader>, std::string> CaptureFileReader::open(
    const std::string& path, std::vector<std::uint16_t> ports) {
  FILE* file = files::open_for_reading(path);
  if (!file) return "Cannot open " + path + ": " + std::strerror(errno);
  return open_stream(file, path, std::move(ports));
}

std::variant<std::unique_ptr<CaptureFileReader>, std::string> CaptureFileReader::open_stream(
    std::FILE* file, const std::string& path, std::vector<std::uint16_t> ports) {
  auto opened = CaptureFrames::open(std::make_unique<FileBytes>(file));
  if (const auto* why = std::get_if<std::string>(&opened)) {
    return path + ": not a capture this program can read (" + *why + ")";
  }
  auto frames = std::move(std::get<std::unique_ptr<CaptureFrames>>(opened));
  const auto link_type = link_type_from_number(frames->link_type());
  if (!link_type) {
    return path + ": its frames are of a link type this program does not read (number " +
           std::to_string(frames->link_type()) + ")";
  }
  return std::unique_ptr<CaptureFileReader>(new CaptureFileReader(std::move(frames), *link_type, std::move(ports)));
}

CaptureFileReader::CaptureFileReader(std::unique_ptr<CaptureFrames> frames, LinkType link_type,
                                     std::vector<std::uint16_t> ports)
    : frames_(std::move(frames)), link_type_(link_type), ports_(std::move(ports)) {}

CaptureFileReader::~CaptureFileReader() = default;

std::optional<CapturedDatagram> CaptureFileReader::next() {
  while (!damage_) {
    const auto frame = frames_->next();
    if (!frame) {
      if (frames_->damage()) {
        damage_ = "stopped after frame " + std::to_string(counts_.frames) + " (byte " +
                  std::to_string(frames_->offset()) + "): " + *frames_->damage();
      }
      return std::nullopt;  // the end of the file, or its damage
    }
    ++counts_.frames;
    auto decoded = udp_from_frame(link_type_, frame->bytes);
    if (const auto* skip = std::get_if<CaptureSkip>(&decoded)) {
      ++counts_.skipped[static_cast<std::size_t>(*skip)];
      continue;
    }
    auto& datagram = std::get<CapturedDatagram>(decoded);
    if (std::ranges::find(ports_, datagram.endpoints.destination_port) == ports_.end()) {
      ++counts_.other_ports;
      continue;
    }
    datagram.time_ns = frame->time_ns;
    ++counts_.datagrams;
    return datagram;
  }
  return std::nullopt;
}

}  // namespace lumivane
