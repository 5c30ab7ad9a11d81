/*
 * Builds and runs the modal dialog that adds, edits, imports and deletes fixture types, and keeps
 * its mode in the window caption, which Saveform reads back. The number fields accept digits only,
 * through the event filter. The channel grid mirrors a FixtureChannelTable whose rows are 1-based,
 * with column 0 a fixed channel number. Saveform checks every field, takes each colour entry from
 * the table row FindColor finds, hands the record to applyFixtureTypeEdit, and then re-installs
 * each placed fixture of the type through the fixtures window. Edit mode needs loadType to fill
 * the id label before prepareEdit reads it.
 */
#include "console/editors/fixture_type_editor.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "console/editors/fixtures_host.h"
#include "console/editors/fixtures_window.h"
#include "console/engine/console_state.h"
#include "console/engine/fixture_type_edit.h"
#include "console/engine/tavro_utils.h"
#include "platform/message_dialog.h"
#include "platform/program_folder.h"
#include "platform/pumped_wait.h"

namespace {

// Column 1 of the channel table edits with a drop-down of the two level ranges.
class RangeDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* box = new QComboBox(parent);
    box->addItems({"0-100", "0-255"});
    return box;
  }
  // A cell text that is neither item falls back to the first item, "0-100".
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* box = static_cast<QComboBox*>(editor);
    const int i = box->findText(index.data().toString());
    box->setCurrentIndex(i < 0 ? 0 : i);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    model->setData(index, static_cast<QComboBox*>(editor)->currentText());
  }
};

QLineEdit* numberEdit(QWidget* parent, int digits) {
  auto* e = new QLineEdit(parent);
  e->setMaxLength(digits);
  return e;
}

// Parses the trimmed text; when it is not a whole number the result is 0 and `ok`, if given, is
// set false.
int numberOf(const QLineEdit* e, bool* ok = nullptr) {
  int v = 0;
  const bool parsed = patch::parseWholeNumber(e->text().trimmed(), v);
  if (ok) *ok = parsed;
  return parsed ? v : 0;
}

}  // namespace

TAddlight::TAddlight(FixturesHost& host, Tfixtures& fixtures, QWidget* parent)
    : QDialog(parent), host_(host), fixtures_(fixtures) {
  setWindowTitle("Add a Fixture");
  setModal(true);
  auto* form = new QFormLayout;
  // A clear gap between each caption and its field.
  form->setHorizontalSpacing(DpiScale(12));
  name = new QLineEdit(this);
  name->setMaxLength(48);
  desc = new QComboBox(this);
  desc->setEditable(true);
  desc->setInsertPolicy(QComboBox::NoInsert);
  lnum = new QLabel(this);
  fchan = numberEdit(this, 2);
  fmin = numberEdit(this, 3);
  intensityDMX = numberEdit(this, 2);
  reddmx = numberEdit(this, 2);
  greendmx = numberEdit(this, 2);
  bluedmx = numberEdit(this, 2);
  amberdmx = numberEdit(this, 2);
  whitedmx = numberEdit(this, 2);
  LimeDMX = numberEdit(this, 2);
  DMX360 = numberEdit(this, 3);
  form->addRow("Fixture Name:", name);
  form->addRow("Fixture Description:", desc);
  form->addRow("", lnum);
  form->addRow("Total # of Channels:", fchan);
  form->addRow("Minimum Intensity: (0-255)", fmin);
  form->addRow("Intensity Channel:", intensityDMX);
  form->addRow("Red Channel:", reddmx);
  form->addRow("Green Channel:", greendmx);
  form->addRow("Blue Channel:", bluedmx);
  form->addRow("Amber Channel:", amberdmx);
  form->addRow("White Channel:", whitedmx);
  form->addRow("Lime Channel:", LimeDMX);
  form->addRow("DMX for 360:", DMX360);
  for (QLineEdit* e :
       {fchan, fmin, intensityDMX, reddmx, greendmx, bluedmx, amberdmx, whitedmx, LimeDMX, DMX360})
    e->installEventFilter(this);

  // One grid row for each table channel; only column 1 edits through the range drop-down.
  AttrB = new QTableWidget(kFixtureTableChannels, 3, this);
  AttrB->setHorizontalHeaderLabels({"Chnl.", "0-??", "Description"});
  AttrB->verticalHeader()->hide();
  AttrB->setItemDelegateForColumn(1, new RangeDelegate(AttrB));
  AttrB->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
  // Every cell gets an item here, so table() finds one in each editable column from the start.
  setTable(FixtureChannelTable::blank());

  btnSave = new QPushButton("Save", this);
  exit = new QPushButton("Exit", this);
  btnDelete = new QPushButton("Delete", this);
  btnLoad = new QPushButton("Load from file", this);
  btnLoad->setToolTip("Use local file");
  btnlib = new QPushButton("Load from library", this);
  btnlib->setToolTip("Use Fixture library");
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {btnSave, btnDelete, btnLoad, btnlib, exit}) buttons->addWidget(b);

  auto* columns = new QHBoxLayout;
  columns->addLayout(form);
  columns->addWidget(AttrB, 1);
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(columns);
  outer->addLayout(buttons);
  resize(760, 520);

  connect(btnSave, &QPushButton::clicked, this, &TAddlight::btnSaveClick);
  connect(btnDelete, &QPushButton::clicked, this, &TAddlight::btnDeleteClick);
  connect(btnLoad, &QPushButton::clicked, this, &TAddlight::btnLoadClick);
  connect(btnlib, &QPushButton::clicked, this, &TAddlight::btnlibClick);
  connect(exit, &QPushButton::clicked, this, &TAddlight::exitClick);
  // Only choosing an item passes its text on; typing in the editable box does not trigger a
  // channel load.
  connect(desc, &QComboBox::activated, this, [this](int i) { descCloseUp(desc->itemText(i)); });
}

