// SPDX-License-Identifier: Apache-2.0
#include "blinkstorm/random_source.h"

namespace lumivane::blinkstorm {

StdRandomSource::StdRandomSource() : engine_(std::random_device{}()) {}

double StdRandomSource::uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }

int StdRandomSource::integer(int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(engine_);
}

double StdRandomSource::real(double low, double high) { return low + (high - low) * uniform(); }

std::size_t StdRandomSource::choice(std::size_t count) {
  return std::uniform_int_distribution<std::size_t>(0, count - 1)(engine_);
}

}  // namespace lumivane::blinkstorm
