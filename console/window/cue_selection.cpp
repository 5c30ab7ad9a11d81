// Selecting a cue: the cue player decides the selection (the unrecorded-changes question first, its
// levels become the next fade target, a follow cue starts by itself under auto advance); the window
// paints the row, every level edit shows where its channel will go, and LED fixtures coming on get
// their colours before the fade.

#include <QApplication>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "console/editors/cue_list_editing.h"
#include "console/engine/console_colours.h"
#include "console/engine/level_math.h"
#include "console/window/cue_list_model.h"
#include "console/window/main_window.h"
#include "platform/message_dialog.h"

void Tform1::selectRow(int row) {
  if (row >= 1 && row <= cueListModel->rowCount())
    cuelist->selectionModel()->setCurrentIndex(cueListModel->index(row - 1, 0),
                                               QItemSelectionModel::NoUpdate);
}

int Tform1::currentRow() const { return cuelist->currentIndex().row() + 1; }

void Tform1::paintRow(int row, int background, int text, bool numberCell) {
  if (numberCell) playback_->setMark(row, CueMark::Plain);
  cueListModel->setBackground(row, numberCell ? 0 : 1, background);
  cueListModel->setTextColour(row, text);
}

void Tform1::splitOscCueText(const QString& text, QString& address, QString& argument) {
  // "/cue/7/go" is the address "/cue" with the argument "7/go"; "/go" has no argument.
  const int first = text.indexOf('/');
  const int second = first < 0 ? -1 : text.indexOf('/', first + 1);
  if (second < 0) {
    address = "/" + text.mid(first + 1);
    argument.clear();
  } else {
    address = "/" + text.mid(first + 1, second - first - 1);
    argument = text.mid(second + 1);
  }
}

bool Tform1::cueListFilled() const {
  return S.Cues.CueCount != 0 && !cueListModel->index(0, 0).data().toString().isEmpty();
}

void Tform1::CueListClicked(int row, int play) {
  // The row is named, not read back from the list: whatever moves the cursor meanwhile does not
  // change which cue is chosen.
  if (!cueListFilled()) return selectRow(row);
  player_->selectRow(row, play == 1);
}

void Tform1::showSelected(const CuePlayer::Selected& sel, int row, bool presets) {
  const CueTables& t = S.Cues;
  timecodeCueSelected(row);
  const int last = sel.last;
  // Restore the colours of the rows that lose the highlight.
  CueListEditing& range = *editing_;
  if (range.rangeMarked() && !range.shiftDown()) {
    for (int r = range.rangeFirst(), end = range.rangeLast(); r <= end; ++r)
      if (validRow(r)) paintRow(r, CueListBackground, CueTextColour, true);
    range.rangeCleared();
  } else if (last) {
    paintRow(last, CueListBackground, CueTextColour, !playback_->played(last));
  }
  if (cueListModel->background(row, 1) >= 0) {
    CueListBackground = cueListModel->background(row, 1);
    CueTextColour = cueListModel->textColour(row, 1);
  }
  // Highlight the selected row.
  const int highlight = S.DarkColor == 2 ? 0x808080 : 0xF0FBFF;
  cueListModel->setBackground(row, 1, highlight);
  if (S.DarkColor != 2) cueListModel->setTextColour(row, 0x000000);
  markRow(row, row == S.Rows.RunningCue() ? CueMark::Played : CueMark::Plain, highlight);
  if (range.shiftDown()) {
    for (int r = range.rangeFirst(), end = range.rangeLast(); r <= end; ++r)
      if (validRow(r)) paintRow(r, kRangeColour, cueListModel->textColour(r, 0), true);
    range.rangeShown();
  }
  if (sel.loopFile) return;

  playback_->setFollowSpotCue(sel.followSpot);
  if (sel.oscCommand) {
    splitOscCueText(t.messageText(row), OSCCueAddress, OSCCueArgument);
    if (oscCuePreparer_ && !oscCuePreparer_(t.host(row), quint16(t.CueTable[CueColumn::Port][row])))
      showNotice("Missing/Improper Command", "Please check the OSC command and settings.",
                 DialogIcon::Warning, NoticeButton::Retry);
  }

  const ChannelLevels::EditsUpdate updating = levels_->updateEdits();
  for (int ch = 1; ch <= S.MaxChannels; ++ch) {
    const Selection::Shown shown = selection_->levelShown(ch, sel.previous);
    if (shown.atWarmUp) {
      levels_->show(ch - 1, "0");
      // The colour stays as the cell shows it (a pointer over the cell may have kept an older one).
      levels_->setColour(ch - 1, ChannelEdits[ch - 1]->fontColor());
    } else {
      levels_->setColour(ch - 1, shown.colour);
      levels_->show(ch - 1, QString::number(shown.number));
    }
    if (!presets) continue;
    const Selection::Preset preset = selection_->fixturePreset(ch, sel.previous);
    if (preset.wrote) sendDMX();
    ch = preset.last;
  }
}
