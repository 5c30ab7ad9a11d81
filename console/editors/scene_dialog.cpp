/*
 * Keeps the list of scenes in the show's scene file and lets the operator act on it through a
 * SceneHost. Readlist fills a two-column grid: names, plus a hidden column with each scene's bump
 * key. btnclick acts by the label's text and the name box: with "Name:" and a name it saves the
 * current levels as a new scene; with a name otherwise it loads or adds the current row's scene
 * into the level edits; with the name blanked it deletes the selected scene after a question.
 * SelectedScene (grid row, record + 1, 0 for none) is shared by the click, key check, delete and
 * Exit handlers, and a bump key chosen in the box is written only at Exit.
 */
#include "console/editors/scene_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>

#include "console/engine/console_state.h"
#include "console/engine/cue_file.h"
#include "console/engine/scene_file.h"
#include "console/engine/tavro_utils.h"
#include "platform/atomic_file.h"
#include "platform/message_dialog.h"

namespace {
// The scene names' header. (It once stood right of fifty blanks to sit over a wide column of fixed
// width; the column here takes the dialog's width, and the blanks pushed the word out of sight.)
const QString kNameHeader = "Name";
// Colours for setLevelEditColour: kUnchanged when the scene's level equals the cue's, kRising when
// the cue's level is below the scene's, kFalling when it is above.
constexpr int kUnchanged = 0xFF00FF, kRising = 0xFFFF00, kFalling = 0x00FFFF;
}  // namespace

