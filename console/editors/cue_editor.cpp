/*
 * Implements the non-modal dialog that adds, inserts, edits, saves-as and reorders light cues,
 * working through a CueEditorHost that owns the console state, the cue file, playback and the cue
 * list. openAs sets the mode and shows the dialog (or refills it if already visible), and FormShow
 * captures the cue target and fills the fields from a new-cue default or from that cue's table
 * row. Save gathers the widgets into CueEditorFields, checks them, and hands a CueEdit to the
 * host, which writes it. Afterwards the host's cue tables are re-read through cuesWritten and the
 * dialog moves on to the next target. CueEdited tracks unsaved typing so Exit and moving a cue can
 * offer or force a save first.
 */
#include "console/editors/cue_editor.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "console/editors/busy_cursor.h"
#include "console/editors/placed_operator.h"
#include "console/engine/console_colours.h"
#include "console/engine/console_state.h"
#include "console/engine/cue_edit.h"
#include "console/engine/cue_file.h"
#include "console/engine/cue_file_restructure.h"
#include "console/engine/loop_file_list.h"
#include "console/engine/playback.h"
#include "console/engine/tavro_utils.h"
#include "platform/message_dialog.h"
#include "platform/pumped_wait.h"

namespace {

// Scene file size divided by this gives its record count; loadsceneClick treats a quotient of zero
// as an empty scene file.
constexpr int kSceneRecordSize = 1110;
// Per-edit sets of accepted typed characters, looked up by object name in eventFilter.
const QString kDecimalKeys = QStringLiteral("0123456789.");
const QString kDigitKeys = QStringLiteral("0123456789");
const QString kTimeCodeKeys = QStringLiteral("0123456789:");

// Shows a warning notice over the given widget, with a Retry button.
void warn(QWidget* parent, const QString& title, const QString& text) {
  Notice m = Notice(title, text, DialogIcon::Warning, NoticeButton::Retry).over(parent);
  showNotice(m);
}

// Converts a stored tick count to seconds text; e.g. 150 ticks at 50 steps per second gives 3.0. A
// zero or negative rate is treated as 1 so the division cannot be by zero.
QString rowSeconds(int ticks, int stepsPerSecond) {
  return secondsText(double(ticks) / double(std::max(stepsPerSecond, 1)));
}

}  // namespace

// Runs pending events so selection and repaint requests made during a save take effect before
// later steps.
void CueEditorHost::processMessages() { pumpEvents(); }

// The window flags give a title bar without a close button, and reject() is empty, so only Exit
// hides the dialog.
TEditCue::TEditCue(CueEditorHost& host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      host_(host) {
  setObjectName("EditCue");
  setWindowTitle("Edit Light Cue");
  setModal(false);
  buildControls();

  // The chooser callbacks are members, and every caller checks that one is set, treating an unset
  // chooser like a cancelled dialog. This one opens a .lcue picker at the current file's folder
  // with that file preselected, and returns an empty string on cancel.
  chooseLoopFile = [this](const QString& initial) {
    QFileDialog dialog(this, "Select Cue file", QFileInfo(initial).absolutePath(), "Cue files (*.lcue)");
    dialog.setDefaultSuffix("lcue");
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!initial.isEmpty()) dialog.selectFile(initial);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().first()
               : QString();
  };
  // Cue colours are stored as BGR ints: the current one is converted for the picker and the choice
  // converted back; a cancelled picker returns no value.
  chooseColour = [this](int current) -> std::optional<int> {
    const QColor c = QColorDialog::getColor(bgr(current), this);
    if (!c.isValid()) return std::nullopt;
    return rgbToBgr(c);
  };
  chooseSceneFile = [this]() {
    QFileDialog dialog(this, "Select the Scene file to load", QString(), "Scene Files (*.scne *.SCNE)");
    dialog.setDefaultSuffix("scne");
    dialog.setFileMode(QFileDialog::ExistingFile);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().first()
               : QString();
  };
}

TEditCue::~TEditCue() {
  // Logs the teardown only when the log level is set to -1.
  if (host_.state().LogLevel == -1) WriteLog("begin Edit Destroy");
}

