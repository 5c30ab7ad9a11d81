/*
 * Ties the main window's cue list to changes in the open cue file. It records the current levels
 * into the selected cue, works out a cue number and opens the cue editor for Add, Insert and Save
 * As, and deletes, cuts, copies and pastes single cues or a shift-marked range of up to
 * kRangeLimit cues. It also turns the list's mouse, wheel and key events into these actions
 * through an event filter. A marked range is kept as cue ids and turned back into rows when used,
 * so it follows its cues when rows shift. Each file change passes its `moved` result to
 * `ReadCues`, and the view's top row is then put back.
 */
#include "console/editors/cue_list_editing.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cstdlib>

#include "console/editors/busy_cursor.h"
#include "console/editors/cue_editor.h"
#include "console/engine/console_colours.h"
#include "console/engine/console_state.h"
#include "console/engine/cue_file.h"
#include "console/engine/cue_file_restructure.h"
#include "console/engine/cue_player.h"
#include "console/engine/tavro_utils.h"
#include "platform/message_dialog.h"
#include "platform/pumped_wait.h"

namespace {

// Shows a modal question over `parent` and returns the answer the user chose.
DialogResult ask(QWidget* parent, const QString& title, const QString& text, DialogIcon icon,
                 Answers answers) {
  return showMessage(Question(title, text, icon, answers).over(parent));
}

// Shows a modal notice over `parent` with one button, Ok unless another is given.
void tell(QWidget* parent, const QString& title, const QString& text, DialogIcon icon,
          NoticeButton button = NoticeButton::Ok) {
  showNotice(Notice(title, text, icon, button).over(parent));
}

// An index outside the array reads as level 0, so a short level string counts as zeros for the
// channels it lacks.
uint8_t byteAt(const QByteArray& levels, int index) {
  return index >= 0 && index < levels.size() ? uint8_t(levels[index]) : 0;
}

}  // namespace

// Builds the cue put before a recorded cue when scrollers changed: a copy of the previous cue with
// the previous cue's levels, except that scroller channels take the recorded cue's levels. The
// scrollers then move ahead of the recorded cue. The fade-up time is the console's FadeTime times
// ten, so FadeTime 3 gives 30.
CueRecord buildScrollerCue(const CueRecord& previous, const QByteArray& previousLevels,
                           const QByteArray& recordedLevels, int32_t number, const ConsoleState& S) {
  CueRecord cue = previous;
  cue.cueNumber = number;
  cue.setDescriptionText("Scroller change");
  cue.textColour = kScrollerCueColour;
  cue.startMode = 1;
  cue.timingMode = 0;
  cue.fadeUpTime = S.FadeTime * 10;
  // A plain level cue: nothing of the previous cue's message, loop, advance or time code.
  cue.cueKind = kCueNormalDmx;
  cue.setMessageTextString(QString());
  cue.setHostString(QString());
  cue.port = 0;
  cue.loopTarget = 0;
  cue.loopCount = 0;
  cue.loopFileKey = 0;
  cue.advanceAfter = 0;
  cue.advanceDelay = 0;
  cue.timeCode = 0;
  // Padding to kCueLevelCount keeps the `levels[ch - 1]` writes below in range.
  if (cue.levels.size() < kCueLevelCount)
    cue.levels.append(QByteArray(kCueLevelCount - cue.levels.size(), '\0'));
  // A negative MaxChannels gives no channels; a value above kCueLevelCount is capped so the loop
  // cannot write past the padded levels.
  const int channels = std::clamp(S.MaxChannels, 0, kCueLevelCount);
  for (int ch = 1; ch <= channels; ++ch) {
    const AddressList& list = S.Patch.PatchTable.addresses(ch);
    // An unpatched channel is looked up at its own number; a patched one at its first address
    // only.
    const int address = list.empty() ? ch : list[0];
    // Only addresses 1 to kCueLevelCount are looked up in FixtureStart and MoverChannels; any
    // other address keeps the previous level.
    const bool scroller = address >= 1 && address <= kCueLevelCount &&
                          S.Fixtures.FixtureStart[address] == kMoverScrollerChannel &&
                          !S.MoverChannels[address];
    cue.levels[ch - 1] = char(scroller ? byteAt(recordedLevels, ch - 1) : byteAt(previousLevels, ch - 1));
  }
  return cue;
}

