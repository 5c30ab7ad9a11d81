#pragma once

// The channel levels of a show without a window, for the tests of the levels and of the parts that
// step, select and record them: `count` channels, channel n on address n at full share (in the
// show's patch and the rep plot's), none a fixture's intensity channel, on a virtual clock. The
// view keeps each cell's text and colour (0-based, as the levels count cells); every send is counted and its
// first `count` addresses kept, so a test sees each level that ever reached the output. A colour code for a
// fixture is kept in `colourCodes`. Levels set while a span of the program's own writes is open
// (levels->updateEdits()) are shown, not committed; the levels start with none open.

#include <QString>
#include <memory>
#include <utility>
#include <vector>

#include "console/engine/channel_levels.h"
#include "console/engine/fade_display.h"
#include "tests/support/test_clock.h"

struct LevelsFixture : ChannelLevels::View {
  explicit LevelsFixture(int count) : shown(size_t(count)), colours(size_t(count), 0), channels_(count) {
    S.MaxChannels = count;
    for (int ch = 1; ch <= count; ++ch) {
      S.Patch.PatchPercent[size_t(ch)] = 100;
      S.Patch.PatchTable.set(ch, "|" + QString::number(ch) + "|", S.MaxChannels);
      S.Patch.RepPatchTable.set(ch, "|" + QString::number(ch) + "|", S.MaxChannels);
      S.Patch.IntensityChannel[size_t(ch)] = -1;
    }
    ChannelLevels::Hooks h;
    h.sendDmx = [this] {
      ++sends;
      frames.emplace_back(S.DmxOutBuffer.begin(), S.DmxOutBuffer.begin() + channels_);
    };
    h.traceLevel = [](const QString&) {};
    h.loadColours = [this](int start, const QString& code) { colourCodes.push_back({start, code}); };
    levels = std::make_unique<ChannelLevels>(S, clock, fadeDisplay, *this, h);
    levels->reset(count);
  }

  void showText(int index, const QString& text) override { shown[size_t(index)] = text; }
  void showColour(int index, int bgr) override { colours[size_t(index)] = bgr; }

  // The level on address `address` (1-based) in the output buffer.
  int wire(int address) const { return S.DmxOutBuffer[size_t(address - 1)]; }

  ConsoleState S;
  TestClock clock;
  FadeDisplay fadeDisplay{clock};  // started by a test that plays a fade's display
  std::vector<QString> shown;
  std::vector<int> colours;
  int sends = 0;
  std::vector<std::vector<int>> frames;
  std::vector<std::pair<int, QString>> colourCodes;
  std::unique_ptr<ChannelLevels> levels;

 private:
  int channels_;
};