void TEditCue::buildControls() {
  // Every line edit gets an object name, which eventFilter and check.field lookups both rely on.
  auto edit = [this](const char* name, int maxLength, const QString& hint = QString()) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    e->setToolTip(hint);
    return e;
  };
  cuenum = edit("cuenum", 6);
  cuedesc = edit("cuedesc", 48);
  CueColor = new QPushButton("Cue Color", this);
  CueColor->setObjectName("CueColor");
  CueType = new QComboBox(this);
  CueType->setObjectName("CueType");
  CueType->addItems({"Normal DMX", "Cue is a File", "Followspot alert", "OSC command", "Vq Divuvaz"});
  playpick = new QRadioButton("Play Key / Button", this);
  playpick->setObjectName("playpick");
  playpick->setChecked(true);
  autoplay = new QRadioButton("Auto Play / Follow", this);
  autoplay->setObjectName("autoplay");
  Timepick = new QRadioButton("Time Code:", this);
  Timepick->setObjectName("Timepick");
  // The blank template has 11 characters, matching the hh:mm:ss:ff length limit.
  Timetime = edit("Timetime", 11, "hh:mm:ss:ff");
  Timetime->setText("  :  :  :  ");
  Timetime->setEnabled(false);
  endwait = new QCheckBox("Adv after:", this);
  endwait->setObjectName("endwait");
  advdelay = edit("advdelay", 4, "Auto advance after start");
  loopcue = edit("loopcue", 4, "Non zero creates loop - no dimming");
  loopcue->setText("0");
  loopcnt = edit("loopcnt", 2, "Zero never stops");
  loopcnt->setText("0");
  singlefade = new QCheckBox("Single Fade", this);
  singlefade->setObjectName("singlefade");
  singlefade->setChecked(true);
  waittime = edit("waittime", 4);
  cuetime = edit("cuetime", 5);
  splitfade = new QCheckBox("Split Fade", this);
  splitfade->setObjectName("splitfade");
  sbwaittime = edit("sbwaittime", 4);
  sbfadetime = edit("sbfadetime", 5);
  sdwaittime = edit("sdwaittime", 4);
  sdfadetime = edit("sdfadetime", 5);
  masterfade = new QCheckBox("Master Fade", this);
  masterfade->setObjectName("masterfade");
  mfadewait = edit("mfadewait", 4);
  mfadetime = edit("mfadetime", 5);
  oscsettings = new QGroupBox("OSC Command", this);
  oscsettings->setObjectName("oscsettings");
  osccmd = edit("osccmd", 48, "/OSC address and /command");
  oscaddr = edit("oscaddr", 48, "Address to Send to");
  oscportnum = edit("oscportnum", 48, "Port # to Send to");
  auto* upDown = new QWidget(this);
  upDown->setObjectName("UpDown1");
  upDown->setToolTip("Move the cue Up or Down");
  UpDown1Up = new QToolButton(upDown);
  UpDown1Up->setObjectName("UpDown1Up");
  UpDown1Up->setArrowType(Qt::UpArrow);
  UpDown1Down = new QToolButton(upDown);
  UpDown1Down->setObjectName("UpDown1Down");
  UpDown1Down->setArrowType(Qt::DownArrow);
  auto* upDownLayout = new QVBoxLayout(upDown);
  upDownLayout->setContentsMargins(0, 0, 0, 0);
  upDownLayout->addWidget(UpDown1Up);
  upDownLayout->addWidget(UpDown1Down);
  savescene = new QPushButton("Save &as Scene", this);
  savescene->setObjectName("savescene");
  loadscene = new QPushButton("&Load a Scene", this);
  loadscene->setObjectName("loadscene");
  editsave = new QPushButton("&Save", this);
  editsave->setObjectName("editsave");
  editexit = new QPushButton("&Exit", this);
  editexit->setObjectName("editexit");
  // No button may be a default button, so Enter is never taken by a button; eventFilter turns it
  // into Save instead.
  for (QPushButton* b : {CueColor, savescene, loadscene, editsave, editexit}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }

  auto* grid = new QGridLayout(this);
  int row = 0;
  auto label = [this](const QString& text) { return new QLabel(text, this); };
  grid->addWidget(label("Cue Call:"), row, 0);
  grid->addWidget(cuenum, row, 1);
  grid->addWidget(CueColor, row, 2);
  grid->addWidget(label("Up / Down"), row, 3);
  // The up/down arrows span the first two grid rows.
  grid->addWidget(upDown, row++, 4, 2, 1);
  grid->addWidget(label("Description:"), row, 0);
  grid->addWidget(cuedesc, row++, 1, 1, 3);
  grid->addWidget(label("Cue Type:"), row, 0);
  grid->addWidget(CueType, row++, 1, 1, 2);
  grid->addWidget(playpick, row, 0, 1, 2);
  grid->addWidget(endwait, row, 2);
  grid->addWidget(advdelay, row++, 3);
  grid->addWidget(autoplay, row++, 0, 1, 2);
  grid->addWidget(Timepick, row, 0);
  grid->addWidget(Timetime, row++, 1);
  grid->addWidget(label("Loop back to Cue #:"), row, 0);
  grid->addWidget(loopcue, row, 1);
  grid->addWidget(label("Loop Count:"), row, 2);
  grid->addWidget(loopcnt, row++, 3);
  grid->addWidget(singlefade, row, 0);
  grid->addWidget(label("Wait time:"), row, 1);
  grid->addWidget(waittime, row, 2);
  grid->addWidget(label("Fade time:"), row, 3);
  grid->addWidget(cuetime, row++, 4);
  grid->addWidget(splitfade, row, 0);
  auto* brighter = new QGroupBox("Brighter", this);
  auto* brighterLayout = new QHBoxLayout(brighter);
  brighterLayout->addWidget(sbwaittime);
  brighterLayout->addWidget(sbfadetime);
  auto* dimmer = new QGroupBox("Dimmer", this);
  auto* dimmerLayout = new QHBoxLayout(dimmer);
  dimmerLayout->addWidget(sdwaittime);
  dimmerLayout->addWidget(sdfadetime);
  grid->addWidget(brighter, row, 1, 1, 2);
  grid->addWidget(dimmer, row++, 3, 1, 2);
  grid->addWidget(masterfade, row, 0);
  auto* masterWaitLabel = label("Wait time:");
  masterWaitLabel->setToolTip("File cue or Loop cue");
  grid->addWidget(masterWaitLabel, row, 1);
  grid->addWidget(mfadewait, row, 2);
  grid->addWidget(label("Fade time:"), row, 3);
  grid->addWidget(mfadetime, row++, 4);
  auto* osc = new QGridLayout(oscsettings);
  osc->addWidget(new QLabel("Command:", oscsettings), 0, 0);
  osc->addWidget(osccmd, 0, 1);
  oscaddrLabel = new QLabel("IP Address:", oscsettings);
  osc->addWidget(oscaddrLabel, 1, 0);
  osc->addWidget(oscaddr, 1, 1);
  oscportLabel = new QLabel("Port #:", oscsettings);
  osc->addWidget(oscportLabel, 2, 0);
  osc->addWidget(oscportnum, 2, 1);
  grid->addWidget(oscsettings, row++, 0, 1, 5);
  grid->addWidget(savescene, row, 0);
  grid->addWidget(loadscene, row, 1);
  grid->addWidget(editsave, row, 3);
  grid->addWidget(editexit, row++, 4);
  // Numbers are short: their edits stay narrow so every caption fits beside them.
  for (QLineEdit* e : {cuenum, advdelay, loopcue, loopcnt, waittime, cuetime, sbwaittime, sbfadetime,
                       sdwaittime, sdfadetime, mfadewait, mfadetime})
    e->setFixedWidth(DpiScale(60));
  Timetime->setFixedWidth(DpiScale(90));

  // The command group starts hidden; SetSize shows it for kinds that need it.
  oscsettings->hide();
  fitToContents();

  connect(editsave, &QPushButton::clicked, this, [this] { editsaveClick(); });
  connect(editexit, &QPushButton::clicked, this, &TEditCue::editexitClick);
  connect(CueColor, &QPushButton::clicked, this, &TEditCue::CueColorClick);
  connect(CueType, &QComboBox::activated, this, &TEditCue::CueTypeCloseUp);
  connect(UpDown1Up, &QToolButton::clicked, this, &TEditCue::CueUpDownUpButtonClick);
  connect(UpDown1Down, &QToolButton::clicked, this, &TEditCue::CueUpDownDownButtonClick);
  connect(savescene, &QPushButton::clicked, this, &TEditCue::savesceneClick);
  connect(loadscene, &QPushButton::clicked, this, &TEditCue::loadsceneClick);
  // The three fade boxes act as one radio group: clicking the checked box unchecks it, and
  // setFadeKind checks it again, so exactly one stays checked.
  connect(singlefade, &QCheckBox::clicked, this, [this] { setFadeKind(0); });
  connect(splitfade, &QCheckBox::clicked, this, [this] { setFadeKind(1); });
  connect(masterfade, &QCheckBox::clicked, this, [this] { setFadeKind(2); });
  // The time code edit is usable only while Time Code is chosen.
  for (QRadioButton* r : {playpick, autoplay, Timepick})
    connect(r, &QRadioButton::toggled, this, [this] { Timetime->setEnabled(Timepick->isChecked()); });
  // Filling the fields also fires these, so fillNew and fillFromRow reset CueEdited at their end.
  for (QLineEdit* e : {cuedesc, cuetime, waittime, Timetime, sbfadetime, sbwaittime, sdfadetime, sdwaittime,
                       mfadetime, mfadewait})
    connect(e, &QLineEdit::textChanged, this, [this] { CueEdited = true; });
  // Exact text "0" or empty leaves the fade alone; anything else, e.g. "12", clears the fade to 0.
  // When fillFromRow sets a loop target after the fade, the shown fade for a loop cue therefore
  // becomes 0.
  connect(loopcue, &QLineEdit::textChanged, this, [this](const QString& text) {
    // A loop cue does not dim.
    if (!text.isEmpty() && text != "0") cuetime->setText("0");
  });

  // The dialog sees every key first: Enter in any control saves, and the number edits take only
  // their own characters.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// Only key presses are examined; every other event goes to the base filter.