TForm7::TForm7(SceneHost& host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint), host_(host) {
  setWindowTitle("Scenes");
  setObjectName("Form7");
  auto* grid = new QGridLayout(this);
  scenelist = new QTableWidget(0, 2, this);
  scenelist->setObjectName("scenelist");
  scenelist->setHorizontalHeaderLabels({kNameHeader, QString()});
  scenelist->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // The hidden column holds each scene's bump key as text; rowKey reads it back.
  scenelist->setColumnHidden(1, true);
  scenelist->horizontalHeader()->setStretchLastSection(false);
  scenelist->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  scenelist->verticalHeader()->hide();
  scenelist->setSelectionBehavior(QAbstractItemView::SelectRows);
  scenelist->setSelectionMode(QAbstractItemView::SingleSelection);
  scenelist->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // cellClicked gives a 0-based row; adding 1 keeps the convention where 0 means no scene.
  connect(scenelist, &QTableWidget::cellClicked, this, [this](int r, int) { scenelistClick(r + 1); });
  grid->addWidget(scenelist, 0, 0, 1, 4);
  textbox = new QLabel("Add:", this);
  textbox->setObjectName("textbox");
  grid->addWidget(textbox, 1, 0);
  sceneadd = new QLineEdit(this);
  sceneadd->setObjectName("sceneadd");
  sceneadd->setMaxLength(kSceneNameLength);
  sceneadd->setToolTip("Scene name to add or blank out to delete");
  connect(sceneadd, &QLineEdit::textChanged, this, [this] { sceneaddChange(); });
  grid->addWidget(sceneadd, 1, 1, 1, 3);
  bumpFkey = new QComboBox(this);
  bumpFkey->setObjectName("bumpFkey");
  // Index 0 is no key, and index i is key i-1, shown as F(i+4): index 1 is key 0, F5.
  bumpFkey->addItems({"", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"});
  bumpFkey->setToolTip("F key to trigger Bump");
  connect(bumpFkey, QOverload<int>::of(&QComboBox::activated), this, [this] { bumpFkeyCloseUp(); });
  auto* bumpLabel = new QLabel("Bump key:", this);
  bumpLabel->setBuddy(bumpFkey);
  grid->addWidget(bumpLabel, 2, 0);
  grid->addWidget(bumpFkey, 2, 1);
  userep = new QCheckBox("Use Rep", this);
  userep->setObjectName("userep");
  userep->setToolTip("List from Cue File or Stagora");
  connect(userep, &QCheckBox::clicked, this, [this] { userepClick(); });
  grid->addWidget(userep, 2, 2);
  loadsave = new QPushButton("Load", this);
  loadsave->setObjectName("loadsave");
  // The filter lets a right-button release on this button open ChangeScene.
  loadsave->installEventFilter(this);
  connect(loadsave, &QPushButton::clicked, this, [this] { loadsaveClick(); });
  grid->addWidget(loadsave, 3, 0);
  loadadd = new QPushButton("Add", this);
  loadadd->setObjectName("loadadd");
  loadadd->setToolTip("Adds scene values to current");
  connect(loadadd, &QPushButton::clicked, this, [this] { loadaddClick(); });
  grid->addWidget(loadadd, 3, 1);
  exit = new QPushButton("Exit", this);
  exit->setObjectName("exit");
  connect(exit, &QPushButton::clicked, this, [this] { exitClick(); });
  grid->addWidget(exit, 3, 3);
  resize(DpiScale(380), DpiScale(420));
  // Returns "" when the dialog is cancelled or no file is chosen, which ChangeScene treats as
  // nothing to do.
  chooseSceneFile = [this] {
    QFileDialog d(this, "Open a different Scene file", QString(), "Scene files (*.scne)");
    d.setFileMode(QFileDialog::ExistingFile);
    return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first()
                                                                         : QString();
  };
}

TForm7::~TForm7() {
  if (host_.state().LogLevel == -1) WriteLog("begin Scenes Destroy");
}

QString TForm7::sceneFile() const { return host_.state().SceneFile; }

void createMissingSceneFile(SceneHost& host) {
  const ConsoleState& S = host.state();
  // An empty scene file is created only when a name is set, that file is missing and the show's
  // cue file exists, so an existing scene file is never overwritten here.
  if (!S.SceneFile.isEmpty() && !QFileInfo::exists(S.SceneFile) && QFileInfo::exists(S.CueFileName)) {
    QString error;
    if (!writeSceneFile(S.SceneFile, {}, &error)) host.sceneFileError(error);
  }
}

bool readSceneKeys(SceneHost& host, bool reportErrors, std::vector<SceneRecord>* scenes) {
  const ConsoleState& S = host.state();
  if (S.SceneFile.isEmpty() || !QFileInfo::exists(S.SceneFile)) return false;
  QString error;
  auto read = readSceneFile(S.SceneFile, &error);
  if (!read) {
    if (reportErrors) host.sceneFileError(error);
    return false;
  }
  // The host takes the keys before the records are moved out to the caller; on any failure neither
  // happens.
  host.takeSceneKeys(*read);
  if (scenes) *scenes = std::move(*read);
  return true;
}

void TForm7::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Resetting the selection each opening keeps Delete and Exit from acting on a row chosen in an
  // earlier opening.
  SelectedScene = 0;
  FormActivate();
}

void TForm7::FormActivate() {
  // The label's "Name:" marks save mode: Add is disabled and focus goes to the name box.
  const bool saveMode = textbox->text() == "Name:";
  loadadd->setEnabled(!saveMode);
  if (saveMode)
    sceneadd->setFocus();
  else
    scenelist->setFocus();
  // The caption is kept so it can be put back after the button has turned into "Delete".
  SavedButtonCaption = loadsave->text();
  userep->setVisible(!host_.state().FileSource);
}

void TForm7::clearList() {
  scenelist->clearContents();
  scenelist->setRowCount(0);
  SceneCount = 0;
}

void TForm7::Readlist(bool reportErrors) {
  BumpKeyChanged = false;
  // The list is cleared first, so a missing file shows an empty list while the window title stays
  // as it was.
  clearList();
  if (sceneFile().isEmpty() || !QFileInfo::exists(sceneFile())) return;
  scenelist->setHorizontalHeaderLabels({kNameHeader, QString()});
  setWindowTitle("Scenes from " + QFileInfo(sceneFile()).fileName());
  std::vector<SceneRecord> scenes;
  if (!readSceneKeys(host_, reportErrors, &scenes)) return;
  scenelist->setRowCount(int(scenes.size()));
  for (int r = 0; r < int(scenes.size()); ++r) {
    scenelist->setItem(r, 0, new QTableWidgetItem(scenes[size_t(r)].name()));
    scenelist->setItem(r, 1, new QTableWidgetItem(QString::number(scenes[size_t(r)].bumpKey())));
  }
  SceneCount = int(scenes.size());
}

int TForm7::rowKey(int row) const {
  // Rows are 1-based; row 0 or a missing cell gives -1, so rowKey(row) + 1 matches the box's
  // index, with 0 meaning no key.
  const QTableWidgetItem* item = row >= 1 ? scenelist->item(row - 1, 1) : nullptr;
  return item ? StrToIntSafe(item->text()) : -1;
}

void TForm7::scenelistClick(int row) {
  if (row < 1 || row > scenelist->rowCount()) return;
  loadsave->setText("Overwrite");
  loadsave->setToolTip("Overwrite the current channel settings with this scene");
  SelectedScene = row;
  const int key = rowKey(row);
  // A key outside 0..kBumpKeys-1 shows as the blank entry.
  bumpFkey->setCurrentIndex(key >= 0 && key < kBumpKeys ? key + 1 : 0);
  // Only in load mode does a click copy the scene's name into the box and enable Add again.
  if (textbox->text() == "Load:") {
    const QTableWidgetItem* item = scenelist->item(row - 1, 0);
    sceneadd->setText(item ? item->text() : QString());
    loadadd->setEnabled(true);
  }
  BumpKeyChanged = false;
}

void TForm7::sceneaddChange() {
  if (!isVisible()) return;
  // Blanking the name in load mode turns the button into Delete and disables Add; the isVisible
  // check ignores text changes made while the window is hidden.
  if (sceneadd->text().isEmpty() && textbox->text() == "Load:") {
    loadadd->setEnabled(false);
    loadsave->setText("Delete");
    loadsave->setToolTip("Remove the scene from the list");
  }
}

void TForm7::loadsaveClick() {
  SceneAddMode = false;
  btnclick();
}

void TForm7::loadaddClick() {
  // Add is ignored in save mode.
  if (textbox->text() == "Name:") return;
  SceneAddMode = true;
  btnclick();
}

void TForm7::btnclick() {
  const ConsoleState& S = host_.state();
  const QString n = sceneadd->text();
  QString error;
  if (!n.isEmpty() && textbox->text() == "Name:") {
    // Each edit's level keeps its low 8 bits: "300" gives 300 & 0xFF = 44. A blank key box gives
    // key -1.
    std::vector<uint8_t> levels(size_t(std::max(S.MaxChannels, 0)));
    for (int c = 1; c <= S.MaxChannels; ++c)
      levels[size_t(c - 1)] = uint8_t(StrToIntSafe(host_.levelEditText(c)) & 0xFF);
    if (!appendScene(sceneFile(), makeScene(n, levels, int16_t(bumpFkey->currentIndex() - 1)), &error)) {
      host_.sceneFileError(error);
      return;
    }
    Readlist();
    accept();
    return;
  }
  if (!n.isEmpty()) {
    // Loading uses the table's current row, not SelectedScene; row - 1 is the record index.
    const int row = scenelist->currentRow() + 1;
    const auto scene = readScene(sceneFile(), row - 1, &error);
    if (!scene) {
      host_.sceneFileError(error);
      return;
    }
    {
      // The update span lasts to the closing brace, so the writes count as the program's own; the
      // unrecorded change is reported after it ends.
      const ChannelLevels::EditsUpdate updating = host_.updateLevelEdits();
      for (int c = 1; c <= S.MaxChannels; ++c) {
        const int s = scene->level(c);
        const int v = c - 1 < S.CueLevels.size() ? uint8_t(S.CueLevels[c - 1]) : 0;
        // A channel at zero in both the scene and the cue is set to "0" and keeps its colour.
        if (s == 0 && v == 0) {
          host_.setLevelEditText(c, "0");
          continue;
        }
        // For example, with the scene at 100 and the cue at 50, the channel is coloured kRising.
        // Loading writes 100; adding writes it only when the cue level is 0, so channels already
        // up keep their level but still take the colour.
        host_.setLevelEditColour(c, s == v ? kUnchanged : v < s ? kRising : kFalling);
        if (!SceneAddMode || v == 0) host_.setLevelEditText(c, QString::number(s));
      }
    }
    host_.session().Unrecorded.changed(S.Cues, S.Rows);
    accept();
    return;
  }
  // Deleting needs both the Delete caption and a selected row.
  if (loadsave->text() != "Delete" || SelectedScene <= 0) return;
  const QTableWidgetItem* item = scenelist->item(SelectedScene - 1, 0);
  Question m = Question("Delete Scene", "Delete Scene \"" + (item ? item->text() : QString()) + "\"?",
                        DialogIcon::Confirmation, Answers::YesNo)
                   .beside(this, QPoint(80, 100));
  if (showMessage(m) != DialogResult::Yes) return;
  // The bump engine drops the scene's key before the record is removed; a failed delete is
  // reported, and the list is still read again.
  host_.sceneDeleted(SelectedScene - 1);
  bumpFkey->setCurrentIndex(0);
  if (!deleteScene(sceneFile(), SelectedScene - 1, &error)) host_.sceneFileError(error);
  SelectedScene = 0;
  Readlist();
  loadsave->setText(SavedButtonCaption);
  loadadd->setEnabled(true);
}

void TForm7::bumpFkeyCloseUp() {
  const ConsoleState& S = host_.state();
  const int item = bumpFkey->currentIndex();
  // Picking the row's own key again clears the flag, so Exit writes nothing.
  BumpKeyChanged = item != rowKey(SelectedScene) + 1;
  if (item < 1) return;
  const int key = item - 1;
  const int holder = S.Bumps.sceneOf(key);
  // A key already held by another scene is refused, and the box goes back to blank.
  if (holder > 0 && holder != SelectedScene - 1) {
    showNotice(
        "F key conflict",
        "Key F" + QString::number(item + 4) + " is already in use for scene " + QString::number(holder) + ".",
        DialogIcon::Error);
    bumpFkey->setCurrentIndex(0);
    BumpKeyChanged = 0 != rowKey(SelectedScene) + 1;
    return;
  }
  // A channel tagged for the key (any bump kind) keeps it.
  for (int ch = 1; ch <= S.MaxChannels; ++ch) {
    // Each patched address of each channel is checked; the key's membership is looked up at key,
    // 8+key, 16+key and 24+key, so for F5 (key 0) at 0, 8, 16 and 24.
    for (int16_t d : S.Patch.PatchTable.addresses(ch)) {
      if (d < 1 || d > kMaxChannelLimit) continue;
      if (S.Bumps.member(key, d) || S.Bumps.member(8 + key, d) || S.Bumps.member(16 + key, d) ||
          S.Bumps.member(24 + key, d)) {
        showNotice("F key conflict",
                   "Key F" + QString::number(item + 4) + " is already in use for channel " +
                       QString::number(ch) + ".",
                   DialogIcon::Error);
        bumpFkey->setCurrentIndex(0);
        BumpKeyChanged = 0 != rowKey(SelectedScene) + 1;
        return;
      }
    }
  }
}

void TForm7::exitClick() {
  // A key change is written only here, and only with a selected row; on success the hidden cell
  // takes the new key, so rowKey reports it.
  if (BumpKeyChanged && SelectedScene > 0) {
    SceneKeyEdit edit;
    edit.sceneFile = sceneFile();
    edit.index = SelectedScene - 1;
    edit.formerKey = rowKey(SelectedScene);
    edit.key = bumpFkey->currentIndex() - 1;
    QString error;
    if (!host_.applySceneKeyEdit(edit, &error))
      host_.sceneFileError(error);
    else if (QTableWidgetItem* cell = scenelist->item(SelectedScene - 1, 1))
      cell->setText(QString::number(edit.key));
    BumpKeyChanged = false;
  }
  accept();
}

void TForm7::ChangeScene() {
  const QString chosen = chooseSceneFile ? chooseSceneFile() : QString();
  if (chosen.isEmpty()) return;
  QString error;
  // The chosen file is copied over the show's scene file, so the show keeps its own file name with
  // the other file's contents.
  if (!copyFileAtomically(chosen, sceneFile(), &error)) {
    host_.sceneFileError(error);
    return;
  }
  Readlist();
}

void TForm7::userepClick() {
  const ConsoleState& S = host_.state();
  // Use Rep switches the session's scene file between the program's path and the cue file's, each
  // with ".scne".
  host_.session().SceneFile = userep->isChecked() ? changeFileExt(host_.programPath(), ".scne")
                                                  : changeFileExt(S.CueFileName, ".scne");
  Readlist();
}

bool TForm7::eventFilter(QObject* watched, QEvent* event) {
  // The right-button release is consumed here; other events go on to the base filter.
  if (watched == loadsave && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    ChangeScene();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}
