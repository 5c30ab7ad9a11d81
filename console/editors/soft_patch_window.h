#pragma once

// The "Soft Patch" window (`TPatch`): the patch grid as a table of one row per channel, edited in
// place, with the reminders of which channel holds an address, Save, Exit, the sort and the
// "Unpatched Dimmers" list (`TForm5`).

#include <QAbstractTableModel>
#include <QDialog>
#include <functional>
#include <memory>

#include "console/patch/patch_context.h"
#include "console/patch/patch_editing.h"
#include "console/patch/soft_patch_file.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class Clock;
class ClockTimer;
struct ConsoleSettings;
struct ConsoleState;

// The patch grid's rows as a table: "Chnl", "Dimmer-DMX", "Fixture", "Description".
class PatchGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit PatchGridModel(PatchGrid& grid, QObject* parent = nullptr)
      : QAbstractTableModel(parent), grid_(grid) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  void reset();
  // Called with (channel, column, new text) when an edit ends; the window applies it.
  std::function<void(int channel, int column, const QString& text)> onEdit;

 private:
  PatchGrid& grid_;
};

// What the patch window needs of the main window.
struct SoftPatchHost {
  std::function<PatchContext()> patchContext;
  std::function<PatchGrid&()> grid;
  // Every channel whose list changed outputs its level again.
  std::function<void(const std::vector<int>& channels)> outputChannels;
  std::function<void()> refreshChannelHints;
  std::function<void()> focusCueList;
  std::function<void(const QString& error)> exceptionHandler;
  std::function<std::array<int, 8>()> bumpSceneTable;
  // The core's operations on the soft patch: the show's patch read again into the tables and the
  // grid, a dimmer list or a fixture number typed for a channel (into the grid and the live dimmer
  // table), the grid saved as the show's soft patch.
  std::function<PatchFileResult(PatchContext& ctx)> loadGrid;
  std::function<PatchEdit(int channel, const QString& text)> editDimmers;
  std::function<PatchEdit(int channel)> editFixture;
  std::function<PatchFileResult(PatchContext& ctx, const std::array<int, 8>& bumpScenes)> savePatch;
};

class TForm5 : public QDialog {
  Q_OBJECT
 public:
  TForm5(std::function<QStringList()> lines, QWidget* parent);
  QPlainTextEdit* unpatched = nullptr;
  void FormActivate();

 protected:
  bool event(QEvent* event) override;

 private:
  std::function<QStringList()> lines_;
};

class TPatch : public QDialog {
  Q_OBJECT
 public:
  // The state is read only; the reminders' count is a setting the window changes.
  // `clock`: what the reminders wait on.
  TPatch(const ConsoleState& state, ConsoleSettings& settings, SoftPatchHost host, Clock& clock,
         QWidget* parent);
  ~TPatch() override;

  QTableView* patchgrid = nullptr;
  QPushButton* saveButton = nullptr;       // "Save"
  QPushButton* exitButton = nullptr;       // "Exit"
  QPushButton* unpatchedButton = nullptr;  // "Unpatched Dimmers"
  QPushButton* sortButton = nullptr;       // "Sort by Dimmer" / "Sort by Channel"
  QLabel* scLabel1 = nullptr;              // "Using Rep Plot values"
  TForm5* Form5 = nullptr;
  PatchGridModel* model() { return model_; }

  bool FormDirty = false;
  bool PatchSaveOk = false;
  QString PatchCellBefore;

  // The cell at `row` (0-based view row) and `column` becomes the current one; a reminder due for
  // it is shown at once.
  void patchgridSelectCell(int row, int column);
  // The same for a cell the operator clicked or moved to in the grid: the reminder waits until a
  // double click could have ended, so the double click still opens the cell's editor, and the
  // window (and the editor) has the keys again once the reminder is answered.
  void gridSelectedCell(int row, int column);
  // How long a reminder from the grid waits.
  static int reminderDelayMs();
  // An edit of the cell ends with `text`.
  void editCell(int row, int column, const QString& text);
  void SaveClick();
  void ExitClick();
  void SortClick();
  void FormShow();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void sizeColumns();
  void applyEdit(int channel, int column, const QString& text);
  // Remembers the dimmer cell as it was and counts the selection; true when a reminder is due.
  bool reminderDue(int row, int column);
  void showReminder(int row);
  void askToContinueReminders();
  void keepKeysFromNotice();
  void takeKeysBack();
  // How long after a notice is shown its activation counts as the window manager's, not the
  // operator's.
  static constexpr qint64 kNoticeAppearsMs = 1500;
  const ConsoleState& S;
  ConsoleSettings& settings_;
  SoftPatchHost host_;
  Clock& clock_;
  PatchGridModel* model_ = nullptr;
  QRect created_;
  bool reminderShown_ = false;
  // False once the window is being destroyed: a reminder on screen closes with it and must not
  // reach back into it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  ClockTimer* reminderTimer_ = nullptr;
  int reminderRow_ = -1;
};