bool TEditCue::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    editsaveClick();
    return true;
  }
  // Built once on first use; edits not listed here take any key.
  static const std::map<QString, const QString*> allowed = {
      {"cuenum", &kDecimalKeys},     {"Timetime", &kTimeCodeKeys},  {"advdelay", &kDecimalKeys},
      {"loopcue", &kDecimalKeys},    {"loopcnt", &kDigitKeys},      {"waittime", &kDecimalKeys},
      {"cuetime", &kDecimalKeys},    {"sbwaittime", &kDecimalKeys}, {"sbfadetime", &kDecimalKeys},
      {"sdwaittime", &kDecimalKeys}, {"sdfadetime", &kDecimalKeys}, {"mfadewait", &kDecimalKeys},
      {"mfadetime", &kDecimalKeys}};
  const auto it = allowed.find(watched->objectName());
  // A key is dropped if any printable character in its text is outside the edit's set; control
  // characters such as Backspace are below 32 and pass, and keys with no text (arrows) are not
  // checked.
  if (it != allowed.end() && !key->text().isEmpty()) {
    for (QChar c : key->text())
      if (c.unicode() >= 32 && !it->second->contains(c)) return true;  // dropped; Backspace passes
  }
  return QDialog::eventFilter(watched, event);
}

// Escape and other close requests are ignored.
void TEditCue::reject() {
  // The dialog closes through Exit only.
}

