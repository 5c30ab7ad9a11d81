/*
 * Moves the level of every selected channel for the level keys and the mouse wheel. Each new level
 * goes into ChannelLevels as text, into CurrentLevels as the live DMX value, and each changed
 * channel marks the cues unrecorded. RawChannels decides per channel whether the text is a percent
 * (0..100, times 2.55 for DMX) or a raw value (0..255).
 */
#include "console/engine/selected_level_steps.h"

#include <algorithm>

#include "console/engine/channel_levels.h"
#include "console/engine/tavro_utils.h"

void stepSelectedLevels(ConsoleState& S, ChannelLevels& levels, int delta) {
  levels.dropTyping();
  const int count = std::min(S.MaxChannels, levels.count());
  for (int i = 0; i < count; ++i) {
    if (!S.ChannelSelected[size_t(i)]) continue;
    const bool raw = S.RawChannels[size_t(i + 1)];
    const QString old = levels.text(i);
    // An empty level counts as 0: with delta 5 it becomes 5, with delta -5 it clamps to 0, and a
    // percent level of 98 plus 5 gives 100.
    const int v = std::clamp(old.isEmpty() ? delta : StrToIntSafe(old) + delta, 0, raw ? 255 : 100);
    const QString text = QString::number(v);
    levels.show(i, text);
    S.Unrecorded.changed(S.Cues, S.Rows);
    int t = i;
    // A fixture's channel also writes its intensity channel, and that index t is the one applied
    // and sent live. An intensity index outside the level list skips the rest of the work for this
    // channel.
    if (S.Patch.ChannelFixture[size_t(i + 1)] > 0) {
      t = S.Patch.IntensityChannel[size_t(i + 1)];
      if (t < 0 || t >= levels.count()) continue;
      levels.set(t, text);
    }
    const int owner = S.Patch.IntensityOwner[size_t(i)];
    if (owner > 0) levels.show(owner - 1, text);
    levels.applyDirect(t);
    // t is 0-based and CurrentLevels is 1-based. A percent level of 50 becomes 127.5.
    S.CurrentLevels.set(t + 1, raw ? float(v) : float(v * 2.55));
  }
}

void wheelSelectedLevels(ConsoleState& S, ChannelLevels& levels, bool up) {
  const int count = std::min(S.MaxChannels, levels.count());
  const int step = S.Wheel;
  for (int i = 0; i < count; ++i) {
    if (!S.ChannelSelected[size_t(i)]) continue;
    const int ch = i + 1;
    const int fixture = S.Patch.ChannelFixture[size_t(ch)];
    // A channel with an empty patch entry ("||") and no fixture is unpatched, so it is skipped.
    if (S.Patch.PatchTable.text(ch) == QLatin1String("||") && fixture == 0) continue;
    const bool raw = S.RawChannels[size_t(ch)];
    const QString old = levels.text(i);
    int v = StrToIntSafe(old);
    // With a step of 10, a percent level of 95 turning up gives 100 and a level of 3 turning down
    // gives 0. An empty level goes to 1 or 0 whatever the step.
    if (up)
      v = old.isEmpty() ? 1 : std::min(v + step, raw ? 255 : 100);
    else
      v = old.isEmpty() ? 0 : std::max(v - step, 0);
    const QString text = QString::number(v);
    const float level = raw ? float(v) : float(v) * 2.55f;
    if (!up) levels.set(i, text);
    S.Unrecorded.changed(S.Cues, S.Rows);
    S.CurrentLevels.set(ch, level);
    if (up) levels.set(i, text);
    if (fixture > 0) {
      const int intensity = S.Patch.IntensityChannel[size_t(ch)];
      if (intensity >= 0 && intensity < levels.count()) {
        levels.set(intensity, text);
        // The intensity channel copies the live level just stored for ch rather than recomputing
        // it.
        S.CurrentLevels.set(intensity + 1, S.CurrentLevels[ch]);
      }
    } else {
      levels.applyDirect(i);
    }
  }
}
