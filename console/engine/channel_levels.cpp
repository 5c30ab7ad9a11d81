#include "console/engine/channel_levels.h"

#include "console/engine/console_colours.h"
#include "console/engine/cue_record.h"
#include "console/engine/dmx_out_writer.h"
#include "console/engine/fade_display.h"
#include "console/engine/key_dispatch.h"
#include "console/engine/level_math.h"
#include "console/engine/tavro_utils.h"
#include "platform/clock.h"

ChannelLevels::ChannelLevels(ConsoleState& state, Clock& clock, const FadeDisplay& fadeDisplay, View& view,
                             Hooks hooks)
    : S(state),
      fadeDisplay_(fadeDisplay),
      view_(&view),
      h_(std::move(hooks)),
      commitTimer_(std::make_unique<ClockTimer>(clock)) {
  commitTimer_->setSingleShot(true);
  commitTimer_->setInterval(kCommitPauseMs);
  QObject::connect(commitTimer_.get(), &ClockTimer::timeout, [this] { commitTimerFired(); });
}

ChannelLevels::~ChannelLevels() = default;

void ChannelLevels::detachView() {
  view_ = nullptr;
  h_.traceLevel = nullptr;
  h_.loadColours = nullptr;
}

void ChannelLevels::trace(const QString& line) {
  if (h_.traceLevel) h_.traceLevel(line);
}

void ChannelLevels::reset(int count) { text_.assign(size_t(std::max(0, count)), QString()); }

QString ChannelLevels::text(int index) const {
  return index >= 0 && index < count() ? text_[size_t(index)] : QString();
}

QString ChannelLevels::committed(int index) const {
  return commitPending() && index == typedIndex_ ? beforeTyping_ : text(index);
}

void ChannelLevels::show(int index, const QString& text) {
  if (index < 0 || index >= count()) return;
  const QString kept = text.left(kMaxTextLength);
  if (kept == text_[size_t(index)]) return;
  text_[size_t(index)] = kept;
  if (view_) view_->showText(index, kept);
}

void ChannelLevels::set(int index, const QString& text) {
  if (index < 0 || index >= count() || text.left(kMaxTextLength) == text_[size_t(index)]) return;
  const QString before = text_[size_t(index)];
  show(index, text);
  changed(index, before);
}

void ChannelLevels::recommit(int index) {
  if (index >= 0 && index < count()) changed(index, text(index));
}

void ChannelLevels::setCommanded(int index, const QString& text) {
  if (text == this->text(index))
    recommit(index);
  else
    set(index, text);
}

void ChannelLevels::setLiveLevel(int channel, float level) {
  // A locked show took no level: the channel stays at the level it has on stage.
  if (!S.CueChangesAllowed) return;
  S.CurrentLevels.set(channel, level);
}

void ChannelLevels::setOneToOnePatch(bool on) { S.OneToOnePatch = on; }

void ChannelLevels::setColour(int index, int bgr) {
  if (index < 0 || index >= count()) return;
  if (view_) view_->showColour(index, bgr);
  S.ChannelColors[size_t(index)] = bgr;
}

// A cell's text changed: typed, it waits for the pause; set from elsewhere it is committed now.
void ChannelLevels::changed(int index, const QString& before) {
  if (updatingEdits()) return;
  if (!S.CueChangesAllowed) {
    // A locked show takes no level: the cell goes on showing the level on stage, and nothing is
    // left to record.
    show(index, before.isEmpty() ? QStringLiteral("0") : before);
    return;
  }
  changedIndex_ = index;
  if (S.LogLevel > 0 && h_.writeLog) h_.writeLog("DMX " + QString::number(changedIndex_) + " False");
  typedIndex_ = changedIndex_;
  if (!fadeDisplay_.isActive()) S.Unrecorded.changed(S.Cues, S.Rows);
  if (!typing_) {
    applyChanged();
    return;
  }
  // "g" and "m" are key commands that also reach the cell: they are not part of a level.
  QString t = text(index);
  t.remove(QChar('g'), Qt::CaseInsensitive);
  t.remove(QChar('m'), Qt::CaseInsensitive);
  show(index, t);
  startPause(before);
}

void ChannelLevels::startPause(const QString& before) {
  if (!commitTimer_->isActive()) beforeTyping_ = before;
  commitTimer_->start();
}

void ChannelLevels::keyPressed(int focusedIndex, bool onLevelCell) {
  // A key on another control than the one being typed into starts afresh: the level typed there
  // lands first, on its own channel, and its digits never prefix a new level.
  if (focusedIndex != typedIndex_ || !onLevelCell) commitTyping();
  if (onLevelCell && focusedIndex != typedIndex_) typedText_.clear();
  typedIndex_ = focusedIndex;
  typing_ = onLevelCell;
}