void TEditCue::changeEvent(QEvent* event) {
  // Losing activation ends mouse-driven cue list use in the session.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) host_.session().CueListByMouse = false;
  QDialog::changeEvent(event);
}

// Each show of a hidden dialog refills it through FormShow, unless the mode is KeepFields.
void TEditCue::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

// Collects the widgets into the plain fields structure that checkCueEdit and the write use. No cue
// type selected (-1) reads as index 0.
CueEditorFields TEditCue::fields() const {
  CueEditorFields f;
  f.number = cuenum->text();
  f.description = cuedesc->text();
  f.kind = std::max(CueType->currentIndex(), 0);
  // Start mode: 1 auto play, 2 time code, otherwise 0 for play key.
  f.startMode = autoplay->isChecked() ? 1 : Timepick->isChecked() ? 2 : 0;
  f.timeCode = Timetime->text();
  f.advanceAfter = endwait->isChecked();
  f.advanceDelay = advdelay->text();
  f.loopTarget = loopcue->text();
  f.loopCount = loopcnt->text();
  // Timing mode: 1 split, 2 master, otherwise 0 for single fade.
  f.timingMode = splitfade->isChecked() ? 1 : masterfade->isChecked() ? 2 : 0;
  f.wait = waittime->text();
  f.fade = cuetime->text();
  f.brighterWait = sbwaittime->text();
  f.brighterFade = sbfadetime->text();
  f.dimmerWait = sdwaittime->text();
  f.dimmerFade = sdfadetime->text();
  f.masterWait = mfadewait->text();
  f.masterFade = mfadetime->text();
  f.command = osccmd->text();
  f.address = oscaddr->text();
  f.port = oscportnum->text();
  // The loop file key and both colours come from dialog state, not from widgets.
  f.loopFileKey = EditLoopKey;
  f.textColour = CueColour;
  f.followSpotColour = FollowSpotColor;
  return f;
}

// Signals are blocked while the three boxes are set so that checking one cannot re-enter
// setFadeKind.
void TEditCue::setFadeKind(int kind) {
  for (QCheckBox* b : {singlefade, splitfade, masterfade}) b->blockSignals(true);
  singlefade->setChecked(kind == 0);
  splitfade->setChecked(kind == 1);
  masterfade->setChecked(kind == 2);
  for (QCheckBox* b : {singlefade, splitfade, masterfade}) b->blockSignals(false);
}

// Applies the colour to the number, description and fade edits only.
void TEditCue::setTextColours(int colour) {
  for (QLineEdit* e : {cuenum, cuedesc, cuetime}) {
    // Colour 0 is a cue without a colour of its own: its texts take the style's text colour, which
    // the style keeps readable on its own background.
    QPalette p = e->palette();
    p.setColor(QPalette::Text, colour == 0 ? palette().color(QPalette::Text) : bgr(colour));
    e->setPalette(p);
  }
}

// The mode is stored in the session first, because FormShow reads it back from the state to
// capture the target.
void TEditCue::openAs(CueEditorMode mode, const QString& cueNumber) {
  host_.session().EditorMode = mode;
  switch (mode) {
    case CueEditorMode::Add:
      setWindowTitle("Add a New Cue");
      loopcue->setText("0");
      loopcnt->setText("0");
      playpick->setChecked(true);
      endwait->setChecked(false);
      setFadeKind(0);
      // Save as Scene is turned off for a new cue; EditSelected turns it back on. Insert leaves it
      // as it was.
      savescene->setEnabled(false);
      EditCueMode = NewCue;
      cuenum->setText(cueNumber);
      showOrFillAgain();
      break;
    case CueEditorMode::Insert:
      setWindowTitle("Inserting a New Cue");
      // Insert clears the timing and description edits here before filling; Add relies on fillNew
      // to clear them.
      for (QLineEdit* e :
           {cuedesc, cuetime, waittime, advdelay, sbwaittime, sbfadetime, sdwaittime, sdfadetime})
        e->clear();
      loopcue->setText("0");
      loopcnt->setText("0");
      playpick->setChecked(true);
      endwait->setChecked(false);
      setFadeKind(0);
      EditCueMode = NewCue;
      cuenum->setText(cueNumber);
      showOrFillAgain();
      break;
    case CueEditorMode::SaveAs:
      setWindowTitle("Save Cue as ...");
      EditCueMode = SaveSelectedAs;
      // Filling writes the selected cue's number into cuenum, so the requested number must be set
      // after it.
      showOrFillAgain();  // the selected cue's fields, then the new number over its own
      cuenum->setText(cueNumber);
      cuenum->selectAll();
      break;
    case CueEditorMode::EditSelected:
      setWindowTitle("Edit existing Cue");
      cuenum->setText(cueNumber);
      savescene->setEnabled(true);
      EditCueMode = EditSelected;
      showOrFillAgain();
      break;
  }
}

