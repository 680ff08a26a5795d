// SPDX-License-Identifier: Apache-2.0
#include "capture/capture_recorder.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <type_traits>
#include <utility>

#include "capture/ipv4_udp.h"
#include "capture/pcapng_blocks.h"
#include "platform/thread_name.h"

namespace lumivane {
namespace {

// The writer empties the ring this often while datagrams come slowly, so the file's size
// and a reader of the growing file stay current.
constexpr std::chrono::milliseconds WRITE_INTERVAL{250};
// ...and at once when this much waits: seldom, so that where the writer shares a core
// with the receive thread it interrupts it seldom (about 30 times a second at 100 000
// datagrams a second; at 256 KiB the receive thread paid a sixth more per datagram).
constexpr std::size_t WRITE_SOON_BYTES = 2 * 1024 * 1024;
constexpr std::uint32_t INTERFACE = 0;
// What was written reaches the disk this often while recording, so that a power cut or a
// crash of the machine loses at most about this much (a killed process loses only what
// waited in the ring: the system writes out what was written to the file).
constexpr std::chrono::seconds FLUSH_INTERVAL{1};

// A datagram as it waits in the ring: this head, its payload, then padding to ALIGN.
// A head whose size is 0 marks the ring's end as unused: the next datagram is at its start.
struct Waiting {
  std::uint32_t size = 0;  // of the whole entry
  std::uint32_t payload_size = 0;
  std::int64_t time_ns = 0;
  UdpEndpoints endpoints;
};
// Copied into the ring and out as bytes.
static_assert(std::is_trivially_copyable_v<Waiting>);
constexpr std::size_t ALIGN = alignof(Waiting);

constexpr std::size_t aligned(std::size_t size) { return (size + ALIGN - 1) / ALIGN * ALIGN; }

}  // namespace

CaptureRecorder::CaptureRecorder(std::unique_ptr<CaptureFile> file, const std::string& application,
                                 std::size_t queue_bytes)
    : file_(std::move(file)), ring_(queue_bytes / ALIGN * ALIGN) {
  // The file's head goes to disk at once, so that whatever a failure later keeps is a
  // capture that readers open.
  std::vector<std::uint8_t> head;
  append_section_header(head, application);
  append_interface_description(head, LinkType::Raw);
  if (!file_->append(head)) {
    failure_ = file_->failure();
    refusing_ = true;
  }
  file_bytes_ = file_->size();
  writer_ = std::thread([this] { write_loop(); });
}

CaptureRecorder::~CaptureRecorder() { finish(); }

void CaptureRecorder::record(const CapturedDatagram& datagram) {
  const auto payload = datagram.payload.first(std::min(datagram.payload.size(), UDP_PAYLOAD_MAX));
  const std::size_t size = aligned(sizeof(Waiting) + payload.size());
  if (refusing_.load(std::memory_order_acquire) || size > ring_.size()) {
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  const std::uint64_t put = put_.load(std::memory_order_relaxed);
  const std::uint64_t waiting = put - taken_.load(std::memory_order_acquire);
  std::size_t at = put % ring_.size();
  // An entry never wraps: when it does not fit before the ring's end, that end is skipped.
  const std::size_t skip = ring_.size() - at < size ? ring_.size() - at : 0;
  if (ring_.size() - waiting < skip + size) {
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  if (skip > 0) {
    std::memset(ring_.data() + at, 0, sizeof(std::uint32_t));
    at = 0;
  }
  const Waiting head{static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(payload.size()), datagram.time_ns,
                     datagram.endpoints};
  std::memcpy(ring_.data() + at, &head, sizeof head);
  if (!payload.empty()) std::memcpy(ring_.data() + at + sizeof head, payload.data(), payload.size());
  put_.store(put + skip + size, std::memory_order_release);

  queued_.fetch_add(1, std::memory_order_relaxed);
  if (first_ns_.load(std::memory_order_relaxed) == 0) first_ns_.store(datagram.time_ns, std::memory_order_relaxed);
  last_ns_.store(datagram.time_ns, std::memory_order_relaxed);
  if (waiting < WRITE_SOON_BYTES && waiting + skip + size >= WRITE_SOON_BYTES) {
    // Rare (once per WRITE_SOON_BYTES): the lock makes sure the writer is either asleep
    // and woken, or has yet to look at how much waits.
    { const std::lock_guard lock(mutex_); }
    wake_.notify_one();
  }
}

std::uint64_t CaptureRecorder::waiting_bytes() const {
  return put_.load(std::memory_order_acquire) - taken_.load(std::memory_order_relaxed);
}

RecordingStatus CaptureRecorder::status() const {
  RecordingStatus status;
  status.dropped = dropped_.load(std::memory_order_relaxed);
  status.first_ns = first_ns_.load(std::memory_order_relaxed);
  status.last_ns = last_ns_.load(std::memory_order_relaxed);
  const std::uint64_t queued = queued_.load(std::memory_order_relaxed);
  const std::lock_guard lock(mutex_);
  status.datagrams = queued - lost_;
  status.dropped += lost_;
  status.file_bytes = file_bytes_;
  status.failure = failure_;
  return status;
}

std::uint64_t CaptureRecorder::take_waiting(std::vector<std::uint8_t>& blocks) {
  const std::uint64_t put = put_.load(std::memory_order_acquire);
  std::uint64_t taken = taken_.load(std::memory_order_relaxed);
  std::uint64_t datagrams = 0;
  while (taken != put) {
    const std::size_t at = taken % ring_.size();
    Waiting head;
    std::memcpy(&head.size, ring_.data() + at, sizeof head.size);
    if (head.size == 0) {
      taken += ring_.size() - at;
      continue;
    }
    std::memcpy(&head, ring_.data() + at, sizeof head);
    append_udp_datagram(blocks, INTERFACE,
                        {.time_ns = head.time_ns,
                         .endpoints = head.endpoints,
                         .payload = std::span<const std::uint8_t>(ring_).subspan(at + sizeof head, head.payload_size)});
    taken += head.size;
    ++datagrams;
  }
  taken_.store(taken, std::memory_order_release);
  return datagrams;
}

void CaptureRecorder::write_loop() {
  name_this_thread("lv-record");
  std::vector<std::uint8_t> blocks;
  auto flushed = std::chrono::steady_clock::now();
  bool unflushed = false;
  for (;;) {
    bool last = false;
    {
      std::unique_lock lock(mutex_);
      wake_.wait_for(lock, WRITE_INTERVAL, [this] { return stopping_ || waiting_bytes() >= WRITE_SOON_BYTES; });
      last = stopping_;
    }
    const std::uint64_t datagrams = take_waiting(blocks);
    const std::uint64_t whole = file_->size();
    const bool written = blocks.empty() || file_->append(blocks);
    // After a refused write the file keeps the whole blocks written before it; the
    // datagrams this write carried count as dropped, and so does every one after.
    if (!written) {
      file_->cut_to(whole);
      refusing_ = true;
    }
    unflushed = unflushed || (written && !blocks.empty());
    blocks.clear();
    if (unflushed && !last && std::chrono::steady_clock::now() - flushed >= FLUSH_INTERVAL) {
      file_->flush_to_disk();
      flushed = std::chrono::steady_clock::now();
      unflushed = false;
    }
    {
      const std::lock_guard lock(mutex_);
      file_bytes_ = file_->size();
      (written ? written_ : lost_) += datagrams;
      if (!written) failure_ = file_->failure();
    }
    if (last) break;
  }
  RecordingResult result = save();
  Saved saved;
  {
    const std::lock_guard lock(mutex_);
    result_ = result;
    saved = std::move(saved_);
  }
  if (saved) saved(result);
}

void CaptureRecorder::finish_in_background(Saved saved) {
  {
    const std::lock_guard lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
    saved_ = std::move(saved);
  }
  refusing_ = true;
  wake_.notify_one();
}

RecordingResult CaptureRecorder::finish() {
  finish_in_background({});
  {
    const std::lock_guard join(join_mutex_);
    if (writer_.joinable()) writer_.join();
  }
  const std::lock_guard lock(mutex_);
  return *result_;
}

// The writer's last step: the file to disk under its name, and what it holds.
RecordingResult CaptureRecorder::save() {
  RecordingResult result;
  const auto failure = file_->failure();
  if (const auto not_saved = file_->finish()) {
    result.failure = not_saved;
  } else {
    result.saved_as = file_->path();
    result.failure = failure;
  }
  const std::lock_guard lock(mutex_);
  // What the file holds: a datagram recorded while finishing is in neither.
  result.status.datagrams = written_;
  result.status.dropped = dropped_.load(std::memory_order_relaxed) + lost_;
  result.status.file_bytes = file_bytes_;
  result.status.first_ns = first_ns_.load(std::memory_order_relaxed);
  result.status.last_ns = last_ns_.load(std::memory_order_relaxed);
  result.status.failure = failure_;
  return result;
}

}  // namespace lumivane