// The editor comes through a function, so each use reaches the editor instance current at that
// moment.
CueListEditing::CueListEditing(CueListHost& host, std::function<TEditCue&()> editor, QObject* parent)
    : QObject(parent), host_(host), editor_(std::move(editor)) {
  attachCueList();
}

void CueListEditing::attachCueList() {
  QTableView* list = host_.cueList();
  if (!list) return;
  // Both are needed: enter, leave and key events reach the view itself, while mouse buttons and
  // the wheel reach its viewport.
  list->installEventFilter(this);
  list->viewport()->installEventFilter(this);
}

// These two values live on the editor, so the list and the editor read and write the same ones.
int& CueListEditing::RecordedCue() { return editor_().RecordedCue; }
int& CueListEditing::InsertAfter() { return editor_().InsertAfter; }

// 1-based current row; an invalid index (row -1) and a missing list both give 0.
int CueListEditing::listRow() const {
  QTableView* list = host_.cueList();
  return list ? list->currentIndex().row() + 1 : 0;
}

// The number table is read with the 1-based row as index, so row 1 is element 1. Rows outside
// 1..CueCount, or past the table, give 0.
int CueListEditing::cueNumberOfRow(int row) const {
  const CueTables& t = host_.state().Cues;
  return row >= 1 && row <= t.CueCount && row < int(t.CueTable[CueColumn::Number].size())
             ? t.CueTable[CueColumn::Number][size_t(row)]
             : 0;
}

bool CueListEditing::roomForCues(qint64 more) {
  // On a full file the standard warning is shown and false returned; callers then give up before
  // changing anything.
  if (cueFileHasRoom(host_.cueFile().count() + more)) return true;
  tell(host_.window(), cueFileFullTitle(), cueFileFullText(), DialogIcon::Warning);
  return false;
}

void CueListEditing::loopCueMovedWarning() {
  // Warns only when the last restructure reported a moved loop cue; callers clear the flag before
  // each restructure.
  if (!LoopCueMoved) return;
  tell(host_.window(), "Loop Cue Moved", "One or more Loop cues moved and will need reediting.",
       DialogIcon::Warning, NoticeButton::Cancel);
}

// ---- Recording -------------------------------------------------------------------------------------

void CueListEditing::btnRecordClick() {
  const ConsoleState& S = host_.state();
  // Recording is refused during a running fade unless a submaster loop is active.
  if (host_.fadeRunning() && !S.SubLoopActive) {
    tell(host_.window(), "Cue running!", "Cannot record while a cue is running, sorry.", DialogIcon::Error,
         NoticeButton::Cancel);
    return;
  }
  while (host_.typedLevelPending() && !host_.ending()) host_.waitPumped(10);
  const int row = S.Rows.CurrentCue();
  if (row < 1 || row > S.Cues.CueCount) return;

  const bool subs = host_.submasterWindowVisible();
  std::array<int, kSubmasterCount> faders{};
  // While the submaster window shows, every submaster fader is pulled to 0 and 25 ms pass before
  // the record; the faders are put back one at a time afterwards.
  if (subs) {
    for (int k = 0; k < kSubmasterCount; ++k) {
      faders[size_t(k)] = host_.subFader(k);
      host_.setSubFader(k, 0);
    }
    host_.waitPumped(25);
  }
  const bool recorded = host_.recordInto(row, true);
  // What was typed is now in the cue: nothing is left to offer at the next GO or at Exit.
  if (recorded) host_.session().Unrecorded = false;
  // The scroller question follows only a record that succeeded, with scroller changes present and
  // the scroller prompt on.
  if (recorded && S.ScrollerChanged && S.Scrollprompt) {
    noteRecorded(row);
    SaveScroller();
  }
  if (subs) {
    // Each fader that is put back is followed by a 30 ms wait when a submaster loop is loaded,
    // otherwise 10 ms.
    const int wait = host_.submasterLoopLoaded() ? 30 : 10;
    for (int k = 0; k < kSubmasterCount; ++k) {
      host_.setSubFader(k, faders[size_t(k)]);
      host_.waitPumped(wait);
    }
  }
  host_.refreshProcessMemory();
}