// show() on an already visible dialog raises no show event, so FormShow is called directly and the
// dialog raised.
void TEditCue::showOrFillAgain() {
  if (isVisible()) {
    FormShow();
    raise();
  } else {
    show();
  }
}

void TEditCue::FormShow() {
  // KeepFields is set by the scene buttons so the show that follows a scene dialog keeps what was
  // typed; it stays until openAs picks another mode.
  if (EditCueMode == KeepFields) return;
  // Filling takes the cue the dialog now shows; Save writes to it.
  target_ = captureCueEditTarget(host_.state(), host_.state().EditorMode, host_.cueListRow());
  if (EditCueMode == NewCue) {
    fillNew();
  } else if (EditCueMode == EditSelected || EditCueMode == SaveSelectedAs) {
    // A target not found in the tables (row below 1) leaves the fields as they were.
    if (const int row = host_.state().Cues.rowOf(target_.cue); row >= 1) fillFromRow(row);
  }
}

void TEditCue::fillNew() {
  const ConsoleState& S = host_.state();
  for (QLineEdit* e : {cuedesc, waittime, sbwaittime, sbfadetime, sdwaittime, sdfadetime, mfadewait,
                       mfadetime, advdelay, osccmd})
    e->clear();
  // A new cue starts with the console's default fade time and an empty wait.
  cuetime->setText(QString::number(S.FadeTime));
  EditLoopKey = 0;
  editsave->setEnabled(true);
  CueColour = 0;
  // New cues start as normal DMX with no loop file, no colour of their own and the default follow
  // spot colour; the playback follow-spot flag is cleared to match.
  FollowSpotColor = 0x00FF00;
  host_.playback().setFollowSpotCue(false);
  CueType->setCurrentIndex(kCueNormalDmx);
  CueType->setToolTip(QString());
  SetSize();
  // OSC address and port are prefilled from the console settings so an OSC cue needs only its
  // command.
  oscaddr->setText(S.OSCHost);
  oscportnum->setText(S.OSCSend);
  playpick->setChecked(true);
  cuenum->setFocus();
  CueEdited = false;
}

void TEditCue::fillFromRow(int row) {
  const ConsoleState& S = host_.state();
  const CueTables& t = S.Cues;
  // Reads column c of the given row from the cue tables.
  auto col = [&t, row](int c) { return t.CueTable[c][row]; };
  cuedesc->setText(t.description(row));
  cuenum->setText(cueNumberText(col(CueColumn::Number)));
  CueColour = col(CueColumn::RowColour);
  const int sps = S.StepsPerSecond;
  QLineEdit* single[] = {waittime, cuetime};
  QLineEdit* split[] = {sbwaittime, sbfadetime, sdwaittime, sdfadetime};
  QLineEdit* master[] = {mfadewait, mfadetime};
  const int mode = col(CueColumn::TimingMode);
  // Timing modes other than 1 and 2 are shown as single fade.
  setFadeKind(mode == 1 || mode == 2 ? mode : 0);
  // All timing edits are cleared first so only the stored mode's edits show values.
  for (QLineEdit* e : single) e->clear();
  for (QLineEdit* e : split) e->clear();
  for (QLineEdit* e : master) e->clear();
  if (mode == 1) {
    sbfadetime->setText(rowSeconds(col(CueColumn::FadeUpTicks), sps));
    sbwaittime->setText(rowSeconds(col(CueColumn::UpDelayTicks), sps));
    sdfadetime->setText(rowSeconds(col(CueColumn::FadeDownTicks), sps));
    sdwaittime->setText(rowSeconds(col(CueColumn::DownDelayTicks), sps));
  } else if (mode == 2) {
    // Master fade reads the fade-down and down-delay columns; single fade reads the fade-up and
    // up-delay columns.
    mfadetime->setText(rowSeconds(col(CueColumn::FadeDownTicks), sps));
    mfadewait->setText(rowSeconds(col(CueColumn::DownDelayTicks), sps));
  } else {
    cuetime->setText(rowSeconds(col(CueColumn::FadeUpTicks), sps));
    waittime->setText(rowSeconds(col(CueColumn::UpDelayTicks), sps));
  }
  // The advance delay is stored in tenths of a second: 25 becomes 2.5 seconds.
  advdelay->setText(secondsText(col(CueColumn::AdvanceDelay) / 10.0));
  switch (col(CueColumn::StartMode)) {
    case 1:
      autoplay->setChecked(true);
      break;
    case 2:
      Timepick->setChecked(true);
      break;
    default:
      playpick->setChecked(true);
      break;
  }
  // The time code is shown only for a time code start; otherwise the edit is emptied.
  Timetime->setText(col(CueColumn::StartMode) == 2 ? TCtoStr(col(CueColumn::TimeCode)) : QString());
  endwait->setChecked(col(CueColumn::AdvanceAfter) == 1);
  loopcue->setText(cueNumberText(col(CueColumn::LoopTarget)));
  loopcnt->setText(QString::number(col(CueColumn::LoopCount)));
  const int kind = col(CueColumn::CueKind);
  // A stored kind outside the combo's range leaves no type selected, and SetSize then leaves the
  // layout as it is.
  CueType->setCurrentIndex(kind >= 0 && kind < CueType->count() ? kind : -1);
  if (kind == kCueOscCommand) {
    osccmd->setText(t.messageText(row));
    oscaddr->setText(t.host(row));
    oscportnum->setText(QString::number(col(CueColumn::Port)));
  } else if (kind == kCueCompanionMessage) {
    osccmd->setText(t.messageText(row));
  }
  // The follow spot colour is read from the same row colour column as the cue colour.
  FollowSpotColor = col(CueColumn::RowColour);
  // Only a file cue keeps its loop file key; the tooltip shows LoopFileName as it stands in the
  // dialog.
  if (kind == kCueIsAFile) {
    EditLoopKey = col(CueColumn::LoopFileKey);
    CueType->setToolTip(LoopFileName);
  } else {
    EditLoopKey = 0;
    CueType->setToolTip(QString());
  }
  SetSize();
  editsave->setEnabled(true);
  cuenum->setFocus();
  CueEdited = false;
}

