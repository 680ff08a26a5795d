// SPDX-License-Identifier: Apache-2.0
#include "display/reading_order.h"

#include <algorithm>
#include <numeric>

namespace lumivane {
namespace {

int middle(const Rect& box) { return box.y + box.height / 2; }

bool within_height(int y, const Rect& box) { return y >= box.y && y < box.bottom(); }

bool same_row(const Rect& a, const Rect& b) { return within_height(middle(a), b) || within_height(middle(b), a); }

}  // namespace

std::vector<std::size_t> reading_order(std::span<const Rect> boxes) {
  std::vector<std::size_t> order(boxes.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return boxes[a].y < boxes[b].y; });
  std::vector<std::size_t> result;
  result.reserve(order.size());
  for (std::size_t start = 0; start < order.size();) {
    // A row: the topmost box left and every later one beside it.
    const Rect& first = boxes[order[start]];
    std::size_t end = start + 1;
    while (end < order.size() && same_row(first, boxes[order[end]])) ++end;
    std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(start), order.begin() + static_cast<std::ptrdiff_t>(end),
                     [&](std::size_t a, std::size_t b) { return boxes[a].x < boxes[b].x; });
    result.insert(result.end(), order.begin() + static_cast<std::ptrdiff_t>(start),
                  order.begin() + static_cast<std::ptrdiff_t>(end));
    start = end;
  }
  return result;
}

}  // namespace lumivane
