// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "blinkstorm/game_host.h"
#include "blinkstorm/game_model.h"
#include "blinkstorm/random_source.h"

namespace lumivane::blinkstorm::testing {

// Every draw is scripted; an empty script answers so that no chance ever succeeds and
// ranges give their low end.
class ScriptedRandom : public RandomSource {
 public:
  std::deque<double> uniforms;
  std::deque<int> integers;
  std::deque<double> reals;
  std::deque<std::size_t> choices;
  double idle_uniform = 0.999;

  double uniform() override { return next(uniforms, idle_uniform); }
  int integer(int low, int high) override {
    const int value = next(integers, low);
    EXPECT_TRUE(value >= low && value <= high) << value << " outside " << low << ".." << high;
    return value;
  }
  double real(double low, double high) override {
    const double value = next(reals, low);
    EXPECT_TRUE(value >= low && value <= high) << value << " outside " << low << ".." << high;
    return value;
  }
  std::size_t choice(std::size_t count) override {
    const std::size_t value = next(choices, std::size_t{0});
    EXPECT_LT(value, count);
    return value;
  }

 private:
  template <typename T>
  static T next(std::deque<T>& script, T idle) {
    if (script.empty()) return idle;
    const T value = script.front();
    script.pop_front();
    return value;
  }
};

// The window's part, with a manual clock: timers wait in a queue until time is run on.
class FakeHost : public GameHost {
 public:
  double now = 1000.0;
  std::function<void()> on_tick;
  int draws = 0;
  int retry_created = 0;
  int retry_removed = 0;
  std::string score_label = "SCORE: 0";
  std::string level_label = "LV: 1";
  std::string lives_label;

  void draw() override { ++draws; }
  void arm_tick(int delay_ms) override { tick_due_ = now + delay_ms / 1000.0; }
  void arm_timer(int delay_ms, std::function<void()> action) override {
    timers_.push_back({now + delay_ms / 1000.0, next_seq_++, std::move(action)});
  }
  void create_retry_button() override { ++retry_created; }
  void remove_retry_button() override { ++retry_removed; }
  void set_score_label(const std::string& text) override { score_label = text; }
  void set_level_label(const std::string& text) override { level_label = text; }
  void set_lives_label(const std::string& text) override { lives_label = text; }

  bool tick_armed() const { return tick_due_.has_value(); }
  std::size_t pending_timers() const { return timers_.size(); }

  // Runs the clock on to `until`, firing each tick and timer at its own due time, in order.
  void run_until(double until) {
    for (;;) {
      auto timer = std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
      });
      const bool timer_next =
          timer != timers_.end() && timer->due <= until && (!tick_due_ || timer->due <= *tick_due_);
      if (timer_next) {
        now = timer->due;
        auto action = std::move(timer->action);
        timers_.erase(timer);
        action();
      } else if (tick_due_ && *tick_due_ <= until) {
        now = *tick_due_;
        tick_due_.reset();
        on_tick();
      } else {
        break;
      }
    }
    now = std::max(now, until);
  }
  void run_ms(int ms) { run_until(now + ms / 1000.0); }
  // The next `count` ticks, with the timers that fall due before each.
  void ticks(int count) {
    for (int i = 0; i < count && tick_due_; ++i) run_until(*tick_due_);
  }

 private:
  struct Timer {
    double due;
    long seq;
    std::function<void()> action;
  };
  std::vector<Timer> timers_;
  std::optional<double> tick_due_;
  long next_seq_ = 0;
};

// One game as the window builds it: stars, objects, the first wave and the first tick.
struct Game {
  explicit Game(BgImage normal = BgImage::normal, BgImage boss = BgImage::boss)
      : model(
            host, random, [this] { return host.now; }, normal, boss) {
    host.on_tick = [this] { model.update_loop(); };
    model.spawn_enemies();
    model.update_loop();
  }

  // An empty field for a scene set up by hand: no formation, nothing in flight, and the
  // level end held off as if the pause between waves were running.
  void clear_field() {
    model.is_leveling_up = true;
    model.enemies.clear();
    model.bullets.clear();
    model.enemy_bullets.clear();
    model.items.clear();
    model.explosions.clear();
    model.ufo.reset();
    model.boss.reset();
  }

  void tick() { host.ticks(1); }

  FakeHost host;
  ScriptedRandom random;
  GameModel model;
};

}  // namespace lumivane::blinkstorm::testing