// Relies on the combo order: kinds up to the follow spot alert have no command group, later ones
// show it, and only the OSC kind shows address and port.
void TEditCue::SetSize() {
  const int kind = CueType->currentIndex();
  if (kind < 0) return;
  if (kind <= kCueFollowspotAlert) {
    oscsettings->hide();
    fitToContents();
    return;
  }
  oscsettings->show();
  const bool osc = kind == kCueOscCommand;
  oscsettings->setTitle(osc ? "OSC Command" : "Vq Divuvaz Command");
  for (QWidget* w : std::initializer_list<QWidget*>{oscaddr, oscportnum, oscaddrLabel, oscportLabel})
    w->setVisible(osc);
  fitToContents();
}

// Invalidating and re-activating the layout makes the size hint reflect widgets just shown or
// hidden before the fixed size is set.
void TEditCue::fitToContents() {
  // The dialog is as large as what it shows (at least its design width): no caption is cut and no
  // empty band is left, whatever the fonts; the command group adds its own height.
  layout()->invalidate();
  layout()->activate();
  const QSize hint = layout()->totalSizeHint();
  setFixedSize(std::max(DpiScale(422), hint.width()), hint.height());
}

// Runs only on a user's choice in the combo; setCurrentIndex calls do not reach it. The
// follow-spot flag is set before FSCue reads it.
void TEditCue::CueTypeCloseUp(int kind) {
  host_.playback().setFollowSpotCue(kind == kCueFollowspotAlert);
  if (kind == kCueFollowspotAlert) FSCue();
  SetSize();
  if (kind == kCueIsAFile) cueisafile();
  // A former file cue stops being one in the record the next Save writes; the cue tables keep
  // the file's record until then, so leaving without saving leaves the cue a file cue.
  if (kind == kCueNormalDmx) EditLoopKey = 0;
}

// For a follow spot cue the texts take the follow spot colour and the prompter is started;
// otherwise they return to the cue colour.
void TEditCue::FSCue() {
  CueEdited = true;
  if (host_.playback().followSpotCue()) {
    setTextColours(FollowSpotColor);
    host_.startPrompter();
  } else {
    setTextColours(CueColour);
  }
}

// A colour equal to the description's background is refused, compared in BGR form, since the text
// would be invisible.
void TEditCue::CueColorClick() {
  const std::optional<int> chosen = chooseColour ? chooseColour(CueColour) : std::nullopt;
  if (!chosen) return;
  if (*chosen == rgbToBgr(cuedesc->palette().color(QPalette::Base))) {
    warn(this, "Invisible Setting", "Text color selected is the same as the Background.");
    return;
  }
  CueColour = *chosen;
  CueEdited = true;
  setTextColours(CueColour);
  // While the cue is a follow spot alert the chosen colour also becomes its follow spot colour.
  if (host_.playback().followSpotCue()) FollowSpotColor = CueColour;
}

// Takes the first free key from the cue list's loop file list; 0 means no key is free.
int TEditCue::FindLoopindex() {
  LoopFileList list(host_.state().CueFileName);
  EditLoopKey = list.findFreeKey();
  return EditLoopKey;
}

