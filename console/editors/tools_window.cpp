/*
 * Builds and drives the console's service dialog: a read-only trace log, an interface list, a
 * message line, a grid of fixture-map buttons, five map fields and an Art-Net row. Every call into
 * the rest of the console goes through the InspectionHost callbacks, and each callback is checked
 * for being set before use. Map operations first close the host's map handle and pump events, then
 * call a fixture_tools function on S.FixtureMapFile. Failures other than a refusal go to the
 * host's exception handler, and after a change the map and the channel hints are reloaded. Showing
 * the window raises the settings' log level and places it; closing ends any DMX read, drops the
 * level and stores the geometry.
 */
#include "console/editors/tools_window.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "console/editors/window_placement.h"
#include "console/engine/console_state.h"
#include "console/engine/tavro_utils.h"
#include "console/patch/fixture_map.h"
#include "platform/clock.h"
#include "platform/message_dialog.h"

namespace {

// The Read DMX In caption also holds the read's state: Button7Click, FormClose and dmxTimerTimer
// compare it with kReading to learn whether a read is running.
constexpr auto kReading = "Reading...";
constexpr auto kReadDmxIn = "Read DMX In";
// How long a poll waits for the first reply, and the step of its wait.
constexpr int kPollWaitMs = 5000;
constexpr int kPollStepMs = 10;

// Makes one map field of at most four characters. The validator refuses any keystroke the pattern
// cannot match, and {0,4} lets a field stay empty. The validator is parented to the edit, so it is
// deleted with it.
QLineEdit* numberEdit(QWidget* parent, const QString& hint, const QString& pattern) {
  auto* e = new QLineEdit(parent);
  e->setMaxLength(4);
  e->setToolTip(hint);
  e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
  e->setMaximumWidth(60);
  return e;
}

}  // namespace