void ChannelLevels::typed(QChar c) {
  typedText_ += c;
  // Every typed key restarts the pause, also one that leaves the cell's text as it was (a 0 on a
  // channel at 0, the letter of a colour code): what was typed is always committed, once.
  if (typing_) {
    changedIndex_ = typedIndex_;
    startPause(text(typedIndex_));
  }
}

void ChannelLevels::commitTyping() {
  if (commitTimer_->isActive()) commitTimerFired();
}

void ChannelLevels::dropTyping() {
  commitTimer_->stop();
  typing_ = false;
  typedText_.clear();
}

bool ChannelLevels::commitPending() const { return commitTimer_->isActive(); }

void ChannelLevels::commitTimerFired() {
  commitTimer_->stop();
  typing_ = false;
  commitTyped(typedIndex_);
}

void ChannelLevels::commitTyped(int k) {
  typing_ = false;
  if (k < 0 || k >= count()) return;
  if (S.Patch.ChannelFixture[k + 1] > 0 && !typedText_.isEmpty()) {
    applyColourCode(S.Patch.ChannelFixture[k + 1], typedLevelText(text(k), typedText_));
    // The commit used up what was typed: the next level on this cell starts afresh.
    typedText_.clear();
    return;
  }
  applyChanged();
  if (!typedText_.isEmpty()) {
    const QString typedNow = typedText_;
    for (int i = 0; i < count(); ++i)
      if (S.ChannelSelected[i]) set(i, typedNow);
  }
  typedText_.clear();
}

void ChannelLevels::applyChanged() {
  if (commitPending() || !S.CueChangesAllowed || updatingEdits()) return;
  const int c = changedIndex_;
  const int ch = c + 1;
  if (c < 0 || c >= count()) return;
  if (S.OneToOnePatch) {
    applyDirect(c);
    h_.sendDmx();
    return;
  }
  const int v = levelFromNumber(StrToIntSafe(text(c)), S.RawChannels[ch]);
  if (S.Patch.ChannelFixture[ch] > 0) {
    const int intensity = S.Patch.IntensityChannel[ch];
    if (intensity >= 0 && intensity < count()) {
      show(intensity, text(c));
      applyDirect(intensity);
      h_.sendDmx();
    }
    return;
  }
  if (c > 0 && S.Patch.IntensityOwner[c] > 0) show(S.Patch.IntensityOwner[c] - 1, text(c));
  const DimmerTable& table = S.Patch.table(S.UseRepPlot);
  if (table[ch] == QLatin1String("||")) return;
  // The channel's own level is what the next fade starts from; each address took its share of it.
  S.CurrentLevels.set(ch, float(clampDmx(v)));
  dmxout::writeChannel(S, dmxout::Writer::TypedLevel, ch, v, [this](const dmxout::Written& w) {
    trace("DMX: " + QString::number(w.address) + "@" + QString::number(w.byte));
  });
  // The committed cell is marked as changed, as the direct writers mark theirs.
  setColour(c, kChangedColour);
  h_.sendDmx();
}

void ChannelLevels::applyDirect(int I) {
  const int ch = I + 1;
  if (I < 0 || I >= count()) {
    if (h_.reportNoChannel) h_.reportNoChannel();
    return;
  }
  const QString t = text(I);
  // An empty cell stands for 0: the warm-up floor of the writer lifts it.
  const int level = t.isEmpty() ? 0 : levelFromNumber(StrToIntSafe(t), S.RawChannels[ch]);
  // The channel stands at its level (never below its warm-up level): the next fade starts there.
  S.CurrentLevels.set(
      ch, float(dmxout::flooredLevel(S, dmxout::rulesOf(dmxout::Writer::DirectLevel), ch, ch, level)));
  auto isMover = [this](int address) {
    return address >= 1 && address <= kMaxChannelLimit &&
           (S.Fixtures.FixtureStart[address] == kMoverScrollerChannel || S.MoverChannels[address]);
  };
  const bool oneToOne = S.OneToOnePatch;
  QString trace =
      "DMX: " + QString::number(ch) + "@" +
      QString::number(dmxout::flooredLevel(S, dmxout::rulesOf(dmxout::Writer::DirectLevel), ch, ch, level));
  bool faderMoved = false;
  dmxout::writeChannel(S, dmxout::Writer::DirectLevel, ch, level, [&](const dmxout::Written& w) {
    if (isMover(w.address)) S.ScrollerChanged = true;
    if (w.byte < 0) faderMoved = true;
    if (oneToOne) return;
    if (w.byte >= 0 && !S.LedChannels[ch])
      trace =
          "DMX: " + QString::number(w.address) + "@" + QString::number(addressShare(S, w.address, w.level));
    this->trace(trace);
  });
  // The fader's own change handling applies the submaster.
  if (faderMoved && h_.syncSubmasterFaders) h_.syncSubmasterFaders();
  setColour(changedIndex_, kChangedColour);
}

