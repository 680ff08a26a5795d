// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/artnet_test_packets.h"
#include "support/capture_builder.h"
#include "support/e131_packet_builder.h"
#include "wire/artnet_codec.h"
#include "wire/artnet_poll_reply.h"
#include "wire/sacn_codec.h"

namespace lumivane::testing {

// Clean moving show traffic at 44 frames a second, for the events tests: an sACN desk
// with a fade on universe 1, a chase on universe 2 and a pixel effect (a rainbow moving
// along 170 pixels) on universe 3; an Art-Net controller with a chase on Port-Address 4;
// a poll every 3 s answered by one node. Incidents change what one stream sends.
inline constexpr double FRAME_SECONDS = 1.0 / 44;
inline constexpr std::uint32_t DESK_IP = 0x0A000001;        // 10.0.0.1
inline constexpr std::uint32_t CONTROLLER_IP = 0x0A000002;  // 10.0.0.2
inline constexpr std::uint32_t NODE_IP = 0x0A000014;        // 10.0.0.20
inline constexpr std::uint32_t OTHER_IP = 0x0A000005;       // 10.0.0.5
inline constexpr std::int64_t SHOW_START_NS = 1'767'225'600'000'000'000;  // 2026-01-01T00:00:00Z

// One frame a stream is about to send, which an incident may change.
struct StreamFrame {
  double time = 0;
  int stream = 0;            // 0-2 the desk's universes 1-3, 3 the Art-Net controller
  E131Packet sacn;           // for streams 0-2
  std::vector<std::uint8_t> levels;
  bool send = true;
};

inline std::vector<std::uint8_t> show_levels(int stream, double t) {
  std::vector<std::uint8_t> levels(512, 0);
  constexpr double PI = 3.14159265358979;
  switch (stream) {
    case 0:  // a fade up and down over 8 s on channels 1-24, a steady wash on 25-48
      for (int c = 0; c < 24; ++c) levels[c] = static_cast<std::uint8_t>(std::lround(127.5 - 127.5 * std::cos(2 * PI * (t + c * 0.05) / 8)));
      for (int c = 24; c < 48; ++c) levels[c] = 200;
      break;
    case 1:
    case 3: {  // a chase along 8 channels, a step every 250 ms, over a base of 40
      const int step = static_cast<int>(std::floor(t / 0.25)) % 8;
      for (int c = 0; c < 8; ++c) levels[c] = c == step ? 255 : 40;
      for (int c = 8; c < 16; ++c) levels[c] = 180;
      break;
    }
    case 2:  // a rainbow moving along 170 RGB pixels, once round every 4 s
      for (int p = 0; p < 170; ++p) {
        const double hue = std::fmod(t / 4 + p / 170.0, 1.0);
        for (int k = 0; k < 3; ++k) {
          levels[p * 3 + k] = static_cast<std::uint8_t>(std::lround(127.5 + 127.5 * std::sin(2 * PI * (hue + k / 3.0))));
        }
      }
      break;
    default: break;
  }
  return levels;
}

inline std::vector<std::uint8_t> poll_reply(const std::string& short_name) {
  std::vector<std::uint8_t> d(POLLREPLY_MIN_SIZE, 0);
  const char id[] = "Art-Net";
  std::copy(id, id + 8, d.begin());
  d[8] = 0x00;  // OpPollReply 0x2100, little-endian
  d[9] = 0x21;
  d[10] = 10;  // IP Address 10.0.0.20
  d[13] = 20;
  d[14] = 0x36;  // Port 6454, little-endian
  d[15] = 0x19;
  std::copy(short_name.begin(), short_name.end(), d.begin() + 26);
  return d;
}

// What an incident changes: every frame passes through `change` (which may change it or
// hold it back), and `extra` adds datagrams at a frame's time.
struct ShowScript {
  std::function<void(StreamFrame&)> change = [](StreamFrame&) {};
  std::function<void(double t, std::vector<CaptureEntry>&)> extra = [](double, std::vector<CaptureEntry>&) {};
  std::function<bool(double poll_time)> node_answers = [](double) { return true; };
};

inline std::int64_t show_ns(double t) { return SHOW_START_NS + std::llround(t * 1e9); }

inline CaptureEntry sacn_entry(double t, std::uint32_t ip, std::vector<std::uint8_t> payload) {
  return {show_ns(t), {ip, 0xEFFF0001, 50000, SACN_PORT}, std::move(payload)};
}
inline CaptureEntry artnet_entry(double t, std::uint32_t ip, std::vector<std::uint8_t> payload) {
  return {show_ns(t), {ip, 0x0AFFFFFF, ARTNET_PORT, ARTNET_PORT}, std::move(payload)};
}

// The datagrams of `seconds` of show, in time order.
inline std::vector<CaptureEntry> show_traffic(double seconds, const ShowScript& script = {}) {
  std::vector<CaptureEntry> entries;
  std::array<std::uint8_t, 4> sequence{};
  std::uint8_t artdmx_sequence = 1;
  double next_poll = 0.5;
  const auto frames = static_cast<long>(std::floor(seconds / FRAME_SECONDS));
  for (long n = 0; n <= frames; ++n) {
    const double t = static_cast<double>(n) * FRAME_SECONDS;
    if (t >= next_poll) {
      const auto poll = encode_artpoll();
      entries.push_back(artnet_entry(t, CONTROLLER_IP, {poll.begin(), poll.end()}));
      if (script.node_answers(next_poll)) entries.push_back(artnet_entry(t + 0.005, NODE_IP, poll_reply("Node 1")));
      next_poll += 3;
    }
    for (int stream = 0; stream < 4; ++stream) {
      StreamFrame frame;
      frame.time = t + stream * 0.0002;
      frame.stream = stream;
      frame.levels = show_levels(stream, t);
      frame.sacn.source_name = "Desk A";
      frame.sacn.universe = static_cast<UniverseId>(stream + 1);
      frame.sacn.sequence = sequence[static_cast<std::size_t>(stream)];
      script.change(frame);
      if (!frame.send) continue;
      if (stream < 3) {
        frame.sacn.channels = frame.levels;
        sequence[static_cast<std::size_t>(stream)] = static_cast<std::uint8_t>(frame.sacn.sequence + 1);
        entries.push_back(sacn_entry(frame.time, DESK_IP, frame.sacn.build()));
      } else {
        auto d = artdmx_datagram(4, 512, frame.levels);
        d[12] = artdmx_sequence;
        artdmx_sequence = static_cast<std::uint8_t>(artdmx_sequence == 255 ? 1 : artdmx_sequence + 1);
        entries.push_back(artnet_entry(frame.time, CONTROLLER_IP, std::move(d)));
      }
    }
    script.extra(t, entries);
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const CaptureEntry& a, const CaptureEntry& b) { return a.time_ns < b.time_ns; });
  return entries;
}

}  // namespace lumivane::testing
