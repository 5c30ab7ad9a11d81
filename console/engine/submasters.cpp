/*
 * Turns the operator's work on the eight submaster strips into output and screen updates. Fader
 * moves, typed values, keys and the wheel all reach setFader, and from there SubChange and
 * SlideSet, which hand the level to the SubmasterMixer. What the window and channel grid should
 * show goes out through the Hooks held in h_. The SubmasterState flags (SubBusy, SubRecording,
 * SubActivating, SubLoopLoaded) stop a change that arrives while another is being applied. Strip
 * setups are read from and written to the show's .subs file, or the rep plot file in the program
 * folder when the rep plot is in use.
 */
#include "console/engine/submasters.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <utility>

#include "console/engine/cue_file.h"
#include "console/engine/level_math.h"
#include "console/engine/tavro_utils.h"
#include "platform/atomic_file.h"
#include "platform/operator.h"
#include "platform/program_folder.h"

namespace {
constexpr int kMarkerColour = 0x00FFFF;  // yellow text of a channel a strip drives
const char* const kRepPlotFile = "rep_plot.subs";
}  // namespace

// Only the window's hooks are taken from `hooks`. The output, levels, loop-file and patch-reload
// hooks are first moved over from the current h_, so a window attaching or detaching (an empty
// set) never drops the owner's wiring.
void Submasters::setHooks(Hooks hooks) {
  hooks.send = std::move(h_.send);
  hooks.levels = h_.levels;
  hooks.loadLoopFile = std::move(h_.loadLoopFile);
  hooks.startLoop = std::move(h_.startLoop);
  hooks.setLoopScale = std::move(h_.setLoopScale);
  hooks.loopStopped = std::move(h_.loopStopped);
  hooks.reloadPatch = std::move(h_.reloadPatch);
  h_ = std::move(hooks);
}

Submasters::Submasters(ConsoleState& state, Operator& op, QString programFolder, Hooks hooks)
    : S(state),
      operator_(op),
      programFolder_(std::move(programFolder)),
      h_(std::move(hooks)),
      mixer_(state, state, [this] {
        // Each mixer hook reads h_ at call time rather than copying it now, so hooks replaced
        // later by setHooks are the ones reached.
        SubmasterMixer::Hooks h;
        h.send = [this] {
          if (h_.send) h_.send();
        };
        // Channels here are 1-based but ChannelLevels is 0-based, hence ch - 1. The DMX value is
        // clamped and shown as a number, using the channel's RawChannels flag.
        h.showLevel = [this](int ch, int dmx) {
          if (h_.levels)
            h_.levels->show(ch - 1,
                            QString::number(numberFromLevel(clampDmx(dmx), S.RawChannels[size_t(ch)])));
        };
        h.showMark = [this](int ch, bool v) {
          if (h_.channelMarked) h_.channelMarked(ch, v);
        };
        h.hideMark = [this](int ch) {
          if (h_.channelMarked) h_.channelMarked(ch, false);
        };
        h.loadLoopFile = [this](int strip, const QString& path) {
          if (h_.loadLoopFile) h_.loadLoopFile(strip, path);
        };
        h.startLoop = [this](int strip, double scale) {
          if (h_.startLoop) h_.startLoop(strip, scale);
        };
        h.setLoopScale = [this](double scale) {
          if (h_.setLoopScale) h_.setLoopScale(scale);
        };
        h.loopStopped = [this] {
          if (h_.loopStopped) h_.loopStopped();
        };
        return h;
      }()) {
  // Every value box starts as "0", so typeValue and smKeyDown always have text to parse.
  for (QString& text : st_.valueTexts) text = "0";
}

QString Submasters::SubmasterFileName() const {
  return submasterFileNameFor(S.CueFileName, S.UseRepPlot, programFolder_);
}

QString Submasters::repPlotFile() const { return QDir(programFolder_).filePath(kRepPlotFile); }

void Submasters::stripChanged(int strip) {
  if (h_.stripChanged) h_.stripChanged(strip);
}

void Submasters::setValueBox(int strip, int v) {
  st_.valueTexts[size_t(strip)] = QString::number(v);
  if (h_.valueShown) h_.valueShown(strip, st_.valueTexts[size_t(strip)]);
}