// A tool window kept above the others, with only title and close controls. The timer is made on
// the given clock before build(), because build() sets its interval and connects its timeout.
Ttools::Ttools(const ConsoleState& state, ConsoleSettings& settings, InspectionHost host, Clock& clock,
               QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      S(state),
      settings_(settings),
      host_(std::move(host)) {
  setObjectName("tools");
  setWindowTitle("Inspection Tool");
  dmxTimer = new ClockTimer(clock, this);
  build();
}

Ttools::~Ttools() {
  // Logs only when the state's LogLevel is -1.
  if (S.LogLevel == -1) WriteLog("begin Tool Destroy");
}

// From top to bottom: the log, which takes all spare height through stretch 1, then the interface
// list, the key and memory row, the message row, the button grid, the map fields and the Art-Net
// group.
void Ttools::build() {
  auto* top = new QVBoxLayout(this);
  Memo1 = new QTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setAcceptRichText(false);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The trace lines never stop while logging is on: the oldest lines go.
  Memo1->document()->setMaximumBlockCount(kMaxLogLines);
  top->addWidget(Memo1, 1);

  // The interfaces found have a row of their own, as wide as the tool, so that a name such as
  // "/dev/ttyUSB0 - DMX USB PRO" is seen whole; the key and the memory figure go below it. Neither
  // the names nor the figure make the tool wider than its designed size.
  devList = new QComboBox(this);
  devList->setObjectName("devList");
  // The hint is taken while the box is still empty, before any interface name is added.
  devList->setMinimumWidth(devList->minimumSizeHint().width());
  top->addWidget(devList);
  auto* row1 = new QHBoxLayout;
  row1->addWidget(new QLabel("Key Pressed: ", this));
  keyp = new QLabel(this);
  keyp->setObjectName("keyp");
  row1->addWidget(keyp);
  row1->addStretch(1);
  row1->addWidget(new QLabel("Memory:", this));
  mem = new QLabel(this);
  mem->setObjectName("mem");
  row1->addWidget(mem);
  top->addLayout(row1);

  auto* row2 = new QHBoxLayout;
  Mesg = new QLineEdit(this);
  Mesg->setObjectName("Mesg");
  Mesg->setMaxLength(255);
  IPconnect = new QPushButton("Send", this);
  Button1 = new QPushButton("Clear", this);
  row2->addWidget(Mesg, 1);
  row2->addWidget(IPconnect);
  row2->addWidget(Button1);
  top->addLayout(row2);

  auto* buttons = new QGridLayout;
  Button2 = new QPushButton("Read Fmap", this);
  Button3 = new QPushButton("New Fmap", this);
  Button4 = new QPushButton("Read Fixtures", this);
  Button5 = new QPushButton("Reset Warmup", this);
  Button5->setToolTip("Set Warmup for non-LED");
  Button6 = new QPushButton("Rebuild Hints", this);
  btnRebuild = new QPushButton("Rebuild Fmap", this);
  Button7 = new QPushButton(kReadDmxIn, this);
  Button7->setToolTip("Enable Read timer");
  QPushButton* grid[] = {Button2, Button3, Button4, Button5, Button6, btnRebuild, Button7};
  // Seven buttons fill four columns: i / 4 gives the row and i % 4 the column. For example,
  // Button6 (i = 4) lands at row 1, column 0, and Button7 (i = 6) at row 1, column 2.
  for (int i = 0; i < 7; ++i) buttons->addWidget(grid[i], i / 4, i % 4);
  top->addLayout(buttons);

  // The map fields in two rows, so that the window keeps its designed width.
  auto* fields = new QGridLayout;
  fmrec = numberEdit(this, "Address to be changed", "[0-9]{0,4}");
  fmaddr = numberEdit(this, "Starting address of fixture", "[0-9]{0,4}");
  // The minimum may be negative (-1 marks a fixture channel without a floor).
  fmmin = numberEdit(this, "Lowest value of Dim", "[0-9-]{0,4}");
  fmvalue = numberEdit(this, "Fixture #", "[0-9]{0,4}");
  fmcolor = numberEdit(this, "Color #", "[0-9]{0,4}");
  const std::pair<const char*, QLineEdit*> labelled[] = {
      {"DMX addr:", fmrec}, {"Start:", fmaddr}, {"Dim:", fmmin}, {"Fixture:", fmvalue}, {"Color:", fmcolor}};
  int at = 0;
  for (const auto& [caption, edit] : labelled) {
    // Each entry takes a label column and an edit column, three pairs to a row. Fixture: (at = 3)
    // goes to row 1, columns 0 and 1, and Color: (at = 4) to columns 2 and 3. That leaves columns
    // 4 and 5 of row 1 for Write and Read.
    fields->addWidget(new QLabel(caption, this), at / 3, 2 * (at % 3));
    fields->addWidget(edit, at / 3, 2 * (at % 3) + 1);
    ++at;
  }
  BitBtn1 = new QPushButton("Write", this);
  BitBtn2 = new QPushButton("Read", this);
  auto* readWrite = new QHBoxLayout;
  readWrite->addWidget(BitBtn1);
  readWrite->addWidget(BitBtn2);
  fields->addLayout(readWrite, 1, 4, 1, 2);
  top->addLayout(fields);

  auto* art = new QGroupBox("Art-Net", this);
  auto* artRow = new QHBoxLayout(art);
  BitBtn3 = new QPushButton("Poll", art);
  NetList = new QComboBox(art);
  NetList->setObjectName("NetList");
  // Editable, so an address can be typed when no node answered; Pick 1 and Pick 2 take its current
  // text.
  NetList->setEditable(true);
  BitBtn4 = new QPushButton("Pick 1", art);
  BitBtn4->setToolTip("Controller for Universe 1");
  BitBtn5 = new QPushButton("Pick 2", art);
  BitBtn5->setToolTip("Controller for Universe 2");
  artRow->addWidget(BitBtn3);
  artRow->addWidget(NetList, 1);
  artRow->addWidget(BitBtn4);
  artRow->addWidget(BitBtn5);
  top->addWidget(art);

  // On its first timeout dmxTimerTimer stops the timer and ends the read, so a read lasts at most
  // one 50 ms interval.
  dmxTimer->setInterval(50);

  connect(IPconnect, &QPushButton::clicked, this, &Ttools::IPconnectClick);
  connect(Button1, &QPushButton::clicked, this, &Ttools::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &Ttools::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &Ttools::Button3Click);
  connect(Button4, &QPushButton::clicked, this, &Ttools::Button4Click);
  connect(Button5, &QPushButton::clicked, this, &Ttools::Button5Click);
  connect(Button6, &QPushButton::clicked, this, &Ttools::Button6Click);
  connect(Button7, &QPushButton::clicked, this, &Ttools::Button7Click);
  connect(btnRebuild, &QPushButton::clicked, this, &Ttools::btnRebuildClick);
  connect(BitBtn1, &QPushButton::clicked, this, &Ttools::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &Ttools::BitBtn2Click);
  connect(BitBtn3, &QPushButton::clicked, this, &Ttools::BitBtn3Click);
  connect(BitBtn4, &QPushButton::clicked, this, &Ttools::BitBtn4Click);
  connect(BitBtn5, &QPushButton::clicked, this, &Ttools::BitBtn5Click);
  connect(dmxTimer, &ClockTimer::timeout, this, &Ttools::dmxTimerTimer);
  // With no auto-default button, pressing Enter in the message line or a map field clicks nothing.
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
}

void Ttools::Display(const QString& text) {
  QTextCursor c(Memo1->document());
  c.movePosition(QTextCursor::End);
  // A block is added only when the log already has text, so the first line has no empty line above
  // it.
  if (!Memo1->document()->isEmpty()) c.insertBlock();
  // Plain lines take the log's own text colour, which every window style keeps readable on the
  // log's background.
  c.insertText(text, QTextCharFormat());
}

// Writes one dump line as consecutive runs. A fresh format for each piece keeps one piece's red
// from carrying over to the next.
void Ttools::appendPieces(const fixture_tools::DumpLine& line) {
  QTextCursor c(Memo1->document());
  c.movePosition(QTextCursor::End);
  if (!Memo1->document()->isEmpty()) c.insertBlock();
  for (const fixture_tools::DumpPiece& p : line) {
    QTextCharFormat f;
    if (p.red) f.setForeground(Qt::red);
    c.insertText(p.text, f);
  }
}

QStringList Ttools::logLines() const {
  QStringList lines;
  // An empty document still has one empty block; returning early gives an empty list instead of
  // one empty string.
  if (Memo1->document()->isEmpty()) return lines;
  for (QTextBlock b = Memo1->document()->begin(); b.isValid(); b = b.next()) lines << b.text();
  return lines;
}

void Ttools::clearLog() {
  Memo1->clear();
  // The host's own copy of the trace lines is cleared along with the memo.
  if (host_.clearLog) host_.clearLog();
}

void Ttools::showKey(int key) { keyp->setText(QString::number(key)); }

void Ttools::refreshDevices() {
  // Clearing first keeps the list from growing on each refresh; the host's index is applied only
  // after the refill.
  devList->clear();
  if (host_.deviceList) devList->addItems(host_.deviceList());
  if (host_.selectedDevice) devList->setCurrentIndex(host_.selectedDevice());
}

void Ttools::nodeAdded(const QString& address) {
  // An address already listed is skipped, so a node reported twice appears once.
  if (NetList->findText(address) < 0) NetList->addItem(address);
}

void Ttools::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void Ttools::FormShow() {
  // Resetting closing_ lets FormClose run again for this showing.
  closing_ = false;
  placeWindow(*this, QRect(S.toolsLeft, S.toolsTop, S.toolsWidth, S.toolsHeight), parentWidget());
  // Stays 1 while the window is shown; FormClose sets it back to 0.
  settings_.LogLevel = 1;
  refreshDevices();
  // With DmxConnection 2 the node list's edit text starts at ArtNode1.
  if (S.DmxConnection == 2) NetList->setEditText(S.ArtNode1);
  if (host_.processMemory) mem->setText(QString::number(host_.processMemory()) + " bytes");
}

void Ttools::closeEvent(QCloseEvent* event) {
  QDialog::closeEvent(event);
  FormClose();
}

void Ttools::done(int result) {
  // closeEvent and done() both reach FormClose. The closing_ flag makes the second call return at
  // once, so the read is not toggled back on and the geometry is stored once.
  FormClose();
  QDialog::done(result);
}

void Ttools::FormClose() {
  if (closing_) return;
  closing_ = true;
  dmxTimer->stop();
  // A read still running is ended, so the link does not keep taking replies for the tool.
  if (Button7->text() == kReading) Button7Click();
  settings_.LogLevel = 0;
  storeGeometry();
}

void Ttools::storeGeometry() {
  // The widget geometry, without the frame, is what placeWindow takes back on the next showing.
  const QRect r = clientRect(*this);
  settings_.toolsTop = r.y();
  settings_.toolsLeft = r.x();
  settings_.toolsWidth = r.width();
  settings_.toolsHeight = r.height();
}

void Ttools::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Geometry is stored only when the window loses activation while still visible; hiding it does
  // not count here.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible()) FormDeactivate();
}