void CueListEditing::AddNew() {
  const DialogResult answer = showMessage(
      Question(
          "Cue Record/Save request",
          "<b>Record</b> new levels to the existing cue,\n\r<b>Save</b> as a new cue,\n\ror <b>Cancel</b> "
          "and do nothing?",
          DialogIcon::Confirmation,
          {{"Record", DialogResult::Yes}, {"Save New", DialogResult::Ok}, {"Cancel", DialogResult::Cancel}})
          .rich()
          .over(host_.window()));
  // Every answer clears Unrecorded. For Save New it is cleared first, so btnAddClick does not see
  // it set and call SaveDirty again. For Record it is cleared afterwards, which also covers a
  // record that was refused.
  if (answer == DialogResult::Ok) {
    host_.session().Unrecorded = false;
    btnAddClick();
  } else if (answer == DialogResult::Yes) {
    btnRecordClick();
    host_.session().Unrecorded = false;
  } else {
    host_.session().Unrecorded = false;
  }
}

void CueListEditing::noteRecorded(int row) {
  RecordedCue() = row;
  scrollerRecordPending_ = true;
}

void CueListEditing::SaveScroller() {
  // The scroller cue belongs to the record just made; without one there is nothing to put it before.
  if (!scrollerRecordPending_) return;
  scrollerRecordPending_ = false;
  const ConsoleState& S = host_.state();
  const int c = RecordedCue();
  const DialogResult answer =
      ask(host_.window(), "Scroller Changes",
          "There are scroller changes too. Do you want\n\rto insert a cue here to change them beforehand?",
          DialogIcon::Confirmation, Answers::YesNo);
  if (answer == DialogResult::Yes) {
    // Row 1 has no cue before it to serve as a template or a lower cue number.
    if (c <= 1) {
      tell(host_.window(), "Scroller Changes", "Sorry, you can't do that at the first cue.",
           DialogIcon::Error, NoticeButton::Cancel);
      return;
    }
    CueFile& file = host_.cueFile();
    const CueTables& t = S.Cues;
    if (c > t.CueCount || c > file.count()) return;
    if (!roomForCues(1)) return;
    const int32_t before = t.CueTable[CueColumn::Number][size_t(c - 1)];
    const int32_t after = t.CueTable[CueColumn::Number][size_t(c)];
    // Cue numbers are held times 100. 1000 and 1100 give 1050, but 1000 and 1001 give 1000, which
    // is not above `before`, so nothing is inserted.
    const int32_t number = before + (after - before) / 2;
    if (number <= before || number >= after) return;  // no cue number fits between the two
    const QByteArray previousLevels = t.CueTexts[CueTextColumn::Levels][size_t(c - 1)];
    const QByteArray recordedLevels = t.CueTexts[CueTextColumn::Levels][size_t(c)];
    host_.session().Unrecorded = false;
    BusyCursor busy;
    // Row c-1 (0-based index c-2) is the template; inserting at 0-based index c-1 puts the new cue
    // just before the recorded cue.
    const CueRecord previous = file.readRecord(c - 2);
    const CueRestructureResult inserted = insertCueRecords(
        file, c - 1, {buildScrollerCue(previous, previousLevels, recordedLevels, number, S)});
    host_.waitPumped(50);
    host_.ReadCues(inserted.moved);
  }
  // Whatever the answer, the row before the recorded cue is centred in the list.
  if (QTableView* list = host_.cueList(); list && c - 1 >= 1 && c - 1 <= list->model()->rowCount()) {
    list->doItemsLayout();
    list->scrollTo(list->model()->index(c - 2, 0), QAbstractItemView::PositionAtCenter);
  }
  // Cleared on Yes and on No, so the same scroller changes are not offered again.
  host_.session().ScrollerChanged = false;
}

// ---- Opening the cue editor -----------------------------------------------------------------------

void CueListEditing::btnAddClick() {
  const ConsoleState& S = host_.state();
  if (S.CueFileName.isEmpty() || !QFileInfo::exists(S.CueFileName)) {
    tell(host_.window(), "Open Cue File error",
         "No Cue file is open. Please use the menu option to locate your file.", DialogIcon::Warning);
    return;
  }
  // Unrecorded levels are dealt with through SaveDirty before the editor opens.
  if (S.Unrecorded) host_.SaveDirty();
  // A new cue is refused before the editor opens when the file has no room for it (the record
  // that "Save New" asked for is not pending any more).
  if (!roomForCues(1)) {
    // Without this the record asked for by "Save New" would stay pending after the refusal.
    host_.player().playback().setRecordPending(false);
    return;
  }
  // The top row is kept so the view can return to it after the editor writes.
  SavedTopRow = topRow();
  host_.session().Unrecorded = false;
  const int count = S.Cues.CueCount;
  // A whole cue number past the last cue: with the last cue at 1250 (12.5) and Increment 1 this
  // gives 12 + 1 = 13; an empty list gives Increment itself.
  const int whole = count == 0 ? S.Increment : cueNumberOfRow(count) / 100 + S.Increment;
  editor_().openAs(CueEditorMode::Add, QString::number(whole));
}