void Submasters::showMarker(int strip, bool visible) {
  st_.markers[size_t(strip)] = visible;
  if (h_.markerShown) h_.markerShown(strip, visible);
}

void Submasters::hideAllMarkers() {
  for (int i = 0; i < kSubmasterCount; ++i) showMarker(i, false);
}

bool Submasters::midiRefused() {
  // A negative MidiSurface means no MIDI surface is in use, so the screen is allowed.
  if (S.MidiSurface < 0) return false;
  operator_.tell("Midi device active",
                 QString("Please use your attached Midi surface instead") + "\n\r" + "of the screen.",
                 DialogIcon::Error, NoticeButton::Cancel);
  return true;
}

void Submasters::fileError(const QString& message) {
  // Titled by what failed (a full disk while saving a strip shows as the submaster file's problem),
  // not as an error of the program.
  if (S.LogLevel > 0) WriteLog(message);
  operator_.tell("Submaster file", message, DialogIcon::Error);
}

// ---- The faders ----

void Submasters::setFader(int n, int value) {
  // A fader outside 0..7 is ignored. An equal value returns before faderMoved, so the window is
  // not told twice and nothing is re-applied.
  if (n < 0 || n >= kSubmasterCount) return;
  // For example, 130 becomes 100 and -5 becomes 0.
  const int v = clampPercent(value);
  if (st_.faders[size_t(n)] == v) return;
  if (h_.faderMoved) h_.faderMoved(n, v);
  faderChanged(n, v);
}

// Unlike setFader this has no equality check, so a window move always stores and applies.
void Submasters::faderChanged(int n, int value) {
  st_.faders[size_t(n)] = clampPercent(value);
  SubChange(n);
}

void Submasters::syncFaders() {
  for (int i = 0; i < kSubmasterCount; ++i)
    if (st_.faders[size_t(i)] != clampPercent(S.SubFaders.level(i))) setFader(i, S.SubFaders.level(i));
}

void Submasters::SubChange(int strip) {
  // The level goes into SubFaders even when nothing is applied, so a change made during a loop
  // load or a nested change is not lost.
  S.SubFaders.set(strip, st_.faders[size_t(strip)]);
  if (st_.SubLoopLoaded || st_.SubBusy) return;
  // SubBusy guards against re-entry: anything reached from SlideSet that changes a fader again
  // only stores its value.
  st_.SubBusy = true;
  S.SubMoved = true;
  st_.CurrentSub = strip;
  SlideSet(st_.faders[size_t(strip)], strip);
  st_.SubBusy = false;
  // Runs after SubBusy is cleared, so text typed during the change is applied now.
  applyTypedValues();
}

void Submasters::applyTypedValues() {
  for (int i = 0; i < kSubmasterCount; ++i)
    if (std::exchange(st_.typedPending[size_t(i)], false)) typeValue(i, st_.valueTexts[size_t(i)]);
}

void Submasters::SlideSet(int v, int j) {
  // Nothing is applied while Record stores a strip, while the window refills its boxes, or for a
  // free strip.
  if (st_.SubRecording || st_.SubActivating || mixer_.strips[size_t(j)].isFree()) return;
  // An additive strip rests at 0 and any other strip at 100. The marker is shown when the fader is
  // away from rest, so an additive fader at 40 shows its marker.
  const bool rest = mixer_.strips[size_t(j)].additive ? v == 0 : v == 100;
  showMarker(j, !rest);
  setValueBox(j, v);
  mixer_.SlideSet(v, j);
}

void Submasters::SubDone(int strip) {
  st_.SubBusy = false;
  SubChange(strip);
  setValueBox(strip, st_.faders[size_t(strip)]);
  // Letting go of an additive fader at 0 also hides its marker and releases the strip in the
  // mixer.
  if (mixer_.strips[size_t(strip)].additive && st_.faders[size_t(strip)] == 0) {
    showMarker(strip, false);
    mixer_.released(strip);
  }
  st_.SubBusy = false;
  if (h_.focusCueList) h_.focusCueList();
}

bool Submasters::faderPressed(int strip, bool rightButton) {
  if (midiRefused()) return true;
  st_.SubRightClick = rightButton;
  // A right click acts on the current strip, not the pressed one.
  if (st_.SubRightClick) {
    picksubval(st_.CurrentSub);
    return true;
  }
  st_.CurrentSub = strip;
  Setupsub(strip);
  return false;
}