// Asks for a cue file for this cue. A cancelled choice beeps and changes nothing.
void TEditCue::cueisafile() {
  LoopFileList list(host_.state().CueFileName);
  const QString initial = EditLoopKey > 0 ? list.fileOf(EditLoopKey) : QString();
  const QString chosen = chooseLoopFile ? chooseLoopFile(initial) : QString();
  if (chosen.isEmpty()) {
    QApplication::beep();
    return;
  }
  // The extension is taken only from a dot after the last slash, so "/a.b/loop" has none and is
  // handled like a non-.lcue choice.
  const int slash = chosen.lastIndexOf('/');
  const int dot = chosen.lastIndexOf('.');
  const QString extension = dot > slash ? chosen.mid(dot).trimmed() : QString();
  if (extension == ".lcue") {
    // An existing key is reused; only a cue without one needs a free key.
    if (EditLoopKey == 0 && FindLoopindex() == 0) {
      // Every key holds a file: the cue cannot become a file cue.
      CueType->setCurrentIndex(kCueNormalDmx);
      SetSize();
      Notice m = Notice("Too many Cue Files",
                        "A cue list can use at most 20 Cue Files. Remove one from a cue first.",
                        DialogIcon::Information)
                     .over(this);
      showNotice(m);
      return;
    }
    LoopFileName = chosen;
    // Records the file against the key in the cue list's loop file list.
    list.setFile(EditLoopKey, chosen);
    CueType->setToolTip(LoopFileName);
  } else {
    LoopFileName = chosen;
    // Any other file type is not a cue file: the key's entry is cleared, the key dropped, and the
    // type set back to normal DMX.
    list.setFile(EditLoopKey, QString());
    EditLoopKey = 0;
    Notice m = Notice("Cue File removed", "Cue is no longer a File.", DialogIcon::Information).over(this);
    showNotice(m);
    CueType->setCurrentIndex(kCueNormalDmx);
    SetSize();
  }
  CueEdited = true;
}

// Puts back the ShowProgress setting saved before editing, once; the optional is emptied so a
// second call does nothing.
void TEditCue::restoreShowProgress() {
  if (!ShowProgressBeforeEdit) return;
  host_.settings().ShowProgress = *ShowProgressBeforeEdit;
  ShowProgressBeforeEdit.reset();
}

bool TEditCue::editsaveClick() {
  // Every check happens before the file is touched; a refused save keeps the dialog open with what
  // was typed.
  const ConsoleState& S = host_.state();
  CueEdit edit;
  edit.fields = fields();
  // A failed check names the offending edit by object name so focus can go to it.
  const CueEditCheck check = checkCueEdit(edit.fields, host_.settings());
  if (!check.ok) {
    warn(this, check.title, check.text);
    if (auto* field = findChild<QLineEdit*>(check.field)) field->setFocus();
    return false;
  }
  edit.target = target_;
  // InsertAfter equal to 1 means insert before the target row.
  edit.insertBefore = InsertAfter == 1;
  edit.recordedRow = RecordedCue;

  // The commands that waited while the dialog was open run once the cue is written and selected.
  struct HeldWhileSaving {
    CueEditorHost& host;
    explicit HeldWhileSaving(CueEditorHost& h) : host(h) { host.holdRemoteCommands(true); }
    ~HeldWhileSaving() { host.holdRemoteCommands(false); }
  } held(host_);
  // The dialog is hidden before the write, so after a failed write it stays hidden; editexitClick
  // uses isVisible to tell this from a refused check.
  hide();
  BusyCursor busy;
  // Channel levels are read per channel through the host's level edit text.
  edit.levels = cueEditorLevels(S, [this](int ch) { return host_.levelEditText(ch); });
  PlacedOperator questions(host_.questions(), parentWidget());
  const CueEditOutcome outcome = host_.applyCueEdit(edit, questions);
  // Any outcome other than Written ends here without changing the target or the selection.
  if (outcome.result != CueEditResult::Written) return false;
  if (target_.mode != CueEditorMode::EditSelected) setWindowTitle("Edit an existing Cue");
  if (edit.fields.startMode == 2) host_.setTimecodeGo(outcome.record.timeCode);

  host_.cuesWritten(outcome.change);
  // Later saves go to the target that follows the written cue in the updated tables.
  target_ = nextCueEditTarget(outcome, S.Cues);
  CueEdited = false;
  host_.playback().editingEnded();
  restoreShowProgress();
  const int row = outcome.row;
  // S refers to the host's state, so CueCount here is the count after the write. The list scrolls
  // four rows past the cue, capped at the last cue: row 10 of 12 scrolls to 12.
  if (row <= S.Cues.CueCount) {
    host_.selectCue(row);
    if (row > 1) host_.scrollCueListTo(std::min(row + 4, S.Cues.CueCount));
  }
  host_.processMessages();
  // The busy cursor is released before the timed backup runs.
  busy.release();
  host_.timedBackup();
  host_.playback().setRecordPending(false);
  return true;
}

void TEditCue::CueUpDownUpButtonClick() { Movecueup(); }
void TEditCue::CueUpDownDownButtonClick() { Movecuedown(); }
void TEditCue::Movecueup() { moveCue(-1); }
void TEditCue::Movecuedown() { moveCue(+1); }

