#pragma once

// The eight submaster faders as the level path sees them: each fader's value (0..100) and its kind
// (additive, or inhibitive). They change only through these operations.

#include <array>

#include "console/patch/patch_tables.h"

class SubmasterFaders {
 public:
  static constexpr int kCount = patch::kSubmasterSlots;

  // Fader i's value as last set (not clamped: the writers clamp where their rules say so).
  int level(int i) const { return levels_[size_t(i)]; }
  bool additive(int i) const { return additive_[size_t(i)]; }

  void set(int i, int value) { levels_[size_t(i)] = value; }
  // Every fader to 0.
  void allDown() { levels_.fill(0); }
  // Every fader at rest: 0 for an additive strip, 100 for an inhibitive one.
  void rest() {
    for (int i = 0; i < kCount; ++i) levels_[size_t(i)] = additive_[size_t(i)] ? 0 : 100;
  }
  void setAdditive(int i, bool additive) { additive_[size_t(i)] = additive; }

 private:
  std::array<int, kCount> levels_{};
  std::array<bool, kCount> additive_{true, true, true, true, true, true, true, true};
};
