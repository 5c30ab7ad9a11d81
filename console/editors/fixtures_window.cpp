/*
 * Runs a modal fixture dialog with two sides. The install side lets the operator pick a library
 * type, list where that type starts in the patch, and install or remove it at a DMX start address.
 * The colour side sets intensity and colour levels for the checked instances. Picking a type in
 * populatefixture loads its record and channel table and derives `layout`, whose channel offsets
 * every colour path uses. Colour edits go through preview, which writes DMX bytes at once and
 * keeps their first originals in previewOriginal_. Save hands the levels to the host's channel
 * edits through FixgroupPicks. Exit and done put back any previewed bytes that were never handed
 * over. The loading_ flag brackets changes the code makes itself, so handlers don't treat them as
 * operator edits.
 */
#include "console/editors/fixtures_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "console/editors/fixture_preview_output.h"
#include "console/editors/fixture_type_editor.h"
#include "console/editors/fixtures_host.h"
#include "console/editors/placed_operator.h"
#include "console/editors/used_fixtures.h"
#include "console/engine/console_state.h"
#include "console/patch/gel_palettes.h"
#include "platform/clock.h"
#include "platform/message_dialog.h"

namespace {

// True only when the first character is an ASCII digit. Empty text, as sent by many control keys,
// is never a digit.
bool isDigitKey(const QString& text) { return !text.isEmpty() && text[0] >= u'0' && text[0] <= u'9'; }

// A typed character that is printable (control keys pass through the key filters).
bool isPrintable(const QString& text) { return !text.isEmpty() && text[0].isPrint(); }

// Maps navigation keys to field steps. Any other key gives nullopt, which eventFilter uses both to
// swallow the press and to act on the release.
std::optional<FieldStep> stepOfKey(int key) {
  switch (key) {
    case Qt::Key_Home:
      return FieldStep::Home;
    case Qt::Key_End:
      return FieldStep::End;
    case Qt::Key_PageUp:
      return FieldStep::PageUp;
    case Qt::Key_PageDown:
      return FieldStep::PageDown;
    case Qt::Key_Up:
      return FieldStep::Up;
    case Qt::Key_Down:
      return FieldStep::Down;
  }
  return std::nullopt;
}

// Shows a question placed at offset (dx, dy) beside the window and returns the operator's answer.
DialogResult askAt(QWidget* window, const QString& title, const QString& text, DialogIcon icon,
                   Answers answers, int dx, int dy) {
  return showMessage(Question(title, text, icon, answers).beside(window, QPoint(dx, dy)));
}

}  // namespace

Tfixtures::Tfixtures(FixturesHost& host, Clock& clock, QWidget* parent) : QDialog(parent), host_(host) {
  setWindowTitle("Fixtures");
  // The timer must exist before buildWindow, which sets its interval and connects its timeout.
  dottime = new ClockTimer(clock, this);
  setModal(true);
  // By default a sub-dialog runs modally through exec. It is held as a function so the way of
  // running it can be replaced.
  execDialog = [](QDialog& d) { return d.exec(); };
  // buildWindow must run before ReadLights, which fills pickfixture.
  buildWindow();
  Addlight_ = std::make_unique<TAddlight>(host, *this, this);
  UsedF_ =
      std::make_unique<TUsedF>([this](int level, const QString& line) { host_.trace(level, line); }, this);
  host_.trace(1, "Fixtures");
  ReadLights();
  // Makes the first showEvent call refresh.
  FixturesFirstShow = true;
}

Tfixtures::~Tfixtures() { host_.trace(-1, "begin Fixtures Destroy"); }

