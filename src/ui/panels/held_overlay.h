// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

class QPainter;
class QRect;

namespace lumivane {

class LumivaneEngine;

// "Held since 21:43:07 (no live source)": the wall-clock time `seconds_ago` ago. While a
// capture replays, the monitor's seconds are the capture's: the time is then the one the
// capture recorded, `capture_now_ns` (where the replay stands) less `seconds_ago`, in UTC
// as the replay's own clock shows it: "Held since 03:15:37 UTC (no live source)".
QString held_since_text(double seconds_ago, std::optional<std::int64_t> capture_now_ns = std::nullopt);

// Where a replayed capture stands in the time it recorded (Unix epoch), while one is open
// and has been read; nothing in a live run.
std::optional<std::int64_t> replay_time_ns(const LumivaneEngine& engine);

// Levels held after their last source has gone, drawn as held: dimmed under a veil, with
// `text` across them, so that they never pass for a live, static look.
void paint_held(QPainter& painter, const QRect& area, const QString& text);

}  // namespace lumivane
