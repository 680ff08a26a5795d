// SPDX-License-Identifier: Apache-2.0
#include "capture/capture_recorder.h"

#include <chrono>
#include <utility>

#include "capture/pcapng_blocks.h"
#include "platform/thread_name.h"

namespace lumivane {
namespace {

// The writer empties the buffer this often while datagrams come slowly, so the file's
// size and a reader of the growing file stay current.
constexpr std::chrono::milliseconds WRITE_INTERVAL{250};
// ...and at once when this much waits.
constexpr std::size_t WRITE_SOON_BYTES = 256 * 1024;
constexpr std::uint32_t INTERFACE = 0;

}  // namespace

CaptureRecorder::CaptureRecorder(std::unique_ptr<CaptureFile> file, const std::string& application,
                                 std::size_t queue_bytes)
    : file_(std::move(file)), queue_bytes_(queue_bytes) {
  // The file's head goes to disk at once, so that whatever a failure later keeps is a
  // capture that readers open.
  std::vector<std::uint8_t> head;
  append_section_header(head, application);
  append_interface_description(head, LinkType::Raw);
  if (!file_->append(head)) status_.failure = file_->failure();
  status_.file_bytes = file_->size();
  filling_.reserve(queue_bytes_);
  writer_ = std::thread([this] { write_loop(); });
}

CaptureRecorder::~CaptureRecorder() { finish(); }

void CaptureRecorder::record(const CapturedDatagram& datagram) {
  const std::size_t block = udp_datagram_block_size(datagram.payload.size());
  bool wake = false;
  {
    const std::lock_guard lock(mutex_);
    if (stopping_ || status_.failure || filling_.size() + block > queue_bytes_) {
      ++status_.dropped;
      return;
    }
    const std::size_t before = filling_.size();
    append_udp_datagram(filling_, INTERFACE, datagram);
    ++status_.datagrams;
    ++filling_datagrams_;
    if (status_.first_ns == 0) status_.first_ns = datagram.time_ns;
    status_.last_ns = datagram.time_ns;
    wake = before < WRITE_SOON_BYTES && filling_.size() >= WRITE_SOON_BYTES;
  }
  if (wake) wake_.notify_one();
}

RecordingStatus CaptureRecorder::status() const {
  const std::lock_guard lock(mutex_);
  return status_;
}

void CaptureRecorder::write_loop() {
  name_this_thread("lv-record");
  std::vector<std::uint8_t> writing;
  writing.reserve(queue_bytes_);
  for (;;) {
    bool last = false;
    std::uint64_t datagrams = 0;
    {
      std::unique_lock lock(mutex_);
      wake_.wait_for(lock, WRITE_INTERVAL, [this] { return stopping_ || filling_.size() >= WRITE_SOON_BYTES; });
      writing.swap(filling_);
      datagrams = std::exchange(filling_datagrams_, 0);
      last = stopping_;
    }
    const std::uint64_t whole = file_->size();
    const bool written = writing.empty() || file_->append(writing);
    // After a refused write the file keeps the whole blocks written before it; the
    // datagrams this write carried count as dropped.
    if (!written) file_->cut_to(whole);
    writing.clear();
    {
      const std::lock_guard lock(mutex_);
      status_.file_bytes = file_->size();
      if (!written) {
        status_.failure = file_->failure();
        status_.datagrams -= datagrams;
        status_.dropped += datagrams;
      }
    }
    if (last) return;
  }
}

RecordingResult CaptureRecorder::finish() {
  {
    const std::lock_guard lock(mutex_);
    if (result_) return *result_;
    stopping_ = true;
  }
  wake_.notify_one();
  if (writer_.joinable()) writer_.join();

  RecordingResult result;
  const auto failure = file_->failure();
  if (const auto not_saved = file_->finish()) {
    result.failure = not_saved;
  } else {
    result.saved_as = file_->path();
    result.failure = failure;
  }
  const std::lock_guard lock(mutex_);
  result.status = status_;
  result_ = result;
  return result;
}

}  // namespace lumivane
