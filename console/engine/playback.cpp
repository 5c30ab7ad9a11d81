/*
 * Playback keeps one mark per cue row and reads and writes the shared console state to settle each
 * playback question, returning a verdict the window carries out. go() checks the interface, the
 * selected row and unrecorded changes in that order before choosing how GO starts. cueDone() swaps
 * the marks of the old and new running rows, then decides from the next row's start mode and the
 * auto-advance flags whether it is selected, started or left alone. AdvanceHold clears AutoAdvance
 * for its lifetime and restores the saved value when destroyed.
 */
#include "console/engine/playback.h"

#include "console/engine/level_math.h"
#include "platform/operator.h"

Playback::Playback(ConsoleState& state, Operator& op) : S(state), operator_(op) {}

// A row must lie within both the file's record count and CueCount, so a row past the shorter of
// the two is refused.
bool Playback::validRow(int row) const {
  return row >= 1 && row <= S.Cues.CueFileRecords && row <= S.Cues.CueCount;
}

// Row 0 is never marked, and a row past the vector reads as Plain, so an empty vector means every
// row is plain.
CueMark Playback::mark(int row) const {
  return row >= 1 && row < int(marks_.size()) ? marks_[size_t(row)] : CueMark::Plain;
}

void Playback::setMark(int row, CueMark mark) {
  if (row < 1) return;
  if (row >= int(marks_.size())) {
    // Plain is what an absent row already reads as, so only a non-plain mark grows the vector:
    // setMark(5, Played) on an empty vector resizes it to 6.
    if (mark == CueMark::Plain) return;
    marks_.resize(size_t(row) + 1, CueMark::Plain);
  }
  marks_[size_t(row)] = mark;
}

void Playback::clearMarks() { marks_.clear(); }

Playback::Go Playback::go() {
  if (S.LiveMode && !S.InterfaceOpen) {
    operator_.tell("Communications Error", "The DMX interface is not connected. Please restart the program.",
                   DialogIcon::Warning);
    return Go::Refused;
  }
  // The interface check comes first, so the warning shows even when no valid cue is selected.
  if (!validRow(S.Rows.CurrentCue())) return Go::Refused;
  if (S.Unrecorded) return Go::AskFirst;
  if (S.AutoAdvance && S.Rows.CurrentCue() < S.Cues.CueFileRecords) {
    // "Advance then Play": GO on the cue that just ran steps on to the next one and plays that;
    // Ctrl or Shift replays the same cue.
    if (S.ETCmode && S.Rows.RunningCue() == S.Rows.CurrentCue() && !S.GoWithCtrl && !S.GoWithShift)
      S.Rows.setCurrent(S.Rows.CurrentCue() + 1);
    return Go::SelectThenStart;
  }
  return Go::Start;
}

Question Playback::unrecordedChangesQuestion() {
  return Question("Unrecorded Changes",
                  "You did not Record some changes to the\n\rprevious cue. Save to that cue [<b>Yes</b> or "
                  "<b>No</b>]\n\ror <b>Save</b> as a New cue?",
                  DialogIcon::Confirmation,
                  {{"&Yes", DialogResult::Yes}, {"&No", DialogResult::No}, {"&Save New", DialogResult::Ok}})
      .rich();
}

Playback::Done Playback::cueDone() {
  Done done;
  if (validRow(S.Rows.RunningCue())) {
    done.unmarked = S.Rows.RunningCue();
    // The row that ran before goes plain before the current row is marked played; when both are
    // the same row, it ends up Played.
    setMark(S.Rows.RunningCue(), CueMark::Plain);
  }
  if (validRow(S.Rows.CurrentCue())) {
    done.played = S.Rows.CurrentCue();
    setMark(S.Rows.CurrentCue(), CueMark::Played);
  }
  S.Rows.currentRuns();
  // Read after currentRuns(); with current cue 4 of 10 records, next is 5, and a StartMode of 1 on
  // row 5 with auto advance gives SelectAndStart.
  const int next = S.Rows.CurrentCue() + 1;
  if (S.Rows.CurrentCue() >= 1 && S.Rows.CurrentCue() < S.Cues.CueFileRecords) {
    S.AutoAdvance = S.AutoAdvanceChosen;
    const bool follows = validRow(next) && S.Cues.CueTable[CueColumn::StartMode][next] == 1;
    if (follows && S.AutoAdvance) {
      done.next = Done::Next::SelectAndStart;
      done.nextRow = next;
      // The selection starts a follow cue by itself; it is not started a second time.
      done.startAfterSelection = S.CueListByMouse;
    } else if (!S.ETCmode) {
      // The next cue is selected but not played: the grid shows where it will go, the output stays.
      done.next = Done::Next::Select;
      done.nextRow = next;
    }
  }
  done.replyDone = true;
  return done;
}

bool Playback::followsWhenSelected(int row) const {
  return S.AutoAdvanceChosen && validRow(row) && S.Cues.CueTable[CueColumn::StartMode][row] == 1 &&
         !S.CueListByMouse;
}

bool Playback::startsWhenSelected(int row) {
  S.AutoAdvance = S.AutoAdvanceChosen;
  return followsWhenSelected(row);
}

// With the current cue at 4 of 10 records this gives 5; at 10 it gives 0.
int Playback::advanceDelayRow() const {
  return S.Rows.CurrentCue() < S.Cues.CueFileRecords ? S.Rows.CurrentCue() + 1 : 0;
}

void Playback::replayStarting(int row) {
  if (played(row)) S.AutoAdvance = false;
}

int Playback::advanceByDelay() {
  const int row = advanceDelayRow();
  if (row != 0) S.Rows.setCurrent(row);
  return row;
}

void Playback::setGoModifiers(bool ctrl, bool shift) {
  S.GoWithCtrl = ctrl;
  S.GoWithShift = shift;
}

void Playback::editingStarted() { S.LiveMode = false; }

void Playback::editingEnded() {
  S.LiveMode = S.LiveChosen;
  S.AutoAdvance = S.AutoAdvanceChosen;
}

// The value is saved before it is cleared, so the destructor puts back what was there even if the
// hold is left early.
Playback::AdvanceHold::AdvanceHold(EngineState& state) : S(state), was_(state.AutoAdvance) {
  S.AutoAdvance = false;
}

Playback::AdvanceHold::~AdvanceHold() { S.AutoAdvance = was_; }

int Playback::outputLevel(int channel) const {
  if (channel < 1 || channel > S.MaxChannels) return -1;
  int ch = channel;
  // IntensityChannel holds a 0-based index: a stored 7 drives channel 8.
  if (S.Patch.ChannelFixture[size_t(channel)] > 0) {
    // A fixture channel drives its fixture's intensity channel (a 0-based edit index).
    const int intensity = S.Patch.IntensityChannel[size_t(channel)];
    if (intensity < 0 || intensity >= S.MaxChannels) return -1;
    ch = intensity + 1;
  }
  int address = 0;
  if (S.OneToOnePatch) {
    address = ch;
  } else {
    // The first patched address inside 1..MaxChannels is taken; with none, address stays 0 and the
    // result is -1.
    for (int d : S.Patch.table(S.UseRepPlot).addresses(ch))
      if (d >= 1 && d <= S.MaxChannels) {
        address = d;
        break;
      }
  }
  if (address < 1 || address > int(S.DmxOutBuffer.size())) return -1;
  // The output buffer is 0-based, so address 1 reads element 0, while RawChannels is indexed by
  // the channel number itself.
  return numberFromLevel(S.DmxOutBuffer[size_t(address - 1)], S.RawChannels[size_t(ch)]);
}
