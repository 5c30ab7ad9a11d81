// Selecting a cue: the cue player decides the selection (the unrecorded-changes question first, its
// levels become the next fade target, a follow cue starts by itself under auto advance); the window
// paints the row, every level edit shows where its channel will go, and LED fixtures coming on get
// their colours before the fade.

#include <QApplication>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include "console/editors/cue_list_editing.h"
#include "console/engine/console_colours.h"
#include "console/engine/level_math.h"
#include "console/window/main_window.h"
#include "platform/message_dialog.h"

void Tform1::selectRow(int row) {
  if (row >= 1 && row <= cuelist->rowCount())
    cuelist->setCurrentCell(row - 1, 0, QItemSelectionModel::NoUpdate);
}

int Tform1::currentRow() const { return cuelist->currentRow() + 1; }

void Tform1::paintRow(int row, int background, int text, bool numberCell) {
  if (numberCell) playback_->setMark(row, CueMark::Plain);
  for (int c = numberCell ? 0 : 1; c < 4; ++c)
    if (QTableWidgetItem* item = cuelist->item(row - 1, c)) item->setBackground(bgr(background));
  for (int c = 0; c < 3; ++c)
    if (QTableWidgetItem* item = cuelist->item(row - 1, c)) item->setForeground(bgr(text));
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
  return S.Cues.CueCount != 0 && cuelist->item(0, 0) && !cuelist->item(0, 0)->text().isEmpty();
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
    for (int r = range.rangeFirst(); r <= range.rangeLast(); ++r)
      if (validRow(r)) paintRow(r, CueListBackground, CueTextColour, true);
    range.rangeCleared();
  } else if (last) {
    paintRow(last, CueListBackground, CueTextColour, !playback_->played(last));
  }
  if (QTableWidgetItem* cell = cuelist->item(row - 1, 1)) {
    CueListBackground = rgbToBgr(cell->background().color());
    CueTextColour = rgbToBgr(cell->foreground().color());
  }
  // Highlight the selected row.
  const int highlight = S.DarkColor == 2 ? 0x808080 : 0xF0FBFF;
  for (int c = 1; c < 4; ++c)
    if (QTableWidgetItem* item = cuelist->item(row - 1, c)) item->setBackground(bgr(highlight));
  if (S.DarkColor != 2)
    for (int c = 0; c < 3; ++c)
      if (QTableWidgetItem* item = cuelist->item(row - 1, c)) item->setForeground(Qt::black);
  markRow(row, row == S.Rows.RunningCue ? CueMark::Played : CueMark::Plain, highlight);
  if (range.shiftDown()) {
    for (int r = range.rangeFirst(); r <= range.rangeLast(); ++r)
      if (validRow(r))
        paintRow(r, kRangeColour, rgbToBgr(cuelist->item(r - 1, 0)->foreground().color()), true);
    range.rangeShown();
  }
  if (sel.loopFile) return;

  playback_->setFollowSpotCue(sel.followSpot);
  if (sel.oscCommand) {
    splitOscCueText(t.messageText(row), OSCCueAddress, OSCCueArgument);
    if (oscCuePreparer_ && !oscCuePreparer_(t.host(row), quint16(t.CueTable[CueColumn::Port][row])))
      showMessage("Missing/Improper Command", "Please check the OSC command and settings.",
                  DialogIcon::Warning, DialogButtons::Retry);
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