bool Submasters::wheel(int strip, bool up) {
  if (strip != st_.CurrentSub) return false;
  // The step is at least 1 even when the Wheel setting is 0 or negative.
  const int step = std::max(1, S.Wheel);
  setFader(strip, st_.faders[size_t(strip)] + (up ? step : -step));
  return true;
}

void Submasters::allFadersDown() {
  for (int i = 0; i < kSubmasterCount; ++i) setFader(i, 0);
  // SubFlags is indexed by channel from 1 to MaxChannels.
  for (int ch = 1; ch <= S.MaxChannels; ++ch) S.SubFlags[size_t(ch)] = false;
}

// ---- The value boxes ----

void Submasters::typeValue(int strip, const QString& text) {
  // The text is stored before the busy check, so a pending value applies the latest text.
  st_.valueTexts[size_t(strip)] = text;
  if (st_.SubBusy) {
    st_.typedPending[size_t(strip)] = true;
    return;
  }
  if (midiRefused()) return;
  st_.CurrentSub = strip;
  // Text that is not a number gives 0. For example "abc" sets the fader to 0 and "150" sets it to
  // 100.
  const int v = clampPercent(StrToIntSafe(text));
  setFader(strip, v);
  const bool additive = mixer_.strips[size_t(strip)].additive;
  if ((additive && v == 0) || (!additive && v == 100)) showMarker(strip, false);
}

bool Submasters::smKeyDown(int strip, int key) {
  int delta = 0;
  switch (key) {
    case Qt::Key_Up:
      delta = 1;
      break;
    case Qt::Key_Down:
      delta = -1;
      break;
    case Qt::Key_PageUp:
      delta = 10;
      break;
    case Qt::Key_PageDown:
      delta = -10;
      break;
    case Qt::Key_Home:
      delta = 100;
      break;
    case Qt::Key_End:
      delta = -100;
      break;
    default:
      return false;
  }
  // The step is added to the box's text, not the fader. For example, with "95" in the box Page Up
  // gives 105, clamped to 100.
  const int v = clampPercent(StrToIntSafe(st_.valueTexts[size_t(strip)]) + delta);
  setValueBox(strip, v);
  setFader(strip, v);
  return true;
}

// ---- The strips ----

void Submasters::applySetup(const SubmasterFileSetup& setup) {
  mixer_.applySetup(setup, S.WarmUp);
  // Without a submaster file every channel's submaster level falls back to its warm-up level.
  if (!setup.exists)
    for (int ch = 1; ch <= S.MaxChannels; ++ch) S.SubChannelLevels[size_t(ch)] = S.Fixtures.WarmUpLevels[ch];
  for (int i = 0; i < kSubmasterCount; ++i) {
    stripChanged(i);
    setFader(i, S.SubFaders.level(i));
  }
}

bool Submasters::showNeedsWindow(const SubmasterFileSetup& setup) const {
  if (!setup.exists) return false;
  if (setup.anyLoopFile) return true;
  for (int ch = 1; ch <= S.MaxChannels; ++ch) {
    const AddressList& a = S.Patch.PatchTable.addresses(ch);
    // Only each channel's first patch address is checked. An address above MaxChannels is taken as
    // a submaster address.
    if (!a.empty() && a[0] > S.MaxChannels) return true;
  }
  return false;
}

void Submasters::recordsub(int strip) {
  // SubRecording makes the move to 100 below apply nothing through SlideSet.
  st_.SubRecording = true;
  st_.CurrentSub = strip;
  if (h_.levels && h_.levels->updatingEdits()) setFader(strip, 100);
  st_.SubRecordSetup = false;
  if (!mixer_.strips[size_t(strip)].isFree()) {
    SaveSub(strip);
    if (h_.focusCueList) h_.focusCueList();
  } else {
    // A free strip gets its setup dialog first. SubRecordSetup makes a saved setup also record the
    // levels (see picksub).
    st_.SubRecordSetup = true;
    picksub(strip);
  }
  st_.SubRecording = false;
}