// direction is -1 for up and +1 for down.
void TEditCue::moveCue(int direction) {
  const ConsoleState& S = host_.state();
  // Both the row and its destination must lie within 1..CueCount: with 5 cues, row 5 cannot move
  // down and row 1 cannot move up.
  auto movable = [&S, direction](int row) {
    return row >= 1 && row <= S.Cues.CueCount && row + direction >= 1 && row + direction <= S.Cues.CueCount;
  };
  if (movable(S.Rows.CurrentCue())) {
    BusyCursor busy;
    if (CueEdited) {
      // Unsaved typing is saved before the move, and events are pumped for 25 so the save's
      // selection settles.
      editsaveClick();
      host_.waitPumped(25);
    }
    // A click taken during a wait moves the cue selected then, so the tables are read and the moved
    // cue selected before the wait, and the row is taken after it: two quick clicks move the cue two
    // places.
    const int row = S.Rows.CurrentCue();
    if (movable(row)) {
      // The cue the dialog is on moves with its record: the reading that follows carries it along.
      const CueRestructureResult swapped = swapCueRecords(host_.cueFile(), row - 1, row + direction - 1);
      // The list is cleared and re-read from the swap's change, then the moved cue is selected at
      // its new row.
      host_.clearCueList();
      host_.cuesWritten(swapped.change);
      // The moved cue's new row is selected.
      if (row + direction <= S.Cues.CueCount) host_.selectCue(row + direction);
      host_.waitPumped(25);
      show();
    }
  }
  // Save is turned off after every move attempt, whether or not a cue moved.
  editsave->setEnabled(false);
}

void TEditCue::savesceneClick() {
  // KeepFields keeps the dialog's fields when it is shown again after the scene dialog.
  EditCueMode = KeepFields;
  SceneDialogRequest r;
  r.buttonCaption = "Save";
  r.buttonHint = "Save this scene to the list as Name:";
  r.promptLabel = "Name:";
  r.name = cuedesc->text();
  // The scene is offered under the cue's description as its name, with the bump key cleared.
  r.clearBumpKey = true;
  host_.showSceneDialog(r);
}

void TEditCue::loadsceneClick() {
  const QString sceneFile = host_.state().SceneFile;
  // The offer is made only when the scene file exists and holds less than one full record; a
  // missing file or unset name skips it.
  if (!sceneFile.isEmpty() && QFileInfo(sceneFile).isFile() &&
      QFileInfo(sceneFile).size() / kSceneRecordSize == 0) {
    Question m = Question("Scene file is Empty", "Would you like to load a scene file from another cue list?",
                          DialogIcon::Confirmation, Answers::YesNo)
                     .over(this);
    if (showMessage(m) == DialogResult::Yes) {
      const QString other = chooseSceneFile ? chooseSceneFile() : QString();
      if (!other.isEmpty() && QFileInfo(other).isFile()) {
        // The chosen scene file is copied over this list's scene file, and the scene list is
        // re-read.
        CopyFileStream(other, sceneFile);
        host_.readSceneList();
      }
    }
  }
  EditCueMode = KeepFields;
  SceneDialogRequest r;
  r.promptLabel = "Load:";
  r.buttonCaption = "Load";
  r.dialogHint = "Load this scene into the list";
  // When editing an existing cue, the load overwrites the current channel settings, so the button
  // says so.
  if (host_.session().EditorMode == CueEditorMode::EditSelected) {
    r.buttonCaption = "Overwrite";
    r.buttonHint = "Overwrite the current channel settings with this scene";
  }
  host_.showSceneDialog(r);
  host_.focusCueList();
}

void TEditCue::editexitClick() {
  const ConsoleState& S = host_.state();
  CueFile& file = host_.cueFile();
  // The cue count comes from the open file, or from the tables' record count when the file is
  // closed.
  if ((file.isOpen() ? file.count() : S.Cues.CueFileRecords) == 0) {
    Question m = Question("Empty Cue list",
                          "Without at least one cue, the file will not be created or saved. Add a cue?",
                          DialogIcon::Confirmation, Answers::YesNo)
                     .over(this);
    // Yes returns to editing with the dialog kept on top.
    if (showMessage(m) == DialogResult::Yes) {
      host_.restoreStayOnTop();
      return;
    }
    const QString path = file.path().isEmpty() ? S.CueFileName : file.path();
    file.close();
    // Only a file with nothing in it goes: one holding part of a cue is damaged, not empty.
    if (QFileInfo(path).size() == 0) QFile::remove(path);
  }
  if (CueEdited) {
    Question m =
        Question("Cue content change", "Save the cue changes?", DialogIcon::Confirmation, Answers::YesNo)
            .beside(this, QPoint(40, 200));
    // A refused check leaves the dialog visible and keeps it open; a write that did not happen
    // leaves it hidden, so exit goes on.
    if (showMessage(m) == DialogResult::Yes && !editsaveClick() && isVisible())
      return;  // refused: keep the typing
  }
  // Exiting ends editing in playback and the session, restores ShowProgress and returns focus to
  // the cue list.
  CueEdited = false;
  host_.session().CueListByMouse = false;
  host_.playback().editingEnded();
  restoreShowProgress();
  hide();
  host_.focusCueList();
  host_.playback().setRecordPending(false);
}
