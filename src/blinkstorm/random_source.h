// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

namespace lumivane::blinkstorm {

// The game's one source of chance, injected so that a test can script every draw.
class RandomSource {
 public:
  virtual ~RandomSource() = default;

  virtual double uniform() = 0;                       // [0, 1)
  virtual int integer(int low, int high) = 0;         // low to high, both included
  virtual double real(double low, double high) = 0;   // uniform between low and high
  virtual std::size_t choice(std::size_t count) = 0;  // an index below count, each as likely

  // A fresh draw that succeeds with probability p.
  bool chance(double p) { return uniform() < p; }
};

class StdRandomSource final : public RandomSource {
 public:
  StdRandomSource();  // seeded from the system's entropy source
  explicit StdRandomSource(std::uint64_t seed) : engine_(seed) {}

  double uniform() override;
  int integer(int low, int high) override;
  double real(double low, double high) override;
  std::size_t choice(std::size_t count) override;

 private:
  std::mt19937_64 engine_;
};

}  // namespace lumivane::blinkstorm