// The trace goes at level -1.
TAddlight::~TAddlight() { host_.trace(-1, "begin AddFixture Destroy"); }

bool TAddlight::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched)) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Number edits take digits only; Backspace is refused too.
    if (key->key() == Qt::Key_Backspace) return true;
    const QString text = key->text();
    // Printable characters other than 0-9 are swallowed. Keys with empty or non-printable text,
    // such as arrows and Tab, pass through.
    if (!text.isEmpty() && text[0].isPrint() && !(text[0] >= u'0' && text[0] <= u'9')) return true;
  }
  return QDialog::eventFilter(watched, event);
}

QString TAddlight::libraryPath() const { return host_.state().FixtureLibraryFile; }

// Always returns true, so each check can write `refused = error(...)` in one step.
bool TAddlight::error(const QString& title, const QString& text) {
  showNotice(title, text, DialogIcon::Error);
  return true;
}

// Only columns 1 and 2 are read; the channel-number column is rebuilt by setTable.
FixtureChannelTable TAddlight::table() const {
  FixtureChannelTable t = FixtureChannelTable::blank();
  for (int r = 1; r <= kFixtureTableChannels; ++r)
    for (int c = 1; c < 3; ++c)
      if (const QTableWidgetItem* item = AttrB->item(r - 1, c)) t.cells[r][c] = item->text();
  return t;
}

void TAddlight::setTable(const FixtureChannelTable& t) {
  for (int r = 1; r <= kFixtureTableChannels; ++r)
    for (int c = 0; c < 3; ++c) {
      // Grid row r - 1 shows table row r. Fresh items replace the old ones on every call, and
      // column 0 is made read-only.
      auto* item = new QTableWidgetItem(c == 0 ? QString::number(r) : t.cells[r][c]);
      if (c == 0) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      AttrB->setItem(r - 1, c, item);
    }
}

int TAddlight::channelCount() const { return numberOf(fchan); }
int TAddlight::minimumIntensity() const { return numberOf(fmin); }

