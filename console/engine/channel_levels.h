#pragma once

// Each channel's level as the operator sees and commits it, and the rules of typing one. A level is
// kept as the text its cell shows ("50", "", "40R27" while a colour code is typed); a level typed
// into a channel waits for a pause in the typing (kCommitPauseMs) and is then committed once,
// through the soft patch, to the output. The grid only paints this text and reports what the
// operator types and clicks; the remote side, the submasters and the editors read and write levels
// here.

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "console/engine/console_state.h"
#include "console/engine/lamp_hunt.h"

class Clock;
class ClockTimer;
class FadeDisplay;

class ChannelLevels {
 public:
  // How long typing must pause before a typed level is committed.
  static constexpr int kCommitPauseMs = 1500;
  // The longest level text a cell keeps.
  static constexpr int kMaxTextLength = 7;

  // What the levels need from the screen: painting a cell's text and colour. Which channels are
  // selected is engine state (ChannelSelected), never read back from the screen.
  class View {
   public:
    virtual ~View() = default;
    virtual void showText(int index, const QString& text) = 0;
    virtual void showColour(int index, int bgr) = 0;
  };

  // What a commit sets off outside the levels. traceLevel and loadColours are the view's window's;
  // the others are the owner's.
  struct Hooks {
    std::function<void()> sendDmx;                         // the output buffer changed: send it
    std::function<void(const QString&)> traceLevel;        // a written address, for the log and the tools
    std::function<void(const QString&)> writeLog;          // a line for the log file
    std::function<void()> syncSubmasterFaders;             // a submaster's address moved its fader
    std::function<void(int, const QString&)> loadColours;  // a colour code for the fixture at the address
    std::function<void()> reportNoChannel;                 // a direct level without a channel to take it
  };

  // It takes the whole console state: besides the engine state it reads the log level and writes the
  // session's Unrecorded and ScrollerChanged. A change made while `fadeDisplay` runs is the fade's,
  // not one left to record.
  ChannelLevels(ConsoleState& state, Clock& clock, const FadeDisplay& fadeDisplay, View& view, Hooks hooks);
  ~ChannelLevels();
  // The view's window is going and the levels outlive it: from now on nothing is painted, no cell
  // counts as marked, and the window's hooks are dropped (the owner's stay).
  void detachView();
  ChannelLevels(const ChannelLevels&) = delete;
  ChannelLevels& operator=(const ChannelLevels&) = delete;

  // ---- The program's own writes ----
  // While one of these lives, the program is writing the level edits: a text set meanwhile is the
  // program's own and not an operator's change, so it is shown and never committed. Spans nest: the
  // edits are being updated until the last one ends. Levels are made with no span open.
  class [[nodiscard]] EditsUpdate {
   public:
    explicit EditsUpdate(ChannelLevels& levels) : levels_(levels) { ++levels_.editsUpdates_; }
    ~EditsUpdate() { --levels_.editsUpdates_; }
    EditsUpdate(const EditsUpdate&) = delete;
    EditsUpdate& operator=(const EditsUpdate&) = delete;

   private:
    ChannelLevels& levels_;
  };
  // Opens a span of the program's own writes, closed when the returned guard ends.
  [[nodiscard]] EditsUpdate updateEdits() { return EditsUpdate(*this); }
  // A span of the program's own writes is open: a change of a text now is not the operator's.
  bool updatingEdits() const { return editsUpdates_ > 0; }

  // ---- The levels ----
  // `count` channels, every one with an empty text (a new grid).
  void reset(int count);
  int count() const { return int(text_.size()); }
  // Channel index's (0-based) level text as its cell shows it; empty past the end.
  QString text(int index) const;
  // The level channel index has committed: while a typed level waits for its pause, the one it had
  // before the typing.
  QString committed(int index) const;
  // Shown, not committed: the output is left as it is.
  void show(int index, const QString& text);
  // Set as if entered in the cell: committed by the typing rules unless the edits are being updated
  // (updatingEdits()). A text equal to the one kept changes nothing.
  void set(int index, const QString& text);
  // The operator changed the cell's text (typing into it): the same as set().
  void edited(int index, const QString& text) { set(index, text); }
  // Commits the text the cell already holds, as a change of it would (a command obeyed on the
  // output even when the screen already shows its level).
  void recommit(int index);
  // The colour channel index's level shows in (changed since its cue, or as its cue has it).
  void setColour(int index, int bgr);