void Tfixtures::buildWindow() {
  auto* outer = new QHBoxLayout(this);

  // Install side.
  auto* install = new QVBoxLayout;
  auto* form = new QFormLayout;
  pickfixture = new QComboBox(this);
  pickfixture->addItem("Add");
  // Nothing is selected, not even "Add". Row 0 opens the add dialog only when the operator
  // activates it.
  pickfixture->setCurrentIndex(-1);
  btnedit = new QPushButton("Edit", this);
  btnedit->setEnabled(false);
  auto* pickRow = new QHBoxLayout;
  pickRow->addWidget(pickfixture, 1);
  pickRow->addWidget(btnedit);
  form->addRow("Fixture:", pickRow);
  fixlist = new QComboBox(this);
  fixlist->setEditable(true);
  // Typed addresses are not added to the list. Save installs them, and populatefixture then
  // rebuilds the list from the patch.
  fixlist->setInsertPolicy(QComboBox::NoInsert);
  fixlist->lineEdit()->setMaxLength(4);
  form->addRow("Starting DMX address:", fixlist);
  Fnote = new QLineEdit(this);
  form->addRow("Note:", Fnote);
  install->addLayout(form);
  fixgroup = new QListWidget(this);
  fixgroup->setMaximumHeight(90);
  install->addWidget(fixgroup);
  auto* buttons = new QHBoxLayout;
  btnSave = new QPushButton("Save", this);
  btnSave->setToolTip("Save to Cue or Palette");
  btnSave->setEnabled(false);
  btndelete = new QPushButton("Remove", this);
  btndelete->setEnabled(false);
  btnchannels = new QPushButton("In Use", this);
  btnchannels->setToolTip("Assigned Channels");
  btnexit = new QPushButton("Exit", this);
  for (QPushButton* b : {btnSave, btndelete, btnchannels, btnexit}) buttons->addWidget(b);
  install->addLayout(buttons);
  Vqsoft = new QCheckBox("Include Group", this);
  Vqsoft->setToolTip("Levels go to all selected");
  shownow = new QCheckBox("Show Now", this);
  auto* checks = new QHBoxLayout;
  checks->addWidget(Vqsoft);
  checks->addWidget(shownow);
  install->addLayout(checks);
  listLabel = new QLabel("Color Scroller Channels:", this);
  install->addWidget(listLabel);
  scrollers = new QPlainTextEdit(this);
  scrollers->setToolTip("Will not get a Warmup value");
  scrollers->setMaximumHeight(64);
  install->addWidget(scrollers);
  MovePosition = new QFrame(this);
  MovePosition->setFrameShape(QFrame::Box);
  MovePosition->setFixedHeight(120);
  // Light and Spot sit at fixed positions inside MovePosition. eventFilter drags them, and PanCalc
  // turns their positions into a pan angle.
  Light = new QLabel("◉", MovePosition);
  Light->setToolTip("Moving Light");
  Light->setGeometry(20, 50, 20, 20);
  Spot = new QLabel("○", MovePosition);
  Spot->setToolTip("Lit area");
  Spot->setGeometry(20, 90, 20, 20);
  panangle = new QLabel("0", MovePosition);
  panangle->setGeometry(180, 5, 35, 16);
  // Hidden until setScrollerLayout shows it for a type that has a mover among its instances.
  MovePosition->hide();
  install->addWidget(MovePosition);
  install->addStretch();

  // Colour side.
  auto* colour = new QGridLayout;
  value = new QLineEdit(this);
  fred = new QLineEdit(this);
  fgreen = new QLineEdit(this);
  fblue = new QLineEdit(this);
  fAmber = new QLineEdit(this);
  fWhite = new QLineEdit(this);
  whiteLabel = new QLabel("White", this);
  // Each label and edit pair takes one grid row in this order. Every edit gets the event filter,
  // which limits keys to digits and steps values.
  const std::pair<QLabel*, QLineEdit*> rows[] = {
      {new QLabel("Intensity", this), value}, {new QLabel("Red", this), fred},
      {new QLabel("Green", this), fgreen},    {new QLabel("Blue", this), fblue},
      {new QLabel("Amber", this), fAmber},    {whiteLabel, fWhite}};
  int r = 0;
  for (const auto& [label, edit] : rows) {
    edit->setMaxLength(3);
    edit->setMaximumWidth(60);
    // colourField maps these edits to numbers 1 to 6 (red, green, blue, amber, white, intensity),
    // the same numbers eventFilter stores in ActiveColourField.
    edit->installEventFilter(this);
    colour->addWidget(label, r, 0);
    colour->addWidget(edit, r, 1);
    ++r;
  }
  gelcolor = new QFrame(this);
  gelcolor->setFixedSize(36, 36);
  gelcolor->setFrameShape(QFrame::Box);
  colour->addWidget(gelcolor, r++, 1);
  filternum = new QLineEdit(this);
  filternum->setMaxLength(5);
  filternum->setToolTip("Roscoe (Rxxx) or Lee (Lxxx) ");
  filternum->installEventFilter(this);
  colour->addWidget(new QLabel("Gel:", this), r, 0);
  colour->addWidget(filternum, r++, 1);
  threecolor = new QRadioButton("3 Color", this);
  fourcolor = new QRadioButton("4 Color", this);
  fivecolor = new QRadioButton("5 Color", this);
  colour->addWidget(threecolor, r++, 0, 1, 2);
  colour->addWidget(fourcolor, r++, 0, 1, 2);
  colour->addWidget(fivecolor, r++, 0, 1, 2);
  btncolor = new QPushButton("Color Picker", this);
  colour->addWidget(btncolor, r++, 0, 1, 2);
  // A check mark that btnSaveClick shows and dottime hides again after 750 ms.
  Image1 = new QLabel("✔", this);
  Image1->setFixedSize(16, 16);
  Image1->hide();
  colour->addWidget(Image1, r++, 0);
  colour->setRowStretch(r, 1);

  outer->addLayout(install, 1);
  outer->addLayout(colour);

  dottime->setSingleShot(true);
  dottime->setInterval(750);
  connect(dottime, &ClockTimer::timeout, this, [this] {
    dottime->stop();
    Image1->hide();
  });

  scrollers->installEventFilter(this);
  Light->installEventFilter(this);
  Spot->installEventFilter(this);
  fixlist->lineEdit()->installEventFilter(this);

  // activated fires only on an operator choice, so the setCurrentIndex calls in refresh and
  // ReadLights don't reload the type or open the add dialog.
  connect(pickfixture, &QComboBox::activated, this, &Tfixtures::populatefixture);
  connect(btnedit, &QPushButton::clicked, this, &Tfixtures::btneditClick);
  connect(fixlist, &QComboBox::activated, this, [this](int i) { fixlistCloseUp(fixlist->itemText(i)); });
  connect(fixlist->lineEdit(), &QLineEdit::textEdited, this, [this] { btnSave->setEnabled(true); });
  connect(btnSave, &QPushButton::clicked, this, &Tfixtures::btnSaveClick);
  connect(btndelete, &QPushButton::clicked, this, &Tfixtures::btndeleteClick);
  connect(btnchannels, &QPushButton::clicked, this, &Tfixtures::btnchannelsClick);
  connect(btnexit, &QPushButton::clicked, this, &Tfixtures::btnexitClick);
  connect(btncolor, &QPushButton::clicked, this, &Tfixtures::btncolorClick);
  // Toggling a check box also emits itemChanged, so every check enables Save and refreshes the
  // tooltip that lists the checked group.
  connect(fixgroup, &QListWidget::itemChanged, this, [this] {
    btnSave->setEnabled(true);
    fixgroup->setToolTip(FixGroupText());
  });
  connect(scrollers, &QPlainTextEdit::textChanged, this, [this] {
    // refresh fills this box from the settings; that must not count as an unsaved edit.
    if (loading_) return;
    FormDirty = true;
    btnSave->setEnabled(true);
  });
  // Only the five colour fields come here. The intensity field (number 6) is connected to
  // valueChanged below.
  for (int n = 1; n <= 5; ++n)
    connect(colourField(n), &QLineEdit::textChanged, this, [this, n] { colourFieldChanged(n); });
  connect(value, &QLineEdit::textChanged, this, &Tfixtures::valueChanged);
  connect(filternum, &QLineEdit::textChanged, this, &Tfixtures::filternumChanged);
  // Zeroes only the fields the type has. The new text goes through colourFieldChanged like any
  // typed value.
  connect(threecolor, &QRadioButton::clicked, this, [this] {
    if (fAmber->isEnabled()) fAmber->setText("0");
    if (fWhite->isEnabled()) fWhite->setText("0");
  });
  // Enter acts on the field it is typed into (an address typed into the list selects that
  // instance); it never clicks a button of the window.
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
  // Fixed width, with the height taken from the layout's own need.
  resize(560, sizeHint().height());
}