void TAddlight::prepareAdd() {
  setWindowTitle("Add a Fixture");
  name->clear();
  desc->clear();
  desc->setEditText(QString());
  lnum->clear();
  fchan->clear();
  for (QLineEdit* e : {intensityDMX, reddmx, greendmx, bluedmx, amberdmx, whitedmx, LimeDMX, DMX360})
    e->clear();
  // The minimum intensity defaults to 0 rather than blank, so a new type passes the 0..255 check
  // unchanged.
  fmin->setText("0");
  FixtureChannelTable t;
  // The "add" template comes from the program folder's channel tables; when it cannot be read, the
  // grid starts blank.
  if (!readChannelTable(channelTablePath(host_.programFolder(), "add"), t)) t = FixtureChannelTable::blank();
  setTable(t);
  btnLoad->setEnabled(true);
  btnlib->setEnabled(true);
  btnSave->setEnabled(true);
  name->setFocus();
}

void TAddlight::prepareEdit() {
  setWindowTitle("Edit a Fixture");
  // The type id is read from the label loadType filled; text that is not a number gives id 0.
  editedTypeId_ = lnum->text().toInt();
  btnLoad->setEnabled(false);
  btnlib->setEnabled(false);
  btnSave->setEnabled(true);
}

void TAddlight::loadType(const FixtureTypeRecord& type, int whiteOffset, bool lime) {
  name->setText(type.name);
  desc->setEditText(type.description);
  lnum->setText(QString::number(type.id));
  fchan->setText(QString::number(type.channelCount));
  fmin->setText(QString::number(type.minIntensity));
  intensityDMX->setText(QString::number(type.intensity));
  reddmx->setText(QString::number(type.red));
  greendmx->setText(QString::number(type.green));
  bluedmx->setText(QString::number(type.blue));
  amberdmx->setText(QString::number(type.amber));
  // One offset fills either the white or the lime field, and the other shows 0.
  whitedmx->setText(lime ? "0" : QString::number(whiteOffset));
  LimeDMX->setText(lime ? QString::number(whiteOffset) : "0");
  DMX360->setText(QString::number(type.panRange));
}