bool Submasters::SaveSub(int strip) {
  // The levels come from ChannelLevels' text for each channel, or empty text when no levels hook
  // is set.
  const QString text =
      mixer_.recordLevels(strip, [this](int ch) { return h_.levels ? h_.levels->text(ch - 1) : QString(); });
  QString error;
  if (!saveSubmasterLevels(SubmasterFileName(), strip, text, &error)) {
    fileError(error);
    return false;
  }
  return true;
}

void Submasters::LoadSubs(const QString& path) {
  if (!QFileInfo::exists(path)) {
    // A missing file falls back to CopySubs. That only loads when the rep plot is in use and the
    // file then exists, so the two never call each other endlessly.
    CopySubs();
    return;
  }
  const SubmasterFileSetup setup = readSubmasterFileSetup(path, S.MaxChannels, S.WarmUp);
  // A read error is shown, but whatever setup was read is still applied.
  if (!setup.error.isEmpty()) fileError(setup.error);
  mixer_.applySetup(setup, S.WarmUp);
  for (int i = 0; i < kSubmasterCount; ++i) {
    stripChanged(i);
    setFader(i, S.SubFaders.level(i));  // applied like any fader change
  }
}

void Submasters::CopySubs() {
  if (!S.UseRepPlot) return;
  const QString showSubs = changeFileExt(S.CueFileName, ".subs");
  if (QFileInfo::exists(showSubs)) {
    QString error;
    // The show's strips are copied over the rep plot file, which is then loaded. Without a show
    // .subs file the existing rep plot is loaded as it is.
    if (!copyFileAtomically(showSubs, repPlotFile(), &error)) {
      fileError(error);
      return;
    }
  }
  if (QFileInfo::exists(SubmasterFileName())) LoadSubs(SubmasterFileName());
}

void Submasters::Setupsub(int strip) {
  mixer_.setupsub(strip, [this](int ch, bool shown) {
    if (h_.channelMarked) h_.channelMarked(ch, shown);
    // Only members being shown get the marker colour; hiding leaves the text colour alone.
    if (shown && h_.levels) h_.levels->setColour(ch - 1, kMarkerColour);
  });
}

void Submasters::markMidiMembers(int n) {
  if (n < 0 || n >= kSubmasterCount) return;
  const SubmasterStrip& strip = mixer_.strips[size_t(n)];
  if (strip.values.empty()) return;
  // The mixer is resized before SubMembers and SubFactors are indexed by channel.
  mixer_.resize();
  for (int ch = 1; ch <= S.MaxChannels; ++ch) {
    if (!mixer_.SubMembers[size_t(ch)][size_t(n)]) continue;
    const int a = strip.value(ch);
    // Members at or below their warm-up level are skipped.
    if (a <= S.Fixtures.WarmUpLevels[ch]) continue;
    if (h_.channelMarked) h_.channelMarked(ch, true);
    S.ChannelSelected[size_t(ch - 1)] = true;
    // For example, a stored level of 75 gives a factor of 0.75.
    mixer_.SubFactors[size_t(ch)] = float(a) / 100.0f;
    if (h_.levels) h_.levels->setColour(ch - 1, kMarkerColour);
  }
}

void Submasters::picksub(int strip) {
  hideAllMarkers();
  st_.CurrentSub = strip;
  // The strips are read again only when the setup dialog reports it was saved.
  if (h_.setupStrip && h_.setupStrip(strip, true)) {
    if (st_.SubRecordSetup) SaveSub(strip);
    LoadSubs(st_.UseRep ? repPlotFile() : SubmasterFileName());
  }
}

void Submasters::picksubval(int strip) {
  hideAllMarkers();
  st_.CurrentSub = strip;
  Setupsub(strip);
  if (h_.focusValue) h_.focusValue(strip);
  showMarker(strip, true);
  if (st_.SubRightClick) {
    const int v = st_.faders[size_t(strip)];
    // The right-click flip only acts at the ends: 100 goes to 0, 0 goes to 100, and a fader at 50
    // stays.
    if (v == 100)
      setFader(strip, 0);
    else if (v == 0)
      setFader(strip, 100);
  }
}

void Submasters::titleRightClick(int strip, bool ctrl) {
  if (ctrl) {
    for (int k = 0; k < kSubmasterCount; ++k)
      if (st_.markers[size_t(k)]) {
        showMarker(k, false);
        setValueBox(k, 0);
      }
    return;
  }
  showMarker(strip, false);
  setValueBox(strip, 0);
  if (h_.focusValue) h_.focusValue(strip);
  if (h_.setupStrip) h_.setupStrip(strip, false);
}