void CueListEditing::btnInsertAClick() {
  const ConsoleState& S = host_.state();
  if (S.Rows.CurrentCue() == 0) {
    tell(host_.window(), "Insert error", "No Cue cue line has been selected. Please selct one.",
         DialogIcon::Warning);
    return;
  }
  InsertAfter() = 0;
  // After the last row, inserting after it is the same as adding, so Add takes over.
  if (S.Rows.CurrentCue() >= S.Cues.CueCount) {
    btnAddClick();
    return;
  }
  CueInsert();
}

void CueListEditing::btnInsertBClick() {
  if (host_.state().Rows.CurrentCue() == 0) {
    tell(host_.window(), "Insert error", "No Cue cue line has been selected. Please selct one.",
         DialogIcon::Warning);
    return;
  }
  InsertAfter() = 1;
  CueInsert();
}

void CueListEditing::CueInsert() {
  const ConsoleState& S = host_.state();
  if (S.Unrecorded) host_.SaveDirty();
  if (!roomForCues(1)) return;
  SavedTopRow = topRow();
  // Halfway between the cues around the insertion point; before the first cue, half of its number.
  const int row = S.Rows.CurrentCue() - InsertAfter();
  const int a = cueNumberOfRow(row);
  // Row 0 gives a = 0, so inserting before a first cue of 400 gives 2 (200 / 100). After row 3 at
  // 300 with row 4 at 400 the result is 3.5.
  const int b = row + 1 <= S.Cues.CueCount ? cueNumberOfRow(row + 1) : a;
  const float half = float(b - a) / 2.0f;
  // 'g' with 12 digits writes 3.5 rather than 3.500000.
  editor_().openAs(CueEditorMode::Insert, QString::number((double(a) + double(half)) / 100.0, 'g', 12));
}

void CueListEditing::btnSaveAsClick() {
  const ConsoleState& S = host_.state();
  SavedTopRow = topRow();
  host_.session().Unrecorded = false;
  // One Increment past the last cue in the stored hundredths: last 1250 with Increment 1 gives
  // 1350.
  editor_().openAs(CueEditorMode::SaveAs, cueNumberText(cueNumberOfRow(S.Cues.CueCount) + S.Increment * 100));
}

// ---- Delete, cut, copy, paste ---------------------------------------------------------------------

void CueListEditing::btnDeleteClick() {
  // A marked range deletes the range instead of the current row.
  if (rangeMarked_) {
    Deletegroup();
    return;
  }
  const ConsoleState& S = host_.state();
  const int r = listRow();
  if (r < 1 || r > S.Cues.CueCount) return;
  LoopCueMoved = false;
  // The question is placed beside the main window at the given offset; anything but Yes leaves the
  // file unchanged.
  if (showMessage(Question("Delete Cue", "Delete Cue Call " + cueNumberText(cueNumberOfRow(r)) + "?",
                           DialogIcon::Confirmation, Answers::YesNo)
                      .beside(host_.window(), QPoint(200, 100))) != DialogResult::Yes)
    return;

  BusyCursor busy;
  const int top = topRow();
  const int n = S.Cues.CueCount;
  const CueRestructureResult deleted = deleteCueRecords(host_.cueFile(), r - 1, 1);
  LoopCueMoved = deleted.loopCueMoved;
  // The model is emptied before the tables are read again from the changed file.
  if (QTableView* list = host_.cueList()) list->model()->removeRows(0, list->model()->rowCount());
  host_.waitPumped(10);
  host_.ReadCues(deleted.moved);
  if (S.Cues.CueCount > 0) {
    // Deleting the last row selects the new last row; otherwise the row now in the deleted cue's
    // place, capped at the cue count.
    host_.chooseCue(std::min(r == n ? r - 1 : r, S.Cues.CueCount), false);
  }
  setTopRow(top);
  // The busy cursor ends before the loop-cue warning, which waits for the user.
  busy.release();
  loopCueMovedWarning();
}