void ChannelLevels::applyColourCode(int startAddress, const QString& code) {
  typing_ = false;
  if (code.isEmpty()) return;
  int p = -1;
  for (int i = code.size() - 1; i >= 0; --i)
    if (code[i] < '0' || code[i] > '9') {
      p = i;
      break;
    }
  auto applyToSelectedFixtures = [this](const QString& level) {
    for (int i = 0; i < count(); ++i) {
      if (!S.ChannelSelected[size_t(i)] || S.Patch.ChannelFixture[i + 1] <= 0) continue;
      show(i, level);
      const int intensity = S.Patch.IntensityChannel[i + 1];
      if (intensity >= 0 && intensity < count()) set(intensity, level);
    }
  };
  if (p < 0) {
    typedText_ = code;
    applyToSelectedFixtures(typedText_);
  } else {
    typedText_ = code.left(p);
    if (h_.loadColours) h_.loadColours(startAddress, code.mid(p));
    if (typedText_.isEmpty()) {
      const int intensity = S.Patch.IntensityChannel[typedIndex_ + 1];
      if (intensity >= 0 && intensity < count()) set(typedIndex_, text(intensity));
    } else {
      applyToSelectedFixtures(typedText_);
    }
  }
  h_.sendDmx();
}

QByteArray ChannelLevels::record(const QByteArray& recorded) {
  QByteArray levels = recorded.left(kCueLevelCount);
  if (levels.size() < kCueLevelCount) levels.append(QByteArray(kCueLevelCount - levels.size(), '\0'));
  for (int ch = 1; ch <= S.MaxChannels; ++ch) {
    if (S.Patch.PatchTable[ch] == QLatin1String("||") && S.Patch.ChannelFixture[ch] <= 0) show(ch - 1, "0");
    S.ChannelSelected[size_t(ch - 1)] = false;
    S.ChannelLocked[size_t(ch - 1)] = false;
    const QString t = text(ch - 1).isEmpty() ? QStringLiteral("0") : text(ch - 1);
    const int v = clampDmx(
        std::max<int>(levelFromNumber(StrToIntSafe(t), S.RawChannels[ch]), S.Fixtures.WarmUpLevels[ch]));
    levels[ch - 1] = char(v);
    if (ch - 1 < S.CueLevels.size()) S.CueLevels[ch - 1] = char(v);
    // CurrentLevels stays what the output carries: the cells may show a cue that is selected but
    // not played, and the next GO must fade from the levels on stage, not from the recorded ones.
  }
  return levels;
}

void ChannelLevels::startGrid(int count) {
  reset(count);
  for (int i = 0; i < count; ++i) {
    S.TargetLevels[size_t(i + 1)] = 0;
    S.LevelSteps[size_t(i + 1)] = 0;
    dmxout::writeAddress(S, dmxout::Writer::Clear, i + 1, 0);
    S.BumpLevels[size_t(i)] = 0;
    S.DirectChannels[size_t(i)] = false;
    S.ChannelSelected[size_t(i)] = false;
  }
  S.CueLevels = QByteArray(reinterpret_cast<const char*>(S.DmxOutBuffer.data()), kMaxChannelLimit);
}

void ChannelLevels::putOnStage() {
  for (int ch = 1; ch <= S.MaxChannels; ++ch) {
    S.ChannelSelected[size_t(ch - 1)] = false;
    const int v = levelFromNumber(StrToIntSafe(text(ch - 1)), S.RawChannels[ch]);
    dmxout::writeChannel(S, dmxout::Writer::Playscreen, ch, v,
                         [this, ch](const dmxout::Written& w) { S.CurrentLevels.set(ch, float(w.level)); });
  }
  sendAsCueLevels();
}

void ChannelLevels::applyWarmUp(bool showInCells) {
  // Raw channels keep their levels; every other patched address goes to its warm-up level.
  for (int ch = 1; ch <= S.MaxChannels; ++ch) {
    if (S.RawChannels[ch]) continue;
    S.LevelSteps[size_t(ch)] = 0;
    dmxout::writeChannel(S, dmxout::Writer::WarmUp, ch, 0, [&](const dmxout::Written& w) {
      S.CurrentLevels.set(ch, float(w.level));
      if (showInCells) show(ch - 1, QString::number(dmxToPercent(w.level)));
    });
  }
}

void ChannelLevels::blackOut() {
  for (int ch = 1; ch <= S.MaxChannels; ++ch) {
    S.ChannelSelected[size_t(ch - 1)] = false;
    S.ChannelLocked[size_t(ch - 1)] = false;
  }
  applyWarmUp(true);
}

void ChannelLevels::sendAsCueLevels() {
  h_.sendDmx();
  S.CueLevels = QByteArray(reinterpret_cast<const char*>(S.DmxOutBuffer.data()), kMaxChannelLimit);
}
