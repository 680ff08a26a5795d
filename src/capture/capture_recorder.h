// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "capture/capture_file.h"
#include "capture/udp_datagram.h"

namespace lumivane {

// What a recording holds so far.
struct RecordingStatus {
  std::uint64_t datagrams = 0;  // recorded (queued for the file)
  std::uint64_t dropped = 0;    // not recorded: the disk fell behind or failed
  std::uint64_t file_bytes = 0;  // on disk so far
  std::int64_t first_ns = 0;     // arrival of the first datagram recorded, 0 before it
  std::int64_t last_ns = 0;
  std::optional<std::string> failure;  // the disk refused; recording goes on as drops
};

// The outcome of a recording: where it was saved, or why it was not.
struct RecordingResult {
  std::optional<std::string> saved_as;
  std::optional<std::string> failure;
  RecordingStatus status;
};

// Records datagrams into a pcapng file on a thread of its own ("lv-record"). record() may
// be called from the receive thread: it only appends the datagram's block to a buffer
// under a short lock and never waits for the disk. When the buffer is full because the
// disk fell behind, the datagram is counted as dropped instead, so intake never stalls.
// The file is written whole or not at all (CaptureFile); after a disk failure it keeps
// the whole blocks written before, and says so.
class CaptureRecorder {
 public:
  // What may wait for the disk: about a second of 16 000 full E1.31 datagrams.
  static constexpr std::size_t DEFAULT_QUEUE_BYTES = 16 * 1024 * 1024;

  // Starts writing `file`: a section header naming `application` and one raw IPv4 interface.
  CaptureRecorder(std::unique_ptr<CaptureFile> file, const std::string& application,
                  std::size_t queue_bytes = DEFAULT_QUEUE_BYTES);
  ~CaptureRecorder();  // finish() if not finished
  CaptureRecorder(const CaptureRecorder&) = delete;
  CaptureRecorder& operator=(const CaptureRecorder&) = delete;

  void record(const CapturedDatagram& datagram);
  RecordingStatus status() const;
  // Writes what is queued, ends the thread and saves the file. Once only; later calls
  // answer the same.
  RecordingResult finish();

 private:
  void write_loop();

  std::unique_ptr<CaptureFile> file_;
  const std::size_t queue_bytes_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::uint8_t> filling_;  // blocks waiting for the writer
  std::uint64_t filling_datagrams_ = 0;
  RecordingStatus status_;
  bool stopping_ = false;
  std::optional<RecordingResult> result_;

  std::thread writer_;
};

}  // namespace lumivane
