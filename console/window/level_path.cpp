// The level path: a level typed into a channel's edit reaches the output buffer through the soft
// patch, the proportional levels, the warm-up floor and the LED curve. Black-out, live and blind.

#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <stdexcept>

#include "console/editors/tools_window.h"
#include "console/engine/console_colours.h"
#include "console/engine/led_curve.h"
#include "console/engine/submaster_mix.h"
#include "console/engine/tavro_utils.h"
#include "console/window/main_window.h"
#include "console/window/paint_hold.h"
#include "platform/message_dialog.h"
#include "platform/program_folder.h"
#include "platform/timer_list.h"

void Tform1::traceLevel(const QString& line) {
  if (S.LogLevel > 1) WriteLog(line);
  if (S.LogLevel > 0) toolLog(line);
}

void Tform1::toolLog(const QString& line) {
  // The inspection tool shows these; a list bounded in lines and in characters keeps a long session
  // (or a peer sending long lines) from growing it forever.
  constexpr qsizetype kMaxLine = 4096;
  constexpr qsizetype kMaxLines = 5000;
  constexpr qsizetype kMaxChars = 1 << 20;
  ToolLogLines.append(line.size() > kMaxLine ? line.left(kMaxLine) : line);
  ToolLogChars += ToolLogLines.last().size();
  // The newest line always stays: it is the one the tool shows now.
  while (ToolLogLines.size() > 1 && (ToolLogLines.size() > kMaxLines || ToolLogChars > kMaxChars)) {
    ToolLogChars -= ToolLogLines.first().size();
    ToolLogLines.removeFirst();
  }
  if (tools) tools->Display(ToolLogLines.last());
}

// The grid as the levels' view: a cell shows what the levels hold. Its own report of the change is
// not a change by the operator.
class Tform1::LevelCells : public ChannelLevels::View {
 public:
  explicit LevelCells(Tform1& form) : f(form) {}
  void showText(int index, const QString& text) override {
    if (index >= int(f.ChannelEdits.size())) return;
    f.showingLevel_ = true;
    f.ChannelEdits[size_t(index)]->setText(text);
    f.showingLevel_ = false;
  }
  void showColour(int index, int bgr) override {
    if (index < int(f.ChannelEdits.size())) f.ChannelEdits[size_t(index)]->setFontColor(bgr);
  }

 private:
  Tform1& f;
};

void Tform1::makeChannelLevels() {
  levelCells_ = std::make_unique<LevelCells>(*this);
  ChannelLevels::Hooks h;
  h.traceLevel = [this](const QString& line) { traceLevel(line); };
  h.loadColours = [this](int startAddress, const QString& code) { loadcolors(startAddress, code); };
  levels_ = &core_.createLevels(*levelCells_, std::move(h));
  // Until start-up is over (the first activation), whatever sets an edit is the program filling it.
  startUpEdits_.emplace(*levels_);
}

void Tform1::ChangeDmx(LevelEdit* sender) {
  if (showingLevel_ || !levels_) return;
  levels_->edited(sender->tag(), sender->text());
}

int Tform1::ledintens(int which) {
  if (which < 1 || which > kMaxChannelLimit) return -1;
  const std::optional<int> index = fixtureIntensity_.lookup(S.FixtureMapFile, S.FixtureLibraryFile, which);
  if (!index) {
    showNotice("LED intensity problem",
               "Could not set intensity for fixture at " + QString::number(which) + ".", DialogIcon::Error);
    return -1;
  }
  return *index;
}

void Tform1::Loadcurve() {
  const LedCurveRead read = core_.loadLedCurve(findFileNoCase(programFolder(), "led.txt"));
  if (!read.ok)
    showNotice(
        "Could not Load",
        "Problem reading LED curve:\r\n\"" + read.line + "\" at line " + QString::number(read.lineNumber),
        DialogIcon::Error);
  loadLedChannels();
}

void Tform1::loadLedChannels() { core_.markLedChannels(); }

void Tform1::playscreen() {
  for (int ch = 1; ch <= S.MaxChannels; ++ch) ChannelMarks[ch - 1]->hide();
  levels_->putOnStage();
  CueDone();
}

void Tform1::applyWarmUpLevels(bool showInEdits) { levels_->applyWarmUp(showInEdits); }

void Tform1::btnBlackClick() {
  if (core_.blackOut()) {
    showLiveMode();
    displayTimer.stop();
    for (int ch = 1; ch <= S.MaxChannels; ++ch) ChannelMarks[ch - 1]->hide();
    if (S.LogLevel > 0)
      toolLog("Black= " + QString::fromLatin1(HexDump(QByteArray(
                              reinterpret_cast<const char*>(S.DmxOutBuffer.data()), S.MaxChannels))));
  }
  // The black-out is on its way: the window may paint now.
  if (paintHold_) paintHold_->release();
}

void Tform1::btnLiveclicked() {
  const bool live = player_->toggleLive();
  showLiveMode();
  if (live) {
    playscreen();
    player_->wentLive();
  }
  btnLive->repaint();
}

void Tform1::showLiveMode() {
  btnLive->setToolTip(S.LiveChosen ? "Live mode - F4" : "Blind mode - F4");
  btnLive->setText(S.LiveChosen ? "Live" : "Blind");
}
