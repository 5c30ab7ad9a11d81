#pragma once

// Channel levels for the tests of the parts that read and show them: each channel's cell is a text
// and a colour in a map keyed by the 1-based channel, on a virtual clock. `set` fills cells as a
// command from outside would show them, without a commit.

#include <initializer_list>
#include <map>
#include <memory>
#include <utility>

#include "console/engine/channel_levels.h"
#include "console/engine/fade_display.h"
#include "tests/support/test_clock.h"

struct RecordedLevels : ChannelLevels::View {
  explicit RecordedLevels(ConsoleState& state, int count) {
    ChannelLevels::Hooks hooks;
    hooks.sendDmx = [] {};
    hooks.traceLevel = [](const QString&) {};
    levels = std::make_unique<ChannelLevels>(state, clock, fadeDisplay, *this, std::move(hooks));
    levels->reset(count);
  }
  void showText(int index, const QString& text) override { edits[index + 1] = text; }
  void showColour(int index, int bgr) override { colours[index + 1] = bgr; }
  void set(std::initializer_list<std::pair<const int, QString>> shown) {
    for (const auto& [ch, text] : shown) levels->show(ch - 1, text);
  }

  TestClock clock;
  FadeDisplay fadeDisplay{clock};
  std::map<int, QString> edits;
  std::map<int, int> colours;
  std::unique_ptr<ChannelLevels> levels;
};
