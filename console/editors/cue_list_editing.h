#pragma once

// Editing the show's cue list from the main window: recording the live levels into the selected
// cue, the record-or-save question, the scroller change cue, opening the cue editor to add, insert,
// save as or edit, deleting one cue or a marked range, cut, copy and paste of cue records, and the cue
// list's own mouse, wheel and key handling.

#include <QObject>
#include <QPoint>
#include <functional>
#include <vector>

#include "console/engine/cue_record.h"
#include "console/engine/cue_tables.h"

class CueFile;
class CuePlayer;
class QTableView;
class QWidget;
class TEditCue;
struct ConsoleSettings;
struct ConsoleState;
struct SessionState;

// What cue list editing needs of the main window. The comments name the main window's part each
// method stands for.
class CueListHost {
 public:
  virtual ~CueListHost() = default;
  // The engine state (cue tables, playback rows, settings, flags, fade state), read only.
  virtual const ConsoleState& state() = 0;
  // The settings and session flags the editing changes itself (live progress, the unrecorded and
  // scroller flags, the cue list's mouse flag).
  virtual ConsoleSettings& settings() = 0;
  virtual SessionState& session() = 0;
  // The open cue file (`CueFileVar`).
  virtual CueFile& cueFile() = 0;
  // The cue list (show row r is table row r - 1); null while there is none.
  virtual QTableView* cueList() = 0;
  // The main window: parent and placement of the dialogs.
  virtual QWidget* window() = 0;
  // `ReadCues` of the show's cue file, which the editing changed as `moved` says.
  virtual void ReadCues(const CueRowMap& moved) = 0;
  // The cue list's cursor goes to `row` (1-based) and that row's cue is selected (`presets`: as a
  // load does it); nothing before the show's cues are on the list.
  virtual void chooseCue(int row, bool presets) = 0;
  // The unrecorded-changes prompt.
  virtual void SaveDirty() = 0;
  // Records the live levels into row `row` (steps 4 to 6 of Record; the lock field set from the
  // show lock when `setLock`). False when nothing was written.
  virtual bool recordInto(int row, bool setLock) = 0;
  virtual void SendCue() = 0;
  virtual void keyend() = 0;
  // The cue player: the fade, the played cues and the playback rules the list's edits follow.
  virtual CuePlayer& player() = 0;
  // `FadeTimer` runs.
  virtual bool fadeRunning() = 0;
  // A typed level waits for its commit pause.
  virtual bool typedLevelPending() = 0;

  // The submaster window: shown, a submaster loop file loaded, its eight faders (0..100).
  virtual bool submasterWindowVisible() { return false; }
  virtual bool submasterLoopLoaded() { return false; }
  virtual int subFader(int /*k*/) { return 0; }
  virtual void setSubFader(int /*k*/, int /*value*/) {}
  // Opens the bulk channel change dialog modally.
  virtual void showBulkChange() {}
  // Refreshes the process memory figure.
  virtual void refreshProcessMemory() {}
  // A pumped wait on the console's clock.
  virtual void waitPumped(int ms) = 0;
  // The console is ending: its waits return at once.
  virtual bool ending() { return false; }
};

// The scroller change cue put before a recorded cue: `previous` (the cue before it) made a plain
// level cue numbered `number`, described "Scroller change", blue, following at once with the default
// fade; each channel takes `recordedLevels` when its first address is a colour scroller (not a
// mover) and `previousLevels` otherwise.
CueRecord buildScrollerCue(const CueRecord& previous, const QByteArray& previousLevels,
                           const QByteArray& recordedLevels, int32_t number, const ConsoleState& state);

class CueListEditing : public QObject {
  Q_OBJECT
 public:
  static constexpr int kRangeLimit = 24;

  // Installs its handlers on the host's cue list when there is one (else call attachCueList later).
  // `editor` gives the cue editor, built the first time it is asked for.
  CueListEditing(CueListHost& host, std::function<TEditCue&()> editor, QObject* parent = nullptr);
  void attachCueList();

  // Recording.
  void btnRecordClick();
  void AddNew();
  // A record went into `row` while scroller changes were pending: the scroller cue may be made
  // before it by the next SaveScroller of the same call.
  void noteRecorded(int row);
  void SaveScroller();

  // Opening the cue editor.
  void btnAddClick();
  void btnInsertAClick();
  void btnInsertBClick();
  void CueInsert();
  void btnSaveAsClick();

  // Deleting, cut, copy, paste.
  void btnDeleteClick();
  void Deletegroup();
  void btnCutClick();
  void btnCopyClick();
  void btnPasteClick();
  void btnChannelClick();

  // The cue list's events (rows 1-based).
  void cuelistClickCell(int row);
  void cuelistDblClickCell(int row);
  void cuelistMouseDown(Qt::KeyboardModifiers modifiers);
  void cuelistMouseUp(Qt::MouseButton button, int row, Qt::KeyboardModifiers modifiers);
  void cuelistMouseEnter();
  void cuelistMouseLeave();
  void cuelistMouseWheelDown();
  void cuelistMouseWheelUp();
  // True when the key was handled (and is not passed on).
  bool cuelistKeyDown(int key);
  void Scroll();

  // The cue list's top row (1-based; 0 when empty) and scrolling it.
  int topRow() const;
  void setTopRow(int row);

  // State.
  CueRecord CueClipboard;
  std::vector<CueRecord> CueRangeClipboard;  // at most 24
  bool RangeCopied = false;
  bool MouseInCueList = false;
  bool LoopCueMoved = false;
  int SavedTopRow = 0;
  int& RecordedCue();
  int& InsertAfter();

  // The marked range of cue rows (`CueRangeMarked`, `RangeFirst`, `RangeLast`): a click with Shift
  // held (`ShiftDown`, from the press) sets the rows from the last selected row to the clicked one,
  // and the selection that follows marks them on the list. The range holds its first and last cues:
  // its rows are where they stand now (0 for a cue no longer in the list).
  bool rangeMarked() const { return rangeMarked_; }
  int rangeFirst() const;
  int rangeLast() const;
  bool shiftDown() const { return shiftDown_; }
  // The selection painted the range: it stands marked and Shift is used up.
  void rangeShown();
  // The selection painted the range's rows back: no range is marked.
  void rangeCleared() { rangeMarked_ = false; }
  // Rows first..last stand marked, as a Shift-click and the selection after it leave them.
  void markRange(int first, int last);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void loopCueMovedWarning();
  // Whether the cue file has room for `more` records; when not, the operator is told why nothing is
  // added.
  bool roomForCues(qint64 more);
  int listRow() const;
  int cueNumberOfRow(int row) const;

  CueListHost& host_;
  std::function<TEditCue&()> editor_;
  bool clipboardFilled_ = false;
  bool scrollerRecordPending_ = false;
  int pressedRow_ = 0;
  bool rangeMarked_ = false;
  bool shiftDown_ = false;
  CueId rangeFirst_ = 0;
  CueId rangeLast_ = 0;
};
