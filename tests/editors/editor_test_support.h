#pragma once

// A stand-in for the main window as the cue editor and cue list editing see it: a real cue file in a
// temporary folder, the real cue reader, a real cue list widget, and level edits as plain texts.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "console/editors/cue_editor.h"
#include "console/editors/cue_list_editing.h"
#include "console/engine/console_state.h"
#include "console/engine/cue_file.h"
#include "console/engine/cue_player.h"
#include "console/engine/cue_reader.h"
#include "tests/engine/cue_test_util.h"
#include "tests/support/dialog_recorder.h"
#include "tests/support/test_clock.h"

namespace editor_test {

using cue_test::cue;
using cue_test::readBytes;
using cue_test::writeCueFile;

using cue_test::levelCue;
using cue_test::numbersIn;
using cue_test::recordIn;

class FakeMainWindow : public CueEditorHost, public CueListHost {
 public:
  explicit FakeMainWindow(const std::vector<CueRecord>& cues) {
    path = dir.filePath("show.lcue");
    writeCueFile(path, cues);
    S.CueFileName = path;
    S.MaxChannels = 16;
    S.SceneFile = dir.filePath("show.scne");
    edits.assign(kMaxChannelLimit + 1, QString());
    list = std::make_unique<QTableWidget>();
    list->setColumnCount(4);
    list->verticalHeader()->hide();
    list->resize(300, 200);
    list->show();
    EXPECT_TRUE(file.open(path));
    read(std::nullopt);
  }

  // Both hosts.
  const ConsoleState& state() override { return S; }
  ConsoleSettings& settings() override { return S; }
  SessionState& session() override { return S; }
  CueFile& cueFile() override { return file; }
  Operator& questions() override { return testOperator(); }
  // What arrives while the window waits (clicks, keys); it runs once, at the next wait.
  std::function<void()> duringNextWait;
  void waitPumped(int) override {
    if (auto arriving = std::exchange(duringNextWait, nullptr)) arriving();
  }

  // Cue editor host.
  QString levelEditText(int channel) override { return edits[size_t(channel)]; }
  void cuesWritten(const CueFileChange& change) override { follow(change); }
  int cueListRow() override { return list->currentRow() + 1; }
  void selectCue(int row) override { chooseCue(row, false); }
  void scrollCueListTo(int row) override { scrolledTo = row; }
  void clearCueList() override { list->setRowCount(0); }
  Playback& playback() override { return playbackRules; }
  void timedBackup() override { ++backups; }
  CueEditOutcome applyCueEdit(const CueEdit& edit, Operator& op) override {
    return ::applyCueEdit(edit, S, file, op);
  }
  void setTimecodeGo(int frames) override { timecodeGo = frames; }
  void startPrompter() override { ++prompterStarts; }
  void showSceneDialog(const SceneDialogRequest& r) override { sceneRequests.push_back(r); }
  void processMessages() override {}

  // Cue list host.
  QTableWidget* cueList() override { return list.get(); }
  QWidget* window() override { return nullptr; }
  void read(const std::optional<CueRowMap>& moved) {
    cue_test::CurrentDirGuard guard;
    CueReadHost quiet;
    readCueFile(path, file, S.Cues, S.Rows, CueReadSettings{}, quiet, testOperator(), moved);
    showRows();
  }
  // The editing's own change: the tables follow it as the main window has them do (the file is
  // not read back; `recordsReadBack` counts any record read while they follow).
  void follow(const CueFileChange& change) {
    cue_test::CurrentDirGuard guard;
    CueReadHost quiet;
    const qint64 before = file.recordsRead();
    followOwnCueFileChange(path, file, S.Cues, S.Rows, change, CueReadSettings{}, quiet, testOperator());
    recordsReadBack += file.recordsRead() - before;
    showRows();
    ++follows;
  }
  qint64 recordsReadBack = 0;
  int follows = 0;
  // The list shows the tables' rows (after a reading or a change followed).
  void showRows() {
    list->setRowCount(S.Cues.CueCount);
    for (int r = 1; r <= S.Cues.CueCount; ++r)
      list->setItem(r - 1, 0, new QTableWidgetItem(S.Cues.numberText(r)));
    ++reads;
  }
  void selectRow(int row) {
    if (row >= 1 && row <= list->rowCount()) list->setCurrentCell(row - 1, 0);
  }
  void chooseCue(int row, bool) override {
    selectRow(row);
    if (row < 1 || row > S.Cues.CueCount) return;
    S.Rows.setCurrent(row);
    // The window marks a Shift-clicked range as it selects the row.
    if (editing && editing->shiftDown()) editing->rangeShown();
    S.Rows = CuePlaybackRows(S.Rows.CurrentCue(), S.Rows.RunningCue(), row);
  }
  void SaveDirty() override { ++saveDirtyCalls; }
  bool recordInto(int row, bool setLock) override {
    recorded.push_back({row, setLock});
    return true;
  }
  void SendCue() override { sentCues.push_back(S.Rows.CurrentCue()); }
  void keyend() override { ++keyends; }
  CuePlayer& player() override { return cuePlayer; }
  bool fadeRunning() override { return fading; }
  bool typedLevelPending() override { return false; }
  bool submasterWindowVisible() override { return submastersShown; }
  int subFader(int k) override { return faders[size_t(k)]; }
  void setSubFader(int k, int v) override {
    faders[size_t(k)] = v;
    faderWrites.push_back({k, v});
  }
  void showBulkChange() override { ++bulkChanges; }

  void select(int row) { chooseCue(row, false); }

  QTemporaryDir dir;
  QString path;
  ConsoleState S;
  TestClock clock;
  Playback playbackRules{S, testOperator()};
  // The player's own cursor moves reach the list, as the window's do.
  CuePlayer::Events playerEvents() {
    CuePlayer::Events events;
    events.moved = [this](int row) { selectRow(row); };
    // The editors' tests leave no unrecorded changes to ask about before a cue is chosen.
    events.unrecorded = [](int row) { return std::optional<int>(row); };
    return events;
  }
  CuePlayer cuePlayer{S, clock, playbackRules, playerEvents()};
  CueFile file;
  std::unique_ptr<QTableWidget> list;
  std::vector<QString> edits;  // by channel number
  bool fading = false;
  bool submastersShown = false;
  // The cue list editing over this window, when a test makes one: it keeps the marked range.
  CueListEditing* editing = nullptr;
  int scrolledTo = 0;
  int backups = 0;
  int timecodeGo = -1;
  int prompterStarts = 0;
  int reads = 0;
  int saveDirtyCalls = 0;
  int keyends = 0;
  int bulkChanges = 0;
  std::array<int, kSubmasterCount> faders{};
  std::vector<std::pair<int, int>> faderWrites;
  std::vector<std::pair<int, bool>> recorded;
  std::vector<int> sentCues;
  std::vector<SceneDialogRequest> sceneRequests;
};

}  // namespace editor_test