void Ttools::FormDeactivate() { storeGeometry(); }

void Ttools::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  FormHide();
}

void Ttools::FormHide() {
  if (host_.focusCueList) host_.focusCueList();
}

void Ttools::IPconnectClick() {
  // The text is sent as Latin-1 with CR LF appended.
  if (host_.sendFollowSpot) host_.sendFollowSpot(Mesg->text().toLatin1() + "\r\n");
}

void Ttools::Button1Click() { clearLog(); }

// The caption decides the direction. Starting sets the caption, sets the link's reading flag,
// sends one four-byte widget request and starts the timer. Stopping undoes these in reverse with a
// different request. The explicit length 4 keeps the zero bytes that end each request.
void Ttools::Button7Click() {
  if (Button7->text() != kReading) {
    Button7->setText(kReading);
    if (host_.setReadingDmxIn) host_.setReadingDmxIn(true);
    if (host_.sendWidgetCommand) host_.sendWidgetCommand(QByteArray("\x08\x01\x00\x00", 4));
    dmxTimer->start();
    return;
  }
  dmxTimer->stop();
  Button7->setText(kReadDmxIn);
  // Only a D2XX device has anything to reset.
  if (host_.hasD2xxDevice && host_.hasD2xxDevice() && host_.resetD2xx) host_.resetD2xx();
  if (host_.sendWidgetCommand) host_.sendWidgetCommand(QByteArray("\x06\x01\x00\x00", 4));
  if (host_.setReadingDmxIn) host_.setReadingDmxIn(false);
}