  // ---- Set from outside ----
  // A level a remote command sets on cell index: committed on the output even when the cell already
  // shows it (the selected cue's level, not yet played), since the command is obeyed on the output.
  void setCommanded(int index, const QString& text);
  // The live level (DMX units, unrounded) a remote command leaves on `channel` (1-based), which
  // recording takes.
  void setLiveLevel(int channel, float level);
  // "1 to 1 patch mode", the operator's choice: levels committed from now on go to the address of
  // their own number, overriding the soft patch.
  void setOneToOnePatch(bool on);

  // ---- Typing ----
  // A key reaches the main window with the focus on cell `focusedIndex` (a level cell or not): a
  // level typed elsewhere is committed first, and a new cell starts its typed text afresh.
  void keyPressed(int focusedIndex, bool onLevelCell);
  // A character of a level typed into the focused cell; restarts the commit pause.
  void typed(QChar c);
  // Commits a typed level now if one waits for its pause.
  void commitTyping();
  // Drops what was typed and the pending commit (the level keys step the levels instead).
  void dropTyping();
  bool commitPending() const;
  bool typing() const { return typing_; }
  int typedIndex() const { return typedIndex_; }
  QString typedText() const { return typedText_; }

  // ---- Commits ----
  // The typed level of cell k lands: a colour code on a fixture's channel, else the cell's text,
  // and a typed level on every selected channel.
  void commitTyped(int k);
  // The last changed cell's text goes to the output through the soft patch.
  void applyChanged();
  // Cell index's text goes to its output addresses as it stands (also a submaster's fader).
  void applyDirect(int index);
  // A level with an optional trailing colour code ("40R27", "R27") for the fixture at startAddress.
  void applyColourCode(int startAddress, const QString& text);

  // ---- The whole grid ----
  // A new grid of `count` channels (reset()), every channel dark with no fade step, bump hold,
  // direct level or selection; the cue's levels are the dark output.
  void startGrid(int count);
  // Back on stage (live): each channel's level as its cell shows it goes to the output, no channel
  // stays selected, and the output is sent and becomes the cue's levels.
  void putOnStage();
  // Every channel but a raw one goes to its warm-up level with no fade step left; `showInCells`:
  // its cell shows that level.
  void applyWarmUp(bool showInCells);
  // Black-out: no channel selected or locked, every channel but a raw one at its warm-up level in
  // its cell. The output is not sent yet.
  void blackOut();
  // The output buffer is sent and becomes the levels of the cue on stage.
  void sendAsCueLevels();

  // ---- Recording ----
  // The levels of a cue recorded over `recorded`: each channel of this show at the level its cell
  // shows (an unpatched channel's cell shows 0), never below its warm-up level; the bytes above
  // the channel count keep what the cue held. No channel stays selected or locked, and the cue's
  // levels become the recorded ones.
  QByteArray record(const QByteArray& recorded);

  // ---- Finding a lamp (the magic sheet's hunt, lamp_hunt.h) ----
  // The hunt's levels go straight to the output addresses through the patch; the caller sends.
  void lightLamp(const std::vector<LampLevel>& levels) { ::lightLamp(S, levels); }
  HuntedFixture lightFixture(const std::vector<LampLevel>& levels, int intensity) {
    return ::lightFixture(S, levels, intensity);
  }
  void releaseFixture(const HuntedFixture& hunted) { ::releaseFixture(S, hunted); }
  // `SetLevel` of channel `channel` at DMX `level`.
  void setHuntLevel(int channel, int level) { ::SetLevel(S, channel, level); }

 private:
  void changed(int index, const QString& before);
  // (Re)starts the pause of the level typed into typedIndex_, which held `before` until then.
  void startPause(const QString& before);
  void commitTimerFired();
  void trace(const QString& line);

  ConsoleState& S;
  const FadeDisplay& fadeDisplay_;
  View* view_;  // none once its window has gone
  Hooks h_;
  std::unique_ptr<ClockTimer> commitTimer_;
  std::vector<QString> text_;
  bool typing_ = false;   // keys go into a level cell
  int typedIndex_ = 0;    // the cell typed into
  QString typedText_;     // what was typed there since its last commit
  int changedIndex_ = 0;  // the cell whose change applyChanged() commits
  QString beforeTyping_;  // the committed level of the cell typed into, while its pause runs
  int editsUpdates_ = 0;  // the spans of the program's own writes open now (EditsUpdate)
};
