// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lumivane {

// One way a source's datagrams reach this machine: the interface they arrive on (the
// system's index), over IPv4 or IPv6.
struct SourcePath {
  std::uint32_t interface_index = 0;
  bool ipv6 = false;
  friend auto operator<=>(const SourcePath&, const SourcePath&) = default;
};

// The paths one source is heard on for one universe, and which of its datagrams are copies
// of one already taken from another path: a loop, a second interface on the same VLAN, or a
// dual-stack sender that sends every packet over IPv4 and IPv6 (same CID, same sequence).
// A copy counts for its path only, not for the source's rate, sequence or merge.
//
// A datagram is known by a fingerprint the caller gives: its sequence number where the
// protocol numbers packets, else a hash of its bytes. A copy is a datagram whose fingerprint
// one of the last RECENT datagrams taken has, taken on another path less than COPY_SECONDS
// earlier; the same fingerprint on the same path is a repeat, which the sequence rule judges.
// Plain logic on an injected time.
class SourcePaths {
 public:
  static constexpr std::size_t RECENT = 8;
  // Longer than any path's lag behind another on one network, far shorter than the 256
  // packets after which an E1.31 sequence number comes round again (5.8 s at 44 a second).
  static constexpr double COPY_SECONDS = 0.25;
  // A path silent this long is no longer shown: the sACN source loss time.
  static constexpr double PATH_LOSS_SECONDS = 2.5;
  static constexpr std::size_t MAX_PATHS = 4;

  // True when the datagram is a copy of one taken from another path; its path is noted
  // either way (up to MAX_PATHS live paths; a further one is judged all the same, and listed
  // once one of them is lost).
  bool is_copy(SourcePath path, std::uint64_t fingerprint, double now);

  // The paths heard within PATH_LOSS_SECONDS, in the order first heard.
  std::vector<SourcePath> paths(double now) const;
  std::uint64_t copies() const { return copies_; }

 private:
  struct Taken {
    std::uint64_t fingerprint = 0;
    SourcePath path;
    double at = 0;
    bool used = false;
  };
  struct Heard {
    SourcePath path;
    double last = 0;
  };
  void note_path(SourcePath path, double now);

  std::array<Taken, RECENT> recent_{};
  std::size_t next_ = 0;  // where the next taken datagram goes in recent_
  std::vector<Heard> heard_;
  std::uint64_t copies_ = 0;
};

// "eth0", "eth0 and eth1", "eth0, eth1 and wlan0": the paths' interface names, as the
// viewer writes "seen on ..."; a path over IPv6 has " (IPv6)" after its name when the same
// interface is heard over IPv4 too. `name_of` gives an interface's name.
template <typename NameOf>
std::string paths_text(const std::vector<SourcePath>& paths, NameOf name_of) {
  std::string text;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) text += i + 1 == paths.size() ? " and " : ", ";
    text += name_of(paths[i].interface_index);
    bool both_families = false;
    for (const SourcePath& other : paths) {
      if (other.interface_index == paths[i].interface_index && other.ipv6 != paths[i].ipv6) both_families = true;
    }
    if (both_families) text += paths[i].ipv6 ? " (IPv6)" : " (IPv4)";
  }
  return text;
}

}  // namespace lumivane