void Ttools::dmxTimerTimer() {
  // Stopped first so it fires only once. The caption check keeps a read already ended by hand from
  // being started again.
  dmxTimer->stop();
  if (Button7->text() == kReading) Button7Click();
}

void Ttools::report(const PatchFileResult& r) {
  // Refused results are dropped silently. Any other failure passes its error text to the handler,
  // and nothing happens when there is no handler.
  if (!r.ok() && r.status != PatchFileResult::Status::Refused && host_.exceptionHandler)
    host_.exceptionHandler(r.error);
}

void Ttools::mapChanged() {
  // The map is reloaded before the hints are refreshed, because the hints are rebuilt from the
  // patch and the map.
  if (host_.reloadFixtureMap) host_.reloadFixtureMap();
  if (host_.refreshChannelHints) host_.refreshChannelHints();
}

namespace {
// Closes the host's map handle, then pumps events for ms milliseconds before a fixture_tools call
// opens the file.
void closeAndWait(const InspectionHost& host, int ms) {
  if (host.closeMapFile) host.closeMapFile();
  if (host.waitPumped) host.waitPumped(ms);
}
}  // namespace

void Ttools::Button2Click() {
  closeAndWait(host_, 250);
  fixture_tools::MapRecords records;
  const PatchFileResult r = fixture_tools::readMapRecords(S.FixtureMapFile, records);
  // A failed read leaves the log as it was; the log is cleared only once the records are in hand.
  if (!r.ok()) return report(r);
  clearLog();
  // Each record's lines carry its index as a prefix; record 3's lines begin "FMap[3] ".
  for (int i = 0; i < kFixtureMapRecords; ++i)
    for (const auto& line :
         fixture_tools::dumpRecord("FMap[" + QString::number(i) + "] ", records[size_t(i)], S.MaxChannels))
      appendPieces(line);
}