// When the state holds no main ini path, callers skip saving the settings.
QString Tfixtures::settingsPath() const { return host_.state().MainIniFile; }

// ---------------------------------------------------------------------------------------------
// Install side

void Tfixtures::reloadLibrary() {
  // Cleared first, so the library holds only what the file gives now.
  library_.clear();
  readFixtureLibrary(host_.state().FixtureLibraryFile, library_);
}

// Rebuilds the type list from the library file. When the file is missing, this creates it and
// leaves FixtureTypeIds holding a single 0 and the library empty, without touching the combo box.
// When the file reads as empty, the previous combo box and ids stay. Otherwise row 0 is "Add" and
// row k+1 stands for FixtureTypeIds[k].
void Tfixtures::ReadLights() {
  btnSave->setEnabled(false);
  const QString path = host_.state().FixtureLibraryFile;
  if (!QFileInfo::exists(path)) {
    const PatchFileResult made = createFixtureLibraryIfMissing(path);
    if (!made.ok()) host_.reportError(made.error);
    FixtureTypeIds.assign(1, 0);
    library_.clear();
    return;
  }
  reloadLibrary();
  if (library_.empty()) return;
  FixtureTypeIds.clear();
  pickfixture->clear();
  pickfixture->addItem("Add");
  for (const FixtureTypeRecord& r : library_) {
    pickfixture->addItem(QString::number(r.id) + " - " + r.name);
    FixtureTypeIds.push_back(r.id);
  }
  // Reselects the previously chosen type, or selects nothing when that type is gone.
  pickfixture->setCurrentIndex(rowOfType(SelectedFixtureType));
}

// Row numbers run one past the id index because row 0 is "Add". The loop also stops at the combo
// box's size, so the two lists can't disagree past its end. For example, with ids {7, 12}, id 12
// gives row 2, and id -1 or an unknown id gives -1.
int Tfixtures::rowOfType(int id) const {
  if (id == -1) return -1;
  for (size_t k = 0; k < FixtureTypeIds.size() && int(k) + 1 < pickfixture->count(); ++k)
    if (FixtureTypeIds[k] == id) return int(k) + 1;
  return -1;
}

void Tfixtures::forgetType(int id) {
  // The combo row and the id at row-1 are removed together, so rows keep lining up with
  // FixtureTypeIds.
  if (const int row = rowOfType(id); row > 0) {
    pickfixture->removeItem(row);
    FixtureTypeIds.erase(FixtureTypeIds.begin() + (row - 1));
  }
  if (SelectedFixtureType == id) SelectedFixtureType = -1;
  // "No type" is -1 for the picked type but 0 for the loaded one; each keeps its own convention.
  if (SelectedTypeId == id) SelectedTypeId = 0;
  pickfixture->setCurrentIndex(-1);
  btnedit->setEnabled(false);
  fixlist->clear();
  fixlist->clearEditText();
  fixgroup->clear();
  btnSave->setEnabled(false);
  btndelete->setEnabled(false);
}

// True only when the picked row, the picked type and the loaded type all agree and the library
// still holds that record. populatefixture sets SelectedTypeId only after a successful load, so a
// failed load leaves these out of step.
bool Tfixtures::pickedTypeLoaded() const {
  const int row = pickfixture->currentIndex();
  return row > 0 && row - 1 < int(FixtureTypeIds.size()) &&
         FixtureTypeIds[size_t(row - 1)] == SelectedFixtureType && SelectedTypeId == SelectedFixtureType &&
         findFixtureType(library_, SelectedTypeId) != nullptr;
}

QStringList Tfixtures::instanceStarts() const {
  QStringList starts;
  for (int i = 0; i < fixlist->count(); ++i) starts << fixlist->itemText(i);
  return starts;
}

// Takes the id part of an entry such as "12 - Spot", giving "12". "Add" or no selection gives an
// empty string.
QString Tfixtures::selectedTypeIdText() const {
  const QString text = pickfixture->currentText();
  const qsizetype dash = text.indexOf(" -");
  return dash < 0 ? QString() : text.left(dash);
}

// Row 0 resets the lists and runs the add dialog. A row outside the id list is ignored. Any other
// row loads the type's record and its channel table, derives the colour layout, and lists each
// installed start of that type.
void Tfixtures::populatefixture(int row) {
  btnedit->setEnabled(row > 0);
  if (row == 0) {
    Addlight_->prepareAdd();
    fixlist->clear();
    fixgroup->clear();
    execDialog(*Addlight_);
    return;
  }
  if (row < 0 || row - 1 >= int(FixtureTypeIds.size())) return;
  SelectedFixtureType = FixtureTypeIds[size_t(row - 1)];
  fixlist->setCurrentIndex(-1);
  // Blanked before loading, so a load that fails leaves no table from the previous type in the
  // editor.
  Addlight_->setTable(FixtureChannelTable::blank());
  reloadLibrary();
  const QString item = pickfixture->itemText(row);
  // Text after the first "- ", so "12 - Spot" gives "Spot". It is used only to name the type in
  // the editor when loading fails.
  const QString itemName = item.mid(item.indexOf("- ") + 2);
  const FixtureTypeRecord* type = findFixtureType(library_, SelectedFixtureType);
  if (!type) {
    showNotice("Fixture file problem", "There is no record of fixture \n\r" + item, DialogIcon::Error);
    Addlight_->name->setText(itemName);
    return;
  }
  const QString tablePath = channelTablePath(host_.programFolder(), type->name);
  FixtureChannelTable table;
  if (!QFileInfo::exists(tablePath) || !readChannelTable(tablePath, table)) {
    showNotice("Fixture file problem", "The fixture file is missing.\n\r" + tablePath, DialogIcon::Error);
    Addlight_->name->setText(itemName);
    return;
  }
  Addlight_->setTable(table);

  // An offset of 0 in the layout means the type has no such channel. Below, that disables the
  // amber and white fields and decides the checked radio button.
  layout = layoutOfType(*type, table);
  whiteLabel->setText(layout.lime ? "Lime" : "White");
  fAmber->setEnabled(layout.AmberOffset != 0);
  fWhite->setEnabled(layout.WhiteOffset != 0);
  const int count = layout.colourCount();
  threecolor->setChecked(count == 3);
  fourcolor->setChecked(count == 4);
  fivecolor->setChecked(count == 5);

  // Set only after the record and table have both loaded; pickedTypeLoaded relies on this.
  SelectedTypeId = type->id;
  Addlight_->loadType(*type, layout.WhiteOffset, layout.lime);
  pickfixture->setToolTip(type->description);

  const ConsoleState& S = host_.state();
  fixlist->clear();
  fixgroup->clear();
  bool mover = false;
  // The map file is read for the types: the main window's tables may not hold them yet.
  FixtureMap records;
  // Uses the map file when it can be read, and otherwise falls back to the fixture tables already
  // in the state.
  const FixtureMap& map = readFixtureMapRecords(S.FixtureMapFile, records) ? records : S.Fixtures;
  // Each start goes into both the address list and the check list, unchecked. The mover panel is
  // shown if any of these starts is a mover channel.
  for (int a : installedInstances(S.Patch, map, S.MaxChannels, SelectedFixtureType)) {
    fixlist->addItem(QString::number(a));
    auto* entry = new QListWidgetItem(QString::number(a), fixgroup);
    entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
    entry->setCheckState(Qt::Unchecked);
    mover = mover || S.MoverChannels[size_t(a)];
  }
  fixlist->setCurrentIndex(-1);
  setScrollerLayout(mover);
}

