// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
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
  std::uint64_t datagrams = 0;  // recorded (in the file, or waiting for it)
  std::uint64_t dropped = 0;    // not recorded: the disk fell behind or failed
  std::uint64_t file_bytes = 0;  // on disk so far
  std::int64_t first_ns = 0;     // arrival of the first datagram recorded, 0 before it
  std::int64_t last_ns = 0;
  std::optional<std::string> failure;  // the disk refused; what comes after is dropped
};

// The outcome of a recording: where it was saved, or why it was not.
struct RecordingResult {
  std::optional<std::string> saved_as;
  std::optional<std::string> failure;
  RecordingStatus status;
};

// Records datagrams into a pcapng file on a thread of its own ("lv-record"). record() is
// called from the receive thread, so it does as little as it can: it copies the datagram
// and its arrival into a ring of bytes, without a lock, and never waits for the disk; the
// writer turns them into pcapng blocks. When the ring is full because the disk fell
// behind, the datagram is counted as dropped instead, so intake never stalls. The file is
// written whole or not at all (CaptureFile); after a disk failure it keeps the whole
// blocks written before, and says so. The writer also saves the file at the end (the
// disk's flush and the rename), so that ending a recording need not wait for the disk.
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

  // From one thread at a time (the receive thread's tap).
  void record(const CapturedDatagram& datagram);
  RecordingStatus status() const;
  using Saved = std::function<void(const RecordingResult&)>;
  // Ends the recording without waiting: the writer writes what is queued, saves the file
  // and then calls `saved` on its own thread. Datagrams recorded from now on are in neither
  // the file nor the counts. Once only: later calls are ignored.
  void finish_in_background(Saved saved);
  // The same, waiting for the file to be saved. Any number of times, from any thread: each
  // answers the one outcome.
  RecordingResult finish();

 private:
  void write_loop();
  RecordingResult save();
  // Turns the datagrams waiting in the ring into blocks and frees their room; how many.
  std::uint64_t take_waiting(std::vector<std::uint8_t>& blocks);
  std::uint64_t waiting_bytes() const;

  std::unique_ptr<CaptureFile> file_;
  std::vector<std::uint8_t> ring_;
  // Bytes ever put into the ring and taken out of it: the recording thread moves the one,
  // the writer the other, and what lies between waits.
  std::atomic<std::uint64_t> put_{0};
  std::atomic<std::uint64_t> taken_{0};
  std::atomic<bool> refusing_{false};  // finishing, or the disk failed
  std::atomic<std::uint64_t> queued_{0};
  std::atomic<std::uint64_t> dropped_{0};
  std::atomic<std::int64_t> first_ns_{0};
  std::atomic<std::int64_t> last_ns_{0};

  mutable std::mutex mutex_;  // the writer's side of the status, and its wake-up
  std::condition_variable wake_;
  std::uint64_t written_ = 0;  // datagrams in the file
  std::uint64_t lost_ = 0;     // datagrams whose write the disk refused
  std::uint64_t file_bytes_ = 0;
  std::optional<std::string> failure_;
  bool stopping_ = false;
  Saved saved_;  // told once the file is saved
  std::optional<RecordingResult> result_;
  std::mutex join_mutex_;  // one finish() joins the writer

  std::thread writer_;
};

}  // namespace lumivane