void CueListEditing::Deletegroup() {
  const ConsoleState& S = host_.state();
  const int r = listRow();
  // A cue of the range that is gone leaves no range to delete.
  const int first = rangeFirst();
  const int last = std::min(rangeLast(), S.Cues.CueCount);
  if (first < 1 || first > last) return;
  LoopCueMoved = false;
  if (ask(host_.window(), "Deleting Multiple Cues",
          "Delete Cue Calls " + cueNumberText(cueNumberOfRow(first)) + " thru " +
              cueNumberText(cueNumberOfRow(last)) + "?",
          DialogIcon::Confirmation, Answers::YesNo) != DialogResult::Yes)
    return;

  BusyCursor busy;
  const int top = topRow();
  const CueRestructureResult deleted = deleteCueRecords(host_.cueFile(), first - 1, last - first + 1);
  LoopCueMoved = deleted.loopCueMoved;
  host_.waitPumped(10);
  host_.ReadCues(deleted.moved);
  if (S.Cues.CueCount > 0) {
    // The selection keeps the row it had, clamped to the cues that remain.
    host_.chooseCue(std::clamp(r, 1, S.Cues.CueCount), false);
  }
  setTopRow(top);
  rangeMarked_ = false;
  busy.release();
  loopCueMovedWarning();
}

void CueListEditing::btnCopyClick() {
  const ConsoleState& S = host_.state();
  const int current = S.Rows.CurrentCue();
  if (current < 1 || current > S.Cues.CueCount) return;
  CueFile& file = host_.cueFile();
  // Copying a single cue replaces the single-cue clipboard and makes the next paste a single
  // paste.
  if (!rangeMarked_) {
    RangeCopied = false;
    CueClipboard = file.readRecord(current - 1);
    clipboardFilled_ = true;
    return;
  }
  const int first = rangeFirst();
  // A range copy holds at most kRangeLimit cues: from row 5 with a limit of 24 it stops at row 28
  // at the latest.
  const int last = std::min({rangeLast(), S.Cues.CueCount, first + kRangeLimit - 1});
  if (first < 1 || first > last) return;
  std::vector<CueRecord> records;
  for (int row = first; row <= last; ++row) records.push_back(file.readRecord(row - 1));
  CueRangeClipboard = std::move(records);
  RangeCopied = true;
}

void CueListEditing::btnCutClick() {
  const ConsoleState& S = host_.state();
  const int current = S.Rows.CurrentCue();
  if (current < 1 || current > S.Cues.CueCount) return;
  if (rangeMarked_) {
    // Cutting a marked range cuts the range.
    btnCopyClick();
  } else {
    CueClipboard = host_.cueFile().readRecord(current - 1);
    clipboardFilled_ = true;
    RangeCopied = false;
  }
  btnDeleteClick();
}

void CueListEditing::btnPasteClick() {
  const ConsoleState& S = host_.state();
  CueFile& file = host_.cueFile();
  const int a = listRow();
  if (a < 1 || file.count() < a) return;
  // Nothing is pasted when the clipboard chosen by RangeCopied holds nothing.
  if (RangeCopied ? CueRangeClipboard.empty() : !clipboardFilled_) return;
  if (!roomForCues(RangeCopied ? qint64(CueRangeClipboard.size()) : 1)) return;
  LoopCueMoved = false;
  BusyCursor busy;
  // The advance hold is kept until the paste returns.
  const Playback::AdvanceHold hold = host_.player().playback().holdAdvance();
  if (RangeCopied) {
    // The range lands after row a in its original order, with its original numbers.
    const CueRestructureResult pasted = insertCueRecords(file, a, CueRangeClipboard);
    LoopCueMoved = pasted.loopCueMoved;
    // A range is pasted once; the next paste uses the single-cue clipboard.
    RangeCopied = false;
    host_.ReadCues(pasted.moved);
    busy.release();
    loopCueMovedWarning();
  } else {
    CueRecord pasted = CueClipboard;
    // A single cue is numbered one whole cue after row a: row a at 700 gives 800.
    pasted.cueNumber = file.readRecord(a - 1).cueNumber + 100;
    const CueRestructureResult inserted = insertCueRecords(file, a, {pasted});
    LoopCueMoved = inserted.loopCueMoved;
    host_.waitPumped(50);
    host_.ReadCues(inserted.moved);
    if (a <= S.Cues.CueCount) host_.chooseCue(a, false);
  }
}