bool TAddlight::Saveform() {
  const QString libPath = libraryPath();
  // A missing library ends the save with no message; one that exists but cannot be read is
  // reported.
  if (!QFileInfo::exists(libPath)) return false;
  FixtureLibrary library;
  if (!readFixtureLibrary(libPath, library)) {
    host_.reportError(patch::fileNotFound(libPath));
    return false;
  }
  // Failing checks set the flag but do not stop, so one Save shows every problem found.
  bool refused = false;
  const QString typeName = name->text();
  const QString tablePath = channelTablePath(host_.programFolder(), typeName);
  // An empty name is refused without any message.
  if (typeName.isEmpty()) {
    refused = true;
  } else if (!validFixtureTypeName(typeName)) {
    refused = error("Fixture name problem",
                    "A fixture name has 1 to 24 characters and none of \\ / : * ? \" < > | or \"..\".");
  } else if (windowTitle() == "Add a Fixture" && QFileInfo::exists(tablePath)) {
    refused = error("Duplicate file name",
                    "A fixture by that name already exists. You may load it instead of creating.");
  } else if (windowTitle() == "Edit a Fixture") {
    // A type renamed to the name of another type would take over that type's channel table.
    for (const FixtureTypeRecord& r : library)
      if (r.id != editedTypeId_ &&
          r.name.compare(typeName.left(kFixtureNameLength), Qt::CaseInsensitive) == 0) {
        refused = error("Duplicate file name",
                        "A fixture by that name already exists. You may load it instead of creating.");
        break;
      }
  }

  FixtureChannelTable t = table();
  FixtureTypeRecord record;
  record.name = typeName.left(kFixtureNameLength);
  record.description = desc->currentText().left(kFixtureDescriptionLength);
  // Clamped so the value fits int16_t.
  record.panRange = int16_t(std::clamp(numberOf(DMX360), 0, 32767));
  struct ColourCheck {
    QLineEdit* edit;
    const char* function;
    int16_t FixtureTypeRecord::*field;
  } checks[] = {{reddmx, "Red", &FixtureTypeRecord::red},
                {greendmx, "Green", &FixtureTypeRecord::green},
                {bluedmx, "Blue", &FixtureTypeRecord::blue},
                {amberdmx, "Amber", &FixtureTypeRecord::amber},
                {whitedmx, "White", &FixtureTypeRecord::white},
                {LimeDMX, "Lime", &FixtureTypeRecord::lime},
                {intensityDMX, "Intensity", &FixtureTypeRecord::intensity}};
  for (const ColourCheck& c : checks) {
    const int row = FindColor(t, c.function);
    // The record always takes the row where the table names the function; the typed entry is only
    // checked against it.
    record.*c.field = int16_t(row);
    // A blank entry is filled with the table's row, so it can never mismatch.
    if (c.edit->text().isEmpty()) c.edit->setText(QString::number(row));
    if (numberOf(c.edit) != row)
      refused = error("DMX channel mismatch",
                      QString("The entry for %1 DMX did not match the table.").arg(c.function));
  }
  bool countOk = false;
  const int count = numberOf(fchan, &countOk);
  // Only the table stops at 24 rows: a type can have as many channels as the edit holds.
  if (!countOk || count < 1 || count > kMaxFixtureChannels)
    refused = error("Channel count error", "The entry for Total Channels is invalid.");
  record.channelCount = int16_t(count);
  const int minimum = minimumIntensity();
  if (minimum < 0 || minimum > 255)
    refused = error("Minimum intensity error", "The entry for Minimum Intensity is invalid.");

  if (!refused) {
    // The trimmed table is shown again, so the grid matches what is saved.
    t.clearAfter(count);
    setTable(t);
    record.minIntensity = int16_t(minimum);
    FixtureTypeEdit edit;
    // The first word of the caption decides: "Add a Fixture" and "Add existing Fixture" both add,
    // "Edit a Fixture" edits.
    edit.adding = windowTitle().section(u' ', 0, 0) == "Add";
    edit.typeId = editedTypeId_;
    edit.record = record;
    edit.table = t;
    edit.typeName = typeName;
    const FixtureTypeEditOutcome saved =
        applyFixtureTypeEdit(edit, {libPath, host_.programFolder(), host_.state().MainIniFile});
    // The id shown is updated even when saving fails for another reason; only an unreadable
    // library leaves it as it was.
    if (saved.result != FixtureTypeEditOutcome::Result::LibraryUnreadable) {
      fixtures_.SelectedTypeId = saved.id;
      lnum->setText(QString::number(saved.id));
    }
    if (!saved.saved()) {
      host_.reportError(saved.error);
      refused = true;
    } else {
      fixtures_.reloadLibrary();
      // Each start is shown in the fixtures list before Newfixture re-installs the fixture there
      // with the saved record.
      for (const QString& start : fixtures_.instanceStarts()) {
        fixtures_.fixlist->setCurrentText(start);
        fixtures_.Newfixture(start.toInt());
      }
    }
  }
  // Refreshed whether or not the save went through.
  fixtures_.refresh();
  return !refused;
}

// The hints are refreshed and the dialog accepted before the fixtures window re-reads its lights.
void TAddlight::btnSaveClick() {
  if (!Saveform()) return;
  host_.refreshChannelHints();
  accept();
  fixtures_.ReadLights();
}

void TAddlight::btnDeleteClick() {
  if (showMessage(
          "A word of Caution!",
          "Deleting a fixture will cause problems with other Cue files that used it.\n\rKeeping it does not "
          "hurt anything. Still want to Delete it?",
          DialogIcon::Confirmation, Answers::YesNo) != DialogResult::Yes) {
    // Any answer other than Yes closes the dialog with nothing deleted.
    reject();
    return;
  }
  bool idOk = false;
  const int id = lnum->text().toInt(&idOk);
  // A label that is not a number gives row -1 and the notice below.
  const int row = idOk ? fixtures_.rowOfType(id) : -1;
  if (row < 0) {
    showNotice("Cannot Delete", name->text() + " does not match anything from the Fixtures tool.",
               DialogIcon::Error, NoticeButton::Cancel);
    reject();
    return;
  }
  // The type is picked in the fixtures window before its instances are removed.
  fixtures_.pickfixture->setCurrentIndex(row);
  for (const QString& start : fixtures_.instanceStarts())
    if (!fixtures_.DelAddress(start.toInt())) break;

  const PatchFileResult removed = deleteFixtureType(libraryPath(), id);
  if (removed.ok()) {
    // The fixture map is cleared only after the library delete succeeds. Statuses other than
    // FileError are not reported.
    const PatchFileResult cleared = host_.clearFixtureType(id);
    if (!cleared.ok()) host_.reportError(cleared.error);
  } else if (removed.status == PatchFileResult::Status::FileError) {
    host_.reportError(removed.error);
  }
  fixtures_.reloadLibrary();
  fixtures_.forgetType(id);
  // Save stays off, and the dialog closes, whatever the delete achieved.
  btnSave->setEnabled(false);
  reject();
}