void Ttools::BitBtn1Click() {
  // Every field is checked before the map is touched; a refused Write changes nothing.
  const auto entry = fixture_tools::parseAddressEntry(fmrec->text(), fmaddr->text(), fmmin->text(),
                                                      fmvalue->text(), fmcolor->text(), S.MaxChannels);
  if (!entry) return;
  closeAndWait(host_, 250);
  const PatchFileResult r = fixture_tools::writeAddress(S.FixtureMapFile, *entry);
  if (!r.ok()) return report(r);
  // Start and fixture are emptied after a write, while DMX address, dim and colour stay for the
  // next entry.
  fmaddr->clear();
  fmvalue->clear();
  mapChanged();
}

void Ttools::BitBtn2Click() {
  const auto address = fixture_tools::parseAddress(fmrec->text());
  if (!address) return;
  closeAndWait(host_, 250);
  // Zero-initialised, so slots the read leaves alone show 0. Only the first four are shown: start,
  // dim, fixture and colour.
  std::array<int16_t, kFixtureMapRecords> values{};
  const PatchFileResult r = fixture_tools::readAddress(S.FixtureMapFile, *address, values);
  if (!r.ok()) return report(r);
  fmaddr->setText(QString::number(values[0]));
  fmmin->setText(QString::number(values[1]));
  fmvalue->setText(QString::number(values[2]));
  fmcolor->setText(QString::number(values[3]));
}

void Ttools::Button3Click() {
  Question ask =
      Question("Warning",
               "Just a reminder - this will create an all new file. Your current fixtures will be gone.",
               DialogIcon::Warning, Answers::OkCancel)
          .over(this);
  // Anything but OK leaves the file alone.
  if (showMessage(ask) != DialogResult::Ok) return;
  closeAndWait(host_, 100);
  // The file is deleted and events are pumped again before Newmapfile builds a new one. Without a
  // patch context the file stays deleted and nothing is reloaded.
  QFile::remove(S.FixtureMapFile);
  if (host_.waitPumped) host_.waitPumped(100);
  if (!host_.patchContext) return;
  PatchContext ctx = host_.patchContext();
  report(Newmapfile(ctx));
  mapChanged();
}

void Ttools::Button4Click() {
  // A missing library file does nothing and reports nothing.
  if (!QFileInfo::exists(S.FixtureLibraryFile)) return;
  QStringList lines;
  const PatchFileResult r = fixture_tools::listLibrary(S.FixtureLibraryFile, lines);
  if (!r.ok()) return report(r);
  clearLog();
  for (const QString& line : lines) Display(line);
}

void Ttools::Button5Click() {
  closeAndWait(host_, 250);
  // The warm-up level comes from the host's patch context when there is one, else from the state's
  // WarmUp.
  const int warmUp = host_.patchContext ? host_.patchContext().WarmUpLevel : S.WarmUp;
  const PatchFileResult r = fixture_tools::resetWarmUp(S.FixtureMapFile, S.MaxChannels, warmUp);
  if (!r.ok()) return report(r);
  mapChanged();
}