void CueListEditing::btnChannelClick() {
  const CueTables& t = host_.state().Cues;
  // The ordering warning is only a notice; the bulk change opens either way.
  if (t.CueOrderProblem) {
    tell(host_.window(), "Cue sequence warning",
         "A cue or cues are out of ascending order.\n\rIt's before cue \"" +
             QString::number(t.CueOrderNumber) + " " + t.CueOrderText + "\", at line " +
             QString::number(t.CueOrderRow) + ".\n\rThat can affect this task.",
         DialogIcon::Warning);
  }
  host_.showBulkChange();
}

// ---- The cue list's mouse, wheel and keys ---------------------------------------------------------

void CueListEditing::cuelistClickCell(int row) {
  if (row < 1) return;
  const ConsoleState& S = host_.state();
  // Shift marks the cues from the last selected row to the clicked one as ids, whichever comes
  // first. From row 3 to row 30 that is 28 cues, above a limit of 24, so the warning shows and
  // shift mode ends.
  if (shiftDown_) {
    const int from = std::max(S.Rows.LastSelectedRow(), 1);
    rangeFirst_ = S.Cues.idOf(std::min(from, row));
    rangeLast_ = S.Cues.idOf(std::max(from, row));
    if (std::abs(row - from) + 1 > kRangeLimit) {
      tell(host_.window(), "Selected Cue Limit",
           "There is a 24 cue limit on selected cues. Please select fewer.", DialogIcon::Error);
      shiftDown_ = false;
    }
  }
  host_.chooseCue(row, false);
}

int CueListEditing::rangeFirst() const { return host_.state().Cues.rowOf(rangeFirst_); }
int CueListEditing::rangeLast() const { return host_.state().Cues.rowOf(rangeLast_); }

void CueListEditing::rangeShown() {
  // Shift mode ends once the range is shown; the range then counts as marked for delete, cut and
  // copy.
  shiftDown_ = false;
  rangeMarked_ = true;
}

void CueListEditing::markRange(int first, int last) {
  const CueTables& t = host_.state().Cues;
  rangeFirst_ = t.idOf(first);
  rangeLast_ = t.idOf(last);
  rangeMarked_ = true;
}

void CueListEditing::cuelistDblClickCell(int row) {
  if (row < 1) return;
  // The clicked cue plays. Its click selected it, but a cue that ended between the click and the
  // double click selected the cue after the one selected: the clicked cue is selected again (a
  // selection refused leaves nothing to play).
  if (host_.state().Rows.CurrentCue() != row) {
    host_.chooseCue(row, false);
    if (host_.state().Rows.CurrentCue() != row) return;
  }
  host_.player().prepareReplay(row);
  host_.SendCue();
}

void CueListEditing::cuelistMouseDown(Qt::KeyboardModifiers modifiers) {
  // Once set, shift stays set across clicks until rangeShown or the limit warning clears it.
  shiftDown_ = shiftDown_ || modifiers.testFlag(Qt::ShiftModifier);
}

void CueListEditing::cuelistMouseUp(Qt::MouseButton button, int row, Qt::KeyboardModifiers modifiers) {
  const ConsoleState& S = host_.state();
  // A right click opens the editor only while cue changes are allowed; during a running fade the
  // user is offered a stop instead, and the editor does not open either way.
  if (button == Qt::RightButton && S.CueChangesAllowed) {
    if (host_.fadeRunning() && !S.SubLoopActive) {
      if (ask(host_.window(), "Cannot Edit while running.",
              "A cue is running! Should it be stopped so you can Edit?", DialogIcon::Warning,
              Answers::YesNo) == DialogResult::Yes)
        host_.player().landFadeForEdit();
      return;
    }
    if (row >= 1 && row <= S.Cues.CueCount) {
      host_.session().CueListByMouse = true;
      // The cursor is on the row before the fade is dropped and editing starts; the cue is chosen
      // after them.
      host_.player().moveCursor(row);
      if (row == S.Rows.CurrentCue()) host_.player().stopFade();
      // Only the first edit keeps the old live-progress value, so a second right click does not
      // store the false set here.
      if (!editor_().ShowProgressBeforeEdit) editor_().ShowProgressBeforeEdit = S.ShowProgress;
      host_.settings().ShowProgress = false;
      host_.player().playback().editingStarted();
      host_.chooseCue(row, false);
      editor_().openAs(CueEditorMode::EditSelected, cueNumberText(cueNumberOfRow(S.Rows.CurrentCue())));
    }
  }
  // Every button release passes on whether Ctrl and Shift were held, for the next GO.
  host_.player().playback().setGoModifiers(modifiers.testFlag(Qt::ControlModifier),
                                           modifiers.testFlag(Qt::ShiftModifier));
}