// Switches the lower panel between the scroller text and the pan panel, then fits the height to
// what is shown.
void Tfixtures::setScrollerLayout(bool mover) {
  listLabel->setText(mover ? "Show Pan value:" : "Color Scroller Channels:");
  scrollers->setVisible(!mover);
  MovePosition->setVisible(mover);
  // As high as the controls of the layout shown need, the pan panel's included: no empty band below.
  QDialog::layout()->activate();
  resize(width(), sizeHint().height());
}

// Resets the window to its state at opening: scrollers come from the settings, all fields are
// cleared, the swatch goes white and the dirty flags drop. Then the type still selected is
// reloaded.
void Tfixtures::refresh() {
  loading_ = true;
  scrollers->setPlainText(SettingsFile(settingsPath()).readString("Scrollers", "Last", ""));
  pickfixture->setCurrentIndex(rowOfType(SelectedFixtureType));
  fixlist->clear();
  fixlist->clearEditText();
  // Clearing these still runs colourFieldChanged, which records the empty levels before its
  // loading_ check returns.
  for (QLineEdit* e : {value, fred, fgreen, fblue, fAmber, fWhite, filternum}) e->clear();
  fixgroup->clear();
  loading_ = false;
  btnSave->setEnabled(false);
  FormDirty = false;
  SaveGelPending = CueColourChanged = GelTyped = false;
  // Every byte set makes setSwatch show rgb(255, 255, 255).
  setSwatch(0xFFFFFF);
  if (SelectedFixtureType != -1 && pickfixture->currentIndex() > 0)
    populatefixture(pickfixture->currentIndex());
  setScrollerLayout(false);
}

// Collects the captions of the checked entries in list order and formats them with the
// namespace-scope FixGroupText.
QString Tfixtures::FixGroupText() const {
  QStringList checked;
  for (int i = 0; i < fixgroup->count(); ++i)
    if (fixgroup->item(i)->checkState() == Qt::Checked) checked << fixgroup->item(i)->text();
  return ::FixGroupText(checked);
}

// Only checked entries whose caption yields a positive start address are returned.
std::vector<int> Tfixtures::checkedStarts() const {
  std::vector<int> starts;
  for (int i = 0; i < fixgroup->count(); ++i)
    if (fixgroup->item(i)->checkState() == Qt::Checked)
      if (const int a = fixGroupEntryStart(fixgroup->item(i)->text()); a > 0) starts.push_back(a);
  return starts;
}