void TAddlight::btnLoadClick() {
  const QString path =
      host_.openFile(OpenFileRequest{.filter = "Fixture Descriptions (*.lcsv)|*.LCSV",
                                     .defaultExt = "lcsv",
                                     .title = "Select previously used Fixture name",
                                     .fileName = QString(),
                                     .mustExist = true,
                                     .initialFolder = findFileNoCase(host_.programFolder(), "lcsv")});
  if (path.isEmpty()) return;
  FixtureChannelTable t;
  if (!readChannelTable(path, t)) {
    host_.reportError(patch::fileNotFound(path));
    return;
  }
  setTable(t);
  // The count field takes channelCountOfTable of the loaded table, given the field's current
  // number.
  fchan->setText(QString::number(channelCountOfTable(t, channelCount())));
  // The name is the file name before its first dot: "spot.v2.lcsv" gives "spot".
  const QString typeName = QFileInfo(path).fileName().section(u'.', 0, 0);
  name->setText(typeName);
  desc->setEditText(QString());
  FixtureLibrary library;
  readFixtureLibrary(libraryPath(), library);
  // The exact, case-sensitive name match gives the description, and the last matching record wins.
  for (const FixtureTypeRecord& r : library)
    if (r.name == typeName) desc->setEditText(r.description);
  desc->setFocus();
  // From here Saveform adds, without the file-exists check.
  setWindowTitle("Add existing Fixture");
}

void TAddlight::btnlibClick() {
  const QString path =
      host_.openFile(OpenFileRequest{.filter = "Fixture Descriptions (*.json)|*.JSON|All files|(*.*)",
                                     .defaultExt = QString(),
                                     .title = "First select the Manufacturer and then the Fixture name",
                                     .fileName = QString(),
                                     .mustExist = true,
                                     .initialFolder = findFileNoCase(host_.programFolder(), "fixtures")});
  if (path.isEmpty()) return;
  lastJsonPath_ = path;
  QString fileName = QFileInfo(path).fileName();
  // The last ".json" in any case is cut off: "Par.JSON" gives "Par".
  const qsizetype dot = fileName.lastIndexOf(".json", -1, Qt::CaseInsensitive);
  if (dot >= 0) fileName.truncate(dot);
  name->setText(fileName);
  desc->clear();
  QString problem;
  // On a read failure the problem is reported and the description box stays empty.
  if (!readJsonFixtureModes(path, jsonModes_, problem)) {
    host_.reportError(problem);
    return;
  }
  for (const JsonFixtureMode& m : jsonModes_) desc->addItem(m.name);
  // No mode is selected, so choosing one fires activated and descCloseUp.
  desc->setCurrentIndex(-1);
  desc->setEditText("Select the Fixture Model name");
}

void TAddlight::descCloseUp(const QString& mode) {
  // Does nothing until a JSON import has filled the modes.
  if (jsonModes_.empty()) return;
  FixtureChannelTable t = table();
  const int count = LoadChannels(t, jsonModes_, mode);
  // A negative count leaves the grid and the count field unchanged.
  if (count < 0) return;
  setTable(t);
  fchan->setText(QString::number(count));
}

void TAddlight::exitClick() {
  // Focus goes back to the fixtures window's exit button when there is one.
  if (fixtures_.btnexit) fixtures_.btnexit->setFocus();
  reject();
}