SubmasterStripFields Submasters::stripSetup(int strip) const {
  const SubmasterStrip& s = mixer_.strips[size_t(strip)];
  SubmasterStripFields f;
  f.title = s.isFree() ? QString() : s.title;
  f.hint = s.hint;
  f.additive = s.additive;
  f.loopFile = submasterLoopFile(SubmasterFileName(), strip);
  return f;
}

bool Submasters::saveStripSetup(int strip, const SubmasterStripFields& fields) {
  // An empty title, or "unused" in any case, frees the strip.
  const bool freed = fields.title.isEmpty() || fields.title.compare("unused", Qt::CaseInsensitive) == 0;
  // The show's own .subs file is used here, not SubmasterFileName, unless the rep plot box is
  // ticked.
  const QString path = st_.UseRep ? repPlotFile() : changeFileExt(S.CueFileName, ".subs");
  QString error;
  // The file is written first; if writing fails, the strip in memory is left unchanged.
  if (!saveSubmasterStrip(path, strip, fields, freed, &error)) {
    fileError(error);
    return false;
  }
  if (freed) {
    mixer_.freeStrip(strip);
  } else {
    SubmasterStrip& s = mixer_.strips[size_t(strip)];
    s.title = fields.title;
    s.hint = fields.hint.trimmed();
    s.additive = fields.additive;
    s.loopFile = fields.loopFile.trimmed();
    // SubFaders is told the strip's kind, so its resting level follows.
    S.SubFaders.setAdditive(strip, s.additive);
  }
  if (h_.titleChanged) h_.titleChanged(strip);
  return true;
}

// ---- The rep plot and the window ----

void Submasters::userepClick(bool ticked) {
  st_.UseRep = ticked;
  for (int i = 0; i < kSubmasterCount; ++i) {
    // Every strip is freed and every channel level reset, so nothing from the previous plot stays
    // behind.
    mixer_.freeStrip(i);
    stripChanged(i);
  }
  for (int ch = 1; ch <= S.MaxChannels; ++ch) S.SubChannelLevels[size_t(ch)] = S.Fixtures.WarmUpLevels[ch];
  // UseRepPlot is set before LoadSubs so that SubmasterFileName names the matching file.
  S.UseRepPlot = ticked;
  LoadSubs(SubmasterFileName());
  QString patch;
  if (S.UseRepPlot)
    patch = QDir(programFolder_).filePath("rep_plot.spch");
  else if (S.FileSource)
    patch = QDir(programFolder_).filePath(QFileInfo(programPath()).completeBaseName() + ".spch");
  else
    patch = changeFileExt(S.CueFileName, ".spch");
  if (h_.reloadPatch) h_.reloadPatch(patch);
}

void Submasters::userepRightClick() {
  const QString text =
      QString("Do you want to save the current") + "\n\r" + "settings as the new Rep plot for submasters?";
  if (operator_.ask("Save Rep plot settings", text, DialogIcon::Warning, Answers::YesNo) == DialogResult::Yes)
    CopySubs();
}

void Submasters::dropRepPlot() {
  // This only acts while the rep plot box is ticked. It unticks the box on screen and reloads the
  // show's strips and patch.
  if (!st_.UseRep) return;
  st_.UseRep = false;
  if (h_.useRepShown) h_.useRepShown(false);
  userepClick(false);
}

void Submasters::shown() {
  dropRepPlot();
  S.SubMoved = false;
  // SlideSet applies nothing while this flag is set, so refilling the boxes does not drive the
  // output.
  st_.SubActivating = true;
  for (int i = 0; i < kSubmasterCount; ++i) setValueBox(i, st_.faders[size_t(i)]);
  st_.SubActivating = false;
}

void Submasters::leaving() { dropRepPlot(); }

void Submasters::closed() {
  for (int ch = 1; ch <= S.MaxChannels; ++ch) {
    if (h_.channelMarked) h_.channelMarked(ch, false);
    // ChannelSelected is 0-based, so channel ch is at ch - 1.
    S.ChannelSelected[size_t(ch - 1)] = false;
  }
  hideAllMarkers();
}