void Ttools::Button6Click() {
  Question ask =
      Question("Warning", "Clicking OK will rebuild the channel hints based on all the fixture addresses.",
               DialogIcon::Warning, Answers::OkCancel)
          .over(this);
  if (showMessage(ask) != DialogResult::Ok) return;
  if (host_.closeMapFile) host_.closeMapFile();
  // Without a grid callback nothing is rebuilt, saved or refreshed.
  if (!host_.grid) return;
  const PatchFileResult r = fixture_tools::rebuildHints(
      S.FixtureMapFile, S.FixtureLibraryFile, host_.programFolder ? host_.programFolder() : QString(),
      S.MaxChannels, host_.grid());
  if (!r.ok()) return report(r);
  // If saving fails, the failure is reported and the hints are not refreshed.
  if (host_.savePatch) {
    const PatchFileResult saved = host_.savePatch();
    if (!saved.ok()) return report(saved);
  }
  if (host_.refreshChannelHints) host_.refreshChannelHints();
}

void Ttools::btnRebuildClick() {
  const Question ask =
      Question("Rebuild fixture map",
               "This will rebuild the fixture map based on the\n\rcurrent list of fixtures and "
               "addresses as per\n\rthe \"In Use\" button on the Fixtures screen.\n\rHave you "
               "checked it and agree?",
               DialogIcon::Warning, Answers::YesNo)
          .beside(this, QPoint(200, 100));
  // Only No returns; any other result goes ahead with the rebuild.
  if (showMessage(ask) == DialogResult::No) return;
  if (host_.closeMapFile) host_.closeMapFile();
  const fixture_tools::RebuildResult r = fixture_tools::rebuildMap(
      S.FixtureMapFile, S.FixtureLibraryFile, host_.programFolder ? host_.programFolder() : QString());
  // A problem found by the rebuild is shown as a notice over the tool, and the map is neither
  // reported on nor reloaded.
  if (r.problem) {
    Notice problem = *r.problem;
    showNotice(problem.over(this));
    return;
  }
  if (!r.file.ok()) return report(r.file);
  mapChanged();
}

void Ttools::BitBtn3Click() {
  // The log, both node lists and the replied flag are reset before polling, so only this poll's
  // replies are listed. If no Art-Net link can be made, the poll stops there.
  clearLog();
  NetList->clear();
  if (host_.clearArtNodes) host_.clearArtNodes();
  if (host_.setArtPollReplied) host_.setArtPollReplied(false);
  if (!host_.ensureArtNet || !host_.ensureArtNet()) return;
  if (host_.artPoll) host_.artPoll();
  QElapsedTimer waited;
  waited.start();
  // Pumps events in 10 ms steps until the first reply or 5 s pass. A reply after 230 ms ends the
  // wait after about 23 steps.
  while (!(host_.artPollReplied && host_.artPollReplied()) && waited.elapsed() < kPollWaitMs) {
    if (host_.waitPumped) host_.waitPumped(kPollStepMs);
  }
  // Set to true after the wait whether or not a node replied.
  if (host_.setArtPollReplied) host_.setArtPollReplied(true);
  // Adds the nodes gathered so far; later replies come in through nodeAdded.
  if (host_.artNodes)
    for (const QString& node : host_.artNodes()) nodeAdded(node);
  // The first node found is selected so that a pick can use it directly.
  if (NetList->count() > 0) NetList->setCurrentIndex(0);
}

// A pick with nothing in the node list (a poll nobody answered) keeps the destination it had: an
// empty one would send the universe nowhere.
void Ttools::BitBtn4Click() {
  if (!NetList->currentText().trimmed().isEmpty()) settings_.ArtNode1 = NetList->currentText();
}

void Ttools::BitBtn5Click() {
  // Universe 2's destination keeps the same rule as Pick 1.
  if (!NetList->currentText().trimmed().isEmpty()) settings_.ArtNode2 = NetList->currentText();
}