// Checks or unchecks the first entry with that caption. If none has it, a new checkable entry is
// appended.
void Tfixtures::setInstanceChecked(const QString& caption, bool checked) {
  for (int i = 0; i < fixgroup->count(); ++i)
    if (fixgroup->item(i)->text() == caption) {
      fixgroup->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
      return;
    }
  auto* entry = new QListWidgetItem(caption, fixgroup);
  entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
  entry->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Starts from the library record, or from a default record when the loaded id isn't there. The id
// always comes from SelectedTypeId, and counts from the editor are clamped to the field sizes. For
// example, a channel count of 40000 is stored as 32767.
FixtureTypeRecord Tfixtures::installType() const {
  FixtureTypeRecord type;
  if (const FixtureTypeRecord* r = findFixtureType(library_, SelectedTypeId)) type = *r;
  type.id = SelectedTypeId;
  type.channelCount = int16_t(std::clamp(Addlight_->channelCount(), 0, 32767));
  type.minIntensity = int16_t(std::clamp(Addlight_->minimumIntensity(), 0, 255));
  return type;
}

bool Tfixtures::Newfixture(int s) {
  PatchContext ctx = host_.patchContext();
  // The host's context is copied, and its operator is wrapped together with this window before the
  // install runs.
  ctx.operatorToAsk = std::make_shared<PlacedOperator>(ctx.operatorToAsk, this);
  const PatchFileResult r =
      host_.installFixture(ctx, s, installType(), Addlight_->table(), Fnote->text(), library_);
  // A refusal is returned as a failure but is not reported as an error.
  if (!r.ok() && r.status != PatchFileResult::Status::Refused) host_.reportError(r.error);
  return r.ok();
}

// Removes the fixture starting at s. On success it also drops that start from both lists and
// clears the level fields.
bool Tfixtures::DelAddress(int s) {
  PatchContext ctx = host_.patchContext();
  ctx.operatorToAsk = std::make_shared<PlacedOperator>(ctx.operatorToAsk, this);
  const PatchFileResult r = host_.removeFixture(ctx, s);
  if (!r.ok() && r.status != PatchFileResult::Status::Refused) host_.reportError(r.error);
  if (!r.ok()) return false;
  const QString caption = QString::number(s);
  // Walks backwards, so takeItem doesn't shift entries that haven't been checked yet.
  for (int i = fixgroup->count() - 1; i >= 0; --i)
    if (fixGroupEntryStart(fixgroup->item(i)->text()) == s) delete fixgroup->takeItem(i);
  if (const int i = fixlist->findText(caption); i >= 0) fixlist->removeItem(i);
  fixlist->setCurrentIndex(-1);
  fixlist->clearEditText();
  // The fields are cleared under loading_, so no preview runs and no change is recorded.
  loading_ = true;
  for (QLineEdit* e : {value, fred, fgreen, fblue, fAmber, fWhite}) e->clear();
  loading_ = false;
  btndelete->setEnabled(false);
  btnSave->setEnabled(false);
  host_.refreshChannelHints();
  return true;
}

// Has two modes. With an address typed, it installs the picked type there if that address is new,
// then reloads the type. With the address box empty, it saves a changed scroller list and then
// moves the colour levels into the checked instances' channel edits. For example, "101" not in the
// list installs at 101, while "1" already listed only reloads.
void Tfixtures::btnSaveClick() {
  const QString text = fixlist->currentText().trimmed();
  const int row = pickfixture->currentIndex();
  if (!text.isEmpty()) {
    // A type whose loading failed (its record or table missing, already reported) is not placed:
    // the editor's fields would still describe the type picked before.
    if (row > 0 && fixlist->findText(text) < 0 && pickedTypeLoaded()) {
      int s = 0;
      // Text that isn't a whole number, or a failed install, adds nothing to the list.
      if (patch::parseWholeNumber(text, s) && Newfixture(s)) fixlist->addItem(text);
      host_.refreshChannelHints();
    }
    if (row > 0) populatefixture(row);
    return;
  }
  if (FormDirty) {
    const PatchContext ctx = host_.patchContext();
    const ScrollerSaveResult saved = host_.saveScrollerList(scrollers->toPlainText(), patch::operatorOf(ctx));
    // When the scroller list fails, the group levels are not applied either.
    if (!saved.result.ok()) {
      if (saved.disableSave) btnSave->setEnabled(false);
      if (saved.result.status != PatchFileResult::Status::Refused) host_.reportError(saved.result.error);
      return;
    }
    SettingsFile ini(settingsPath());
    ini.writeString("Scrollers", "Last", scrollers->toPlainText().trimmed());
    // The value is written in memory every time but saved to disk only when a settings path
    // exists.
    if (!settingsPath().isEmpty() && !ini.save())
      host_.reportError(settingsPath() + ": the settings could not be saved");
    FormDirty = false;
  }
  // FixgroupPicks runs only when at least one entry is checked.
  if (!FixGroupText().isEmpty()) FixgroupPicks();
  host_.refreshChannelHints();
  shownow->setChecked(false);
  if (row > 0) populatefixture(row);
  // The check mark shows for the 750 ms of the single-shot timer.
  Image1->show();
  dottime->start();
}

void Tfixtures::btndeleteClick() {
  int s = 0;
  // Text that isn't a whole number does nothing.
  if (!patch::parseWholeNumber(fixlist->currentText().trimmed(), s)) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  DelAddress(s);
  QApplication::restoreOverrideCursor();
}

void Tfixtures::btneditClick() {
  Addlight_->prepareEdit();
  execDialog(*Addlight_);
}

// Reads the map and the library fresh from their files, so the list reflects what is saved rather
// than what this window holds.
void Tfixtures::btnchannelsClick() {
  const ConsoleState& S = host_.state();
  FixtureMap records;
  if (!readFixtureMapRecords(S.FixtureMapFile, records)) {
    host_.reportError(patch::fileNotFound(S.FixtureMapFile));
    return;
  }
  FixtureLibrary library;
  readFixtureLibrary(S.FixtureLibraryFile, library);
  UsedF_->setLines(fixturesInUse(records, library, S.MaxChannels));
  // Placed relative to this dialog's own position.
  UsedF_->move(x() - 8, y() + 100);
  UsedF_->show();
}

// Runs when a listed address is chosen. Remove and Save are enabled before the text is checked.
// The fields are filled from the host's channel edits for that start.
void Tfixtures::fixlistCloseUp(const QString& text) {
  btndelete->setEnabled(true);
  btnSave->setEnabled(true);
  int s = 0;
  if (!patch::parseWholeNumber(text.trimmed(), s) || s < 1) return;
  loading_ = true;
  auto load = [&](QLineEdit* field, int offset) {
    // Offsets count from 1 within the fixture, and edit indices count from 0. For example, start
    // 10 with red at offset 2 reads edit 10, which is channel 11.
    const int index = s + offset - 2;
    if (offset > 0 && index >= 0 && index < host_.levelEditCount())
      field->setText(host_.levelEditText(index));
  };
  if (layout.IntensityOffset > 0)
    load(value, layout.IntensityOffset);
  else
    value->clear();
  load(fred, layout.RedOffset);
  load(fgreen, layout.GreenOffset);
  load(fblue, layout.BlueOffset);
  // With 3 Color checked, the amber and white fields keep whatever they held.
  if (!threecolor->isChecked()) {
    if (fAmber->isEnabled()) load(fAmber, layout.AmberOffset);
    if (fWhite->isEnabled()) load(fWhite, layout.WhiteOffset);
  }
  loading_ = false;
  // Packs red into bits 0 to 7, green into bits 8 to 15 and blue into bits 16 to 23, the order
  // setSwatch expects.
  setSwatch(colourByte(fieldNumber(fred->text())) | colourByte(fieldNumber(fgreen->text())) << 8 |
            colourByte(fieldNumber(fblue->text())) << 16);
}

// ---------------------------------------------------------------------------------------------
// Colour side

FixtureMix Tfixtures::mix() const {
  return FixtureMix{value->text(), fred->text(),   fgreen->text(),
                    fblue->text(), fAmber->text(), fWhite->text()};
}

// Numbers 1 to 6 give red, green, blue, amber, white and intensity. Any other number, including 0
// for "no field active", gives nullptr.
QLineEdit* Tfixtures::colourField(int number) const {
  switch (number) {
    case 1:
      return fred;
    case 2:
      return fgreen;
    case 3:
      return fblue;
    case 4:
      return fAmber;
    case 5:
      return fWhite;
    case 6:
      return value;
  }
  return nullptr;
}

// Shows the swatch colour. For example, 0x0080FF gives rgb(255, 128, 0).
void Tfixtures::setSwatch(int bgr) {
  SwatchColour = bgr & 0xFFFFFF;
  const int r = SwatchColour & 0xFF, g = (SwatchColour >> 8) & 0xFF, b = (SwatchColour >> 16) & 0xFF;
  gelcolor->setStyleSheet(QString("background-color: rgb(%1, %2, %3);").arg(r).arg(g).arg(b));
}

// Writes one channel edit if the index is below both the channel count and the number of edits.
// Each index written is recorded, so a declined exit can put it back.
void Tfixtures::setEdit(int index, const QString& text) {
  const int channels = std::min(host_.state().MaxChannels, host_.levelEditCount());
  if (index < 0 || index >= channels) return;
  host_.setLevelEditText(index, text);
  touchedEdits_.insert(index);
}

// Writes the mix for one start straight into the DMX output. The channel count is clamped to the
// patch limit.
void Tfixtures::setcolors(int start) {
  const ConsoleState& S = host_.state();
  const int size = std::clamp(S.MaxChannels, 0, patch::kMaxChannels);
  const std::vector<DmxByteWrite> writes = ::setcolors(layout, mix(), start, size);
  // emplace leaves an index already recorded untouched, so the original byte from before the first
  // preview is the one kept.
  for (const DmxByteWrite& w : writes) previewOriginal_.emplace(w.index, previewByteAt(S, w.index));
  host_.writePreviewBytes(writes);
}

// Without Include Group, each checked start gets the mix directly. With it, every address patched
// to that channel which is itself a fixture start gets the mix. It also gets the intensity in its
// edit and in the edit of the channel that owns that intensity.
void Tfixtures::preview() {
  const std::vector<int> starts = checkedStarts();
  if (starts.empty()) return;
  const ConsoleState& S = host_.state();
  for (int a : starts) {
    if (!Vqsoft->isChecked()) {
      setcolors(a);
      continue;
    }
    // Starts beyond the patch limit are skipped before the patch table is read.
    if (a > patch::kMaxChannels) continue;
    for (int16_t d : S.Patch.PatchTable.addresses(a)) {
      // Only addresses where a fixture starts carry a mix (not free or mover/scroller addresses).
      if (d < 1 || d > S.MaxChannels || S.Fixtures.FixtureStart[size_t(d)] != d) continue;
      setcolors(d);
      const int intensity = host_.ledintens(d);
      if (intensity < 0 || intensity >= host_.levelEditCount()) continue;
      setEdit(intensity, value->text());
      // Owners count from 1, so owner n is edit n-1. The update guard is held while the text is
      // set quietly.
      const int owner =
          intensity < int(S.Patch.IntensityOwner.size()) ? S.Patch.IntensityOwner[size_t(intensity)] : 0;
      if (owner > 0 && owner <= host_.levelEditCount()) {
        const ChannelLevels::EditsUpdate updating = host_.updateLevelEdits();
        host_.setLevelEditTextQuietly(owner - 1, value->text());
      }
    }
  }
  // DMX is sent once, after all starts have been written.
  host_.sendDMX();
}

void Tfixtures::colourFieldChanged(int number) {
  QLineEdit* field = colourField(number);
  // The level is recorded before the loading_ check, so the comparison below sees loaded values
  // too.
  const int before = colourFieldLevels_[size_t(number - 1)];
  colourFieldLevels_[size_t(number - 1)] = fieldNumber(field->text());
  if (loading_) return;
  // A value over the maximum is replaced by the maximum. The nested handler then does the real
  // work and this pass returns.
  if (fieldNumber(field->text()) > kColourFieldMax) {
    field->setText(QString::number(kColourFieldMax));  // runs this handler again
    return;
  }
  // Only red, green and blue change the swatch.
  if (number <= 3)
    setSwatch(colourByte(fieldNumber(fred->text())) | colourByte(fieldNumber(fgreen->text())) << 8 |
              colourByte(fieldNumber(fblue->text())) << 16);
  if (shownow->isChecked()) preview();
  btnSave->setEnabled(true);
  const QString gel = pickerGelCode ? pickerGelCode() : QString();
  // A pending gel save is set only when the picker reports a gel code that has no 'R' in it.
  SaveGelPending = !gel.isEmpty() && !gel.contains(u'R');
  // Only a level that changed is a change to the cue colours: "3 Color" putting 0 into an empty
  // amber or white field changes nothing the exit would need to ask about.
  if (!host_.updatingLevelEdits() && colourFieldLevels_[size_t(number - 1)] != before)
    CueColourChanged = true;
}

// Handles edits to the intensity field. It clamps the value to its maximum, then previews only
// when Show Now is on and some colour field holds text.
void Tfixtures::valueChanged() {
  if (loading_) return;
  if (fieldNumber(value->text()) > kIntensityFieldMax) {
    value->setText(QString::number(kIntensityFieldMax));
    return;
  }
  bool anyColour = false;
  for (int n = 1; n <= 5; ++n) anyColour = anyColour || !colourField(n)->text().isEmpty();
  if (shownow->isChecked() && anyColour) preview();
  // The picker, if one is attached, is told the new intensity.
  if (pickerIntensity) pickerIntensity(fieldNumber(value->text()));
}

// Steps the field under the mouse or focus, within its own upper bound. The new text then runs the
// field's normal change handler.
void Tfixtures::stepActiveField(FieldStep step) {
  QLineEdit* field = colourField(ActiveColourField);
  if (!field) return;
  const int upper = ActiveColourField == 6 ? kIntensityFieldMax : kColourFieldMax;
  field->setText(QString::number(stepFieldValue(fieldNumber(field->text()), step, upper)));
  const QString gel = pickerGelCode ? pickerGelCode() : QString();
  // Unlike colourFieldChanged, this also sets the pending flag when the picker gives no gel code
  // at all.
  SaveGelPending = ActiveColourField >= 1 && ActiveColourField <= 5 && !gel.contains(u'R');
}

void Tfixtures::filternumChanged() {
  // Acts only after the operator has typed into the gel field, and never on text the code sets
  // itself.
  if (!GelTyped || loading_) return;
  const ConsoleState& S = host_.state();
  // The Lime label picks the other gel table.
  const QString table = gelTablePath(host_.programPath(), whiteLabel->text() == "Lime");
  const QString user = userGelFilePath(host_.programFolder(), S.UserName);
  const GelLookup gel = lookupGel(filternum->text(), table, user, selectedTypeIdText());
  if (!gel.looked) return;
  // gelFields decides which fields receive values and whether amber and white are touched at all.
  const GelFields f =
      gelFields(gel.colour, threecolor->isChecked(), fAmber->isEnabled(), fWhite->isEnabled());
  fred->setText(f.red);
  fgreen->setText(f.green);
  fblue->setText(f.blue);
  if (f.setAmber) fAmber->setText(f.amber);
  if (f.setWhite) fWhite->setText(f.white);
  // Intensity is set last, so valueChanged previews only after the colours are already filled in.
  value->setText(f.value);
}

// Takes a numeric snapshot of every channel edit. A declined cue change at exit restores the
// touched edits from it.
void Tfixtures::captureUndoLevels() {
  ColourUndoLevels.assign(size_t(host_.levelEditCount()), 0);
  for (int i = 0; i < host_.levelEditCount(); ++i)
    ColourUndoLevels[size_t(i)] = fieldNumber(host_.levelEditText(i));
}

// Like fixlistCloseUp, but it loads amber and white whatever the colour count, leaves a field with
// offset 0 unchanged, and then takes a new undo snapshot.
void Tfixtures::showcolors(int start) {
  loading_ = true;
  auto load = [&](QLineEdit* field, int offset) {
    const int index = start + offset - 2;
    if (offset > 0 && index >= 0 && index < host_.levelEditCount())
      field->setText(host_.levelEditText(index));
  };
  load(value, layout.IntensityOffset);
  load(fred, layout.RedOffset);
  load(fgreen, layout.GreenOffset);
  load(fblue, layout.BlueOffset);
  load(fAmber, layout.AmberOffset);
  load(fWhite, layout.WhiteOffset);
  loading_ = false;
  setSwatch(colourByte(fieldNumber(fred->text())) | colourByte(fieldNumber(fgreen->text())) << 8 |
            colourByte(fieldNumber(fblue->text())) << 16);
  captureUndoLevels();
}

void Tfixtures::FixgroupPicks() { FixgroupPicks(checkedStarts()); }

// Writes the field values into the channel edits of each given start. Empty fields are written as
// "0".
void Tfixtures::FixgroupPicks(const std::vector<int>& starts) {
  if (starts.empty()) return;
  auto text = [](QLineEdit* e) { return e->text().isEmpty() ? QString("0") : e->text(); };
  for (int a : starts) {
    auto put = [&](int offset, const QString& t) {
      if (offset > 0) setEdit(a + offset - 2, t);
    };
    put(layout.IntensityOffset, text(value));
    put(layout.RedOffset, text(fred));
    put(layout.GreenOffset, text(fgreen));
    put(layout.BlueOffset, text(fblue));
    // 3 Color writes neither amber nor white. 4 Color writes only the enabled ones. 5 Color writes
    // both wherever the type has the channel, because put skips offset 0.
    if (fourcolor->isChecked()) {
      if (fAmber->isEnabled()) put(layout.AmberOffset, text(fAmber));
      if (fWhite->isEnabled()) put(layout.WhiteOffset, text(fWhite));
    } else if (fivecolor->isChecked()) {
      put(layout.AmberOffset, text(fAmber));
      put(layout.WhiteOffset, text(fWhite));
    }
    // A pan value is written only while the pan panel is visible.
    if (!MovePosition->isHidden()) put(layout.PanOffset, panangle->text());
  }
  CueColourChanged = false;
  // The levels are in the channel edits now: the level path owns those bytes.
  previewOriginal_.clear();
}

// Asks for a colour count first. The picker, if one is attached, is told whether five colours are
// in use.
void Tfixtures::btncolorClick() {
  if (!threecolor->isChecked() && !fourcolor->isChecked() && !fivecolor->isChecked()) {
    showNotice(Notice("No Color count", "Please select how many colors to use first.", DialogIcon::Error,
                      NoticeButton::Cancel)
                   .beside(this, QPoint(30, 250)));
    return;
  }
  if (showColourPicker) showColourPicker(fivecolor->isChecked());
}

// Writes back every original byte kept by setcolors and forgets them. It returns whether anything
// was written, so the caller knows to send DMX.
bool Tfixtures::restorePreviewedBytes() {
  if (previewOriginal_.empty()) return false;
  std::vector<DmxByteWrite> writes;
  for (const auto& [index, byte] : previewOriginal_) writes.push_back({index, byte});
  host_.writePreviewBytes(writes);
  previewOriginal_.clear();
  return true;
}

// The flag is cleared before asking, so the question is shown once.
void Tfixtures::SaveGel() {
  SaveGelPending = false;
  if (askAt(this, "Possible color change",
            "You changed values to make a new color.\n\rWould you like to save them in any way?",
            DialogIcon::Confirmation, Answers::YesNo, 30, 200) == DialogResult::Yes &&
      showPickerOptions)
    showPickerOptions();
}

// The gel question comes first, then the cue question. Yes saves through btnSaveClick, which also
// empties the preview record. No drops the session's unrecorded change and puts the touched edits
// back to the snapshot.
void Tfixtures::btnexitClick() {
  FixtureFromChannel = false;
  if (SaveGelPending) SaveGel();
  bool yes = false;
  bool restoreEdits = false;
  if (CueColourChanged) {
    yes = askAt(this, "Unsaved cue color changes", "Do you want to save that cue color change?",
                DialogIcon::Confirmation, Answers::YesNo, 40, 200) == DialogResult::Yes;
    if (yes) {
      btnSaveClick();
    } else {
      host_.session().Unrecorded.dropped();
      restoreEdits = true;
    }
    CueColourChanged = false;
  }
  shownow->setChecked(false);
  if (closeColourPicker) closeColourPicker();
  // Previewed bytes that no transfer took over go back to what they were.
  const bool restored = restorePreviewedBytes();
  if (restoreEdits) {
    for (int index : touchedEdits_)
      if (index < int(ColourUndoLevels.size()) && index < host_.levelEditCount())
        host_.setLevelEditText(index, QString::number(ColourUndoLevels[size_t(index)]));
  }
  touchedEdits_.clear();
  // DMX is sent only when the output may have changed.
  if (yes || restored) host_.sendDMX();
  FixturesFirstShow = true;
  // accept ends in done, which restores previewed bytes again; by this point there are none left.
  accept();
  host_.focusCueList();
  SaveGelPending = false;
}

// Turns the positions of the light and spot labels into an angle, using the type's pan range.
void Tfixtures::PanCalc() {
  // The type's own pan range: a mover of 540 degrees gives its angle in those degrees; what the pan
  // channel makes of the number is the ordinary level path's business.
  const int pan = ::PanCalc(Light->x(), Light->y(), Spot->x(), Spot->y(), layout.PanRange);
  panangle->setText(QString::number(pan));
  const std::vector<int> starts = checkedStarts();
  // Only the first checked start receives the pan, and only while Show Now is on.
  if (!starts.empty() && shownow->isChecked() && layout.PanOffset > 0)
    setEdit(starts.front() + layout.PanOffset - 2, panangle->text());
}

// ---------------------------------------------------------------------------------------------
// Window events

void Tfixtures::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The gel field is cleared under loading_, so no gel lookup runs.
  loading_ = true;
  filternum->clear();
  loading_ = false;
  if (pickfixture->currentIndex() <= 0) {
    fixlist->clear();
    fixgroup->clear();
  }
  Vqsoft->setChecked(SettingsFile(settingsPath()).readBool("Settings", "HonorPatch", false));
  SaveGelPending = false;
  // Opening from a channel turns on live preview and arms the host's colour picker.
  if (FixtureFromChannel) {
    shownow->setChecked(true);
    host_.armColourPicker();
  }
  // refresh runs on the first show and again after each Exit, because btnexitClick sets the flag
  // back.
  if (FixturesFirstShow) {
    refresh();
    FixturesFirstShow = false;
  }
  // Done after refresh, so the undo snapshot and the preview record describe the state at opening.
  previewOriginal_.clear();
  touchedEdits_.clear();
  captureUndoLevels();
}