void CueListEditing::cuelistMouseEnter() {
  MouseInCueList = true;
  // Focus goes to the list on entry, so its key presses reach this filter.
  if (QTableView* list = host_.cueList()) list->setFocus();
}

void CueListEditing::cuelistMouseLeave() { MouseInCueList = false; }

int CueListEditing::topRow() const {
  QTableView* list = host_.cueList();
  if (!list || list->model()->rowCount() == 0) return 0;
  // rowAt(0) is -1 when the top of the viewport shows no row, which counts as row 1.
  const int r = list->rowAt(0);
  return r < 0 ? 1 : r + 1;
}

void CueListEditing::setTopRow(int row) {
  QTableView* list = host_.cueList();
  if (!list || row < 1 || row > list->model()->rowCount()) return;
  list->doItemsLayout();  // the scroll range of rows just read
  list->scrollTo(list->model()->index(row - 1, 0), QAbstractItemView::PositionAtTop);
}

void CueListEditing::cuelistMouseWheelDown() {
  const int top = topRow();
  // The wheel moves the view one row at a time and stops with the last cue at the top.
  if (top < host_.state().Cues.CueCount) setTopRow(top + 1);
}

void CueListEditing::cuelistMouseWheelUp() {
  const int top = topRow();
  if (top > 1) setTopRow(top - 1);
}

bool CueListEditing::cuelistKeyDown(int key) {
  switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
      return true;  // the main window's keys move the selection
    case Qt::Key_End:
      host_.keyend();
      return true;
  }
  return false;
}

void CueListEditing::Scroll() {
  QTableView* list = host_.cueList();
  if (!list) return;
  const int top = topRow();
  const int selected = list->currentIndex().row() + 1;
  // The rows overflow when their total height passes the list's height less 8 scaled pixels.
  const bool overflow =
      list->height() - DpiScale(8) < list->model()->rowCount() * list->verticalHeader()->defaultSectionSize();
  // Top row 5 with row 16 selected (11 rows down) scrolls one row when the rows overflow, and the
  // new top is kept.
  if (selected - top > 10 && overflow) {
    setTopRow(top + 1);
    SavedTopRow = topRow();
  }
}

// Returning true consumes the event, so the view does not run its own handling.
bool CueListEditing::eventFilter(QObject* watched, QEvent* event) {
  QTableView* list = host_.cueList();
  if (!list) return false;
  if (watched == list) {
    switch (event->type()) {
      case QEvent::Enter:
        cuelistMouseEnter();
        break;
      case QEvent::Leave:
        cuelistMouseLeave();
        break;
      case QEvent::KeyPress:
        return cuelistKeyDown(static_cast<QKeyEvent*>(event)->key());
      default:
        break;
    }
    return false;
  }
  if (watched != list->viewport()) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      cuelistMouseDown(mouse->modifiers());
      // The press is consumed and its row remembered; a click counts only when the release is on
      // the same row.
      pressedRow_ = list->rowAt(mouse->position().toPoint().y()) + 1;
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const int row = list->rowAt(mouse->position().toPoint().y()) + 1;
      if (mouse->button() == Qt::LeftButton && row >= 1 && row == pressedRow_) cuelistClickCell(row);
      pressedRow_ = 0;
      cuelistMouseUp(mouse->button(), row, mouse->modifiers());
      return true;
    }
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // Clearing the pressed row keeps the release after a double click from counting as another
      // click.
      pressedRow_ = 0;
      if (mouse->button() == Qt::LeftButton)
        cuelistDblClickCell(list->rowAt(mouse->position().toPoint().y()) + 1);
      return true;
    }
    case QEvent::Wheel: {
      // Outside the list, by the enter and leave flag, the wheel keeps the view's own scrolling.
      if (!MouseInCueList) return false;
      const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
      if (dy < 0)
        cuelistMouseWheelDown();
      else if (dy > 0)
        cuelistMouseWheelUp();
      return true;
    }
    default:
      return false;
  }
}