// Runs on every way of closing, so the Include Group setting is stored and previewed bytes are put
// back each time.
void Tfixtures::done(int result) {
  // Every way out (Exit, Escape, the title bar) keeps the check box and leaves no previewed bytes.
  SettingsFile ini(settingsPath());
  ini.writeBool("Settings", "HonorPatch", Vqsoft->isChecked());
  if (!settingsPath().isEmpty()) ini.save();
  if (restorePreviewedBytes()) host_.sendDMX();
  QDialog::done(result);
}

// Filters input for the watched widgets. Colour fields track which one is active, accept digits
// only and step their values by keys and the wheel. The gel, scroller and address boxes restrict
// their keys. The light and spot labels can be dragged.
bool Tfixtures::eventFilter(QObject* watched, QEvent* event) {
  int field = 0;
  for (int n = 1; n <= 6; ++n)
    if (watched == colourField(n)) field = n;

  if (field) {
    switch (event->type()) {
      case QEvent::FocusIn:
      case QEvent::Enter:
        ActiveColourField = field;
        break;
      // Leaving with the mouse clears the active field even if it still has focus, so key steps
      // stop until focus or the mouse enters again.
      case QEvent::Leave:
        ActiveColourField = 0;
        break;
      case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Step keys are swallowed on press, so the line edit doesn't move its cursor. They act on
        // release, and only while a field is active.
        if (stepOfKey(key->key())) return true;  // acted on at release
        if (key->key() == Qt::Key_Backspace) break;
        // Printable non-digits are rejected. Backspace and keys without printable text pass
        // through.
        if (isPrintable(key->text()) && !isDigitKey(key->text())) return true;
        break;
      }
      case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (const auto step = stepOfKey(key->key()); step && ActiveColourField) {
          stepActiveField(*step);
          return true;
        }
        break;
      }
      case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!ActiveColourField) break;
        const int dy = wheel->angleDelta().y();
        if (dy != 0) stepActiveField(dy > 0 ? FieldStep::WheelUp : FieldStep::WheelDown);
        // While a field is active, the wheel is always consumed, even when its vertical delta is
        // 0.
        wheel->accept();
        return true;
      }
      default:
        break;
    }
    return QDialog::eventFilter(watched, event);
  }

  if (watched == filternum && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Any key here marks the field as typed, which lets filternumChanged do its lookup.
    GelTyped = true;
    if (key->key() == Qt::Key_Backspace || !isPrintable(key->text())) return false;
    loading_ = true;
    // Upper-cases the text already in the field before the new key is inserted. loading_ stops
    // that change from starting a lookup.
    filternum->setText(filternum->text().toUpper());
    loading_ = false;
    return !acceptGelKey(key->text()[0], host_.state().UserLetter);
  }
  if (watched == scrollers && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString t = key->text();
    // Allows digits and spaces. Enter and other keys without printable text pass through.
    if (isPrintable(t) && !isDigitKey(t) && t != " ") return true;
  }
  if (watched == fixlist->lineEdit() && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The address box accepts digits only.
    if (isPrintable(key->text()) && !isDigitKey(key->text())) return true;
  }
  // Both labels share the dragging_ flag. A press starts a drag, a move centres the label on the
  // cursor within MovePosition, and the release recomputes the pan.
  if (watched == Light || watched == Spot) {
    auto* image = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      dragging_ = true;
      return true;
    }
    if (event->type() == QEvent::MouseMove && dragging_ &&
        (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)) {
      const QPoint p = image->mapToParent(static_cast<QMouseEvent*>(event)->position().toPoint());
      image->move(p.x() - image->width() / 2, p.y() - image->height() / 2);
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && dragging_) {
      dragging_ = false;
      PanCalc();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}
