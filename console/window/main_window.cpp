#include "console/window/main_window.h"

#include <unistd.h>

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHostInfo>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "console/core/start_up.h"
#include "console/editors/fixtures_host.h"
#include "console/editors/fixtures_window.h"
#include "console/editors/keypad_entry.h"
#include "console/editors/window_placement.h"
#include "console/engine/tavro_utils.h"
#include "console/output/art_net_link.h"
#include "console/output/dmx_interface.h"
#include "console/output/interface_selection.h"
#include "console/output/widget_port.h"
#include "console/remote/midi_control.h"
#include "console/remote/midi_input.h"
#include "console/remote/remote_companion_link.h"
#include "console/remote/remote_control.h"
#include "console/remote/web_remote_launcher.h"
#include "console/window/cue_list_delegate.h"
#include "console/window/cue_list_model.h"
#include "console/window/help_window.h"
#include "console/window/operator_window_watch.h"
#include "console/window/paint_hold.h"
#include "console/window/splash_window.h"
#include "console/window/styles.h"
#include "platform/atomic_file.h"
#include "platform/file_limits.h"
#include "platform/message_dialog.h"
#include "platform/operator.h"
#include "platform/program_folder.h"
#include "platform/timer_list.h"

Tform1::Tform1(ConsoleCore& core, const QStringList& arguments, TForm6* splash, QWidget* parent)
    : QMainWindow(parent),
      core_(core),
      S(core.state()),
      Settings(core.settings()),
      Session(core.session()),
      clock_(core.clock()),
      operator_(core.questions()),
      playback_(&core.playback()),
      selection_(&core.selection()),
      arguments_(arguments),
      splash_(splash),
      timerList_(&core.createTimers()) {
  setObjectName("form1");
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    setScreenDensity(qRound(screen->logicalDotsPerInch()));
  setLogOperator(&operator_);
  applySavedStyle();
  buildMenus();
  buildWindow();
  // First: selecting a cue (also while the show opens) asks the loops.
  createLoops();
  createOutput();
  createMidi();
  createOsc();
  FormCreate();
  createSubmastersAndScenes();
  createRemote();
  createCueEditing();
  holdRemoteWhileOperatorWindowsOpen();
  createKeyboard();
  createShowClock();
  createGroupsAndKeypad();
  createSoftPatch();
  createShowFiles();
  createPreferences();
  createCompanionItems();
  createFixturesTool();
  createMagicSheet();
  createInspectionTool();
  createMouseSelection();
  createDimmerCheck();
  arrangeMenusAndToolBar();
  checkHooksWired();
}

void Tform1::checkHooksWired() const {
  const std::pair<const char*, bool> hooks[] = {
      {"bumpPressed", bool(bumpPressed_)},
      {"bumpReleased", bool(bumpReleased_)},
      {"bumpScenePressed", bool(bumpScenePressed_)},
      {"groupSelected", bool(groupSelected_)},
      {"showMagicSheet", bool(showMagicSheet_)},
      {"showKeypad", bool(showKeypad_)},
      {"focusKeypad", bool(focusKeypad_)},
      {"closeKeypad", bool(closeKeypad_)},
      {"showBulkChange", bool(showBulkChange_)},
      {"showInspectionTool", bool(showInspectionTool_)},
      {"magicSheetVeto", bool(magicSheetVeto_)},
      {"remoteSaveRequest", bool(remoteSaveRequest_)},
      {"addCue", bool(addCue_)},
      {"oscCuePreparer", bool(oscCuePreparer_)},
      {"oscCueSender", bool(oscCueSender_)},
      {"peerSender", bool(peerSender_)},
      {"followSpotSender", bool(followSpotSender_)},
      {"replySender", bool(replySender_)},
  };
  for (const auto& [name, wired] : hooks)
    if (!wired) throw std::logic_error(std::string("main window: the hook ") + name + " was not wired");
}

Tform1::~Tform1() {
  if (S.LogLevel == -1) WriteLog("begin Unit1 Destroy");
  // QWidget's destructor deletes the child windows only after this window's engine objects and
  // output are gone, and a window that hides then commits the cell still open in its editor (a
  // soft patch edit sends the buffer). Hide them while everything they reach is alive.
  for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w->isWindow()) w->hide();
  // The core's levels, patch reload and strips outlive this window: nothing they do from now on
  // reaches it.
  if (levels_) levels_->detachView();
  core_.setPatchReading({});
  if (Submasters* strips = core_.submasters()) strips->setHooks({});
  core_.freeWindowParts();
  setLogOperator(nullptr);
}

QString Tform1::MainIniPath() { return sideFilePath(QFileInfo(programPath()).completeBaseName() + ".ini"); }

QString Tform1::ResolveCueFileName(const QString& name) {
  // An absolute path is used as it stands, and so is a name of three characters or fewer; anything
  // else is a name in the program folder.
  if (name.startsWith('/') || name.size() <= 3) return name;
  return findFileNoCase(programFolder(), name);
}

void Tform1::buildMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  file->addAction("E&xit", this, &Tform1::Exit1Click);

  QMenu* options = menuBar()->addMenu("&Options");
  SelectDMXinterface1 = options->addMenu("Select DMX interface");
  InterfaceItems = new QActionGroup(this);
  for (int i = 0; i < int(DmxInterfaceTable.size()); ++i) {
    const DmxInterfaceItem& item = DmxInterfaceTable[i];
    QAction* a = SelectDMXinterface1->addAction(item.caption);
    a->setCheckable(true);
    a->setVisible(item.shown);
    a->setData(item.type);
    InterfaceItems->addAction(a);
    connect(a, &QAction::triggered, this, [this, i] { interfaceItemClicked(i); });
  }
  SelectConnectiontype1 = options->addMenu("Select Connection type");
  ConnectionItems = new QActionGroup(this);
  for (int i = 0; i < int(DmxConnectionTable.size()); ++i) {
    const DmxConnectionItem& item = DmxConnectionTable[i];
    QAction* a = SelectConnectiontype1->addAction(item.caption);
    a->setCheckable(true);
    a->setVisible(item.shown);
    ConnectionItems->addAction(a);
    connect(a, &QAction::triggered, this, [this, i] { connectionItemClicked(i); });
  }
  QMenu* width = options->addMenu("Set Cue list width");
  auto* widths = new QActionGroup(this);
  Small1 = width->addAction("Small", this, &Tform1::Small1Click);
  Medium1 = width->addAction("Medium", this, &Tform1::Medium1Click);
  Large1 = width->addAction("Large", this, &Tform1::Large1Click);
  for (QAction* a : {Small1, Medium1, Large1}) {
    a->setCheckable(true);
    widths->addAction(a);
  }
  options->addAction("Setup fixtures", this, &Tform1::SetupFixtures1Click);
  buildMidiMenu(options);
  menWeb = options->addAction("Start Web Remote");
  menWeb->setCheckable(true);
  connect(menWeb, &QAction::triggered, this, &Tform1::menWebClick);
  menlock = options->addAction("Lock out Cue changes", this, &Tform1::menlockClick);
  menlock->setCheckable(true);
  Restore1 = options->addAction("Restore System sounds at Close");
  Restore1->setCheckable(true);
  connect(Restore1, &QAction::triggered, this, &Tform1::Restore1Click);

  QMenu* help = menuBar()->addMenu("&Help");
  QAction* topics = help->addAction("Help Topics", this, &Tform1::HelpTopics1Click);
  topics->setShortcut(Qt::Key_F1);
  topics->setShortcutContext(Qt::WindowShortcut);
  help->addAction("Check for Update", this, &Tform1::CheckforUpdate1Click);
  help->addAction("About", this, &Tform1::menAboutClick);

  QToolBar* bar = addToolBar("Main");
  bar->setObjectName("ToolBar1");
  // The bar's second row, filled when the buttons are put in order.
  addToolBarBreak();
  addToolBar("Tools")->setObjectName("ToolBar2");
  auto* styles = new QComboBox(bar);
  styles->setObjectName("scComboBox1");
  bar->addWidget(styles);
  auto button = [this](const char* name, const QString& text, const QString& hint) {
    return addToolButton(name, text, hint);
  };
  btnPlay = button("btnPlay", "GO", "Play the current cue");
  btnBlack = button("btnBlack", "Black", "Black out");
  btnLive = button("btnLive", "Live", "Live mode - F4");
  btnAdvance = button("btnAdvance", "Auto", "Auto Advance is ON - F3");
  connect(btnPlay, &QToolButton::clicked, this, &Tform1::btnPlayClick);
  connect(btnAdvance, &QToolButton::clicked, this, &Tform1::btnadvanceClick);
  connect(btnBlack, &QToolButton::clicked, this, &Tform1::btnBlackClick);
  connect(btnLive, &QToolButton::clicked, this, &Tform1::btnLiveclicked);
  btnStopLoop = button("btnStopLoop", "Stop", "Stop the current loop or fade");
  connect(btnStopLoop, &QToolButton::clicked, this, &Tform1::btnstoploopClick);
  struct EditButton {
    const char* name;
    const char* text;
    const char* hint;
    void (CueListEditing::*handler)();
  };
  const EditButton editButtons[] = {
      {"btnRecord", "Record", "Record/Save the current levels", &CueListEditing::btnRecordClick},
      {"btnAdd", "Add", "Add a new cue", &CueListEditing::btnAddClick},
      {"btnInsertB", "Ins Before", "Insert a cue before the current cue", &CueListEditing::btnInsertBClick},
      {"btnInsertA", "Ins After", "Insert a cue after the current cue", &CueListEditing::btnInsertAClick},
      {"btnSaveAs", "Save As", "Save the current cue as a new numbered cue", &CueListEditing::btnSaveAsClick},
      {"btnDelete", "Delete", "Delete the current cue", &CueListEditing::btnDeleteClick},
      {"btnCut", "Cut", "Cut from the current cue list", &CueListEditing::btnCutClick},
      {"btnCopy", "Copy", "Copy from the current cue list", &CueListEditing::btnCopyClick},
      {"btnPaste", "Paste", "Paste the Copy into the current cue list", &CueListEditing::btnPasteClick},
  };
  for (const EditButton& e : editButtons) {
    QToolButton* b = button(e.name, e.text, e.hint);
    connect(b, &QToolButton::clicked, this, [this, handler = e.handler] { (editing_.get()->*handler)(); });
  }
  focusOK = button("focusOK", "●", "has Focus");
  focusOK->setVisible(false);
}

void Tform1::buildWindow() {
  auto* area = new QWidget(this);
  setCentralWidget(area);
  auto label = [area](const char* name) {
    auto* l = new QLabel(area);
    l->setObjectName(name);
    return l;
  };
  cueNumberLabel = label("currentcue1");
  cueDescriptionLabel = label("currentcue2");
  fadeProgressBar = new QProgressBar(area);
  fadeProgressBar->setObjectName("currentcue3");
  fadeProgressBar->setTextVisible(false);
  fadeProgressBar->setRange(0, 1);
  fadeProgressBar->setValue(0);
  fadeSecondsLabel = new QLabel(fadeProgressBar);
  fadeSecondsLabel->setObjectName("ctime");
  fadeSecondsLabel->setAlignment(Qt::AlignCenter);
  cueDelaysLabel = label("currentcue4");
  timeOfDayLabel = label("Clock1");
  timeOfDayLabel->setText("00:00:00");
  showTimerLabel = label("pDisplay");
  showTimerLabel->setText("00:00");
  bumpkey = label("bumpkey");
  netconn = label("netconn");
  recordok = label("recordok");
  recordok->setText("Recorded");
  recordok->setStyleSheet("color: #00c000; font-weight: bold;");
  recordok->hide();
  vqlremote = label("vqlremote");
  fsconn = label("fsconn");
  const int rowHeight = DpiScale(24);
  for (QWidget* w : std::initializer_list<QWidget*>{cueNumberLabel, cueDescriptionLabel, fadeProgressBar,
                                                    cueDelaysLabel}) {
    w->setFixedHeight(rowHeight);
    w->move(4, 4);
  }
  cuelist = new QTableView(area);
  cuelist->setObjectName("cuelist");
  cueListModel = new CueListModel(S.Cues, cuelist);
  cuelist->setModel(cueListModel);
  cuelist->setItemDelegate(new CueListDelegate(cuelist));
  cuelist->verticalHeader()->hide();
  cuelist->setSelectionBehavior(QAbstractItemView::SelectRows);
  cuelist->setSelectionMode(QAbstractItemView::SingleSelection);
  cuelist->setEditTriggers(QAbstractItemView::NoEditTriggers);
  cuelist->horizontalHeader()->setStretchLastSection(false);
  cuelist->horizontalHeader()->setStyleSheet(
      "QHeaderView::section { color: black; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
      "stop:0 #c0c0c0, stop:1 #fffbf0); }");
  cuelist->move(4, 4 + rowHeight + 4);
  dimpages = new QTabWidget(area);
  dimpages->setObjectName("dimpages");
  dimpages->setFont(QFont("Arial"));
  dimpages->move(cuelist->x() + 490 + 4, 4);
  grid_ = new ChannelGrid(dimpages, dimpages);
  makeChannelLevels();
  connect(grid_, &ChannelGrid::textChanged, this, &Tform1::ChangeDmx);
  connect(grid_, &ChannelGrid::entered, this, &Tform1::SaveColor);
  connect(grid_, &ChannelGrid::left, this, &Tform1::Restorecolor);

  connect(&displayTimer.timer(), &ClockTimer::timeout, this, &Tform1::displayTimerTimer);
  timerList_->addEvent("advdelaytimer", 0, [this] { advanceDelayEnded(); });
  timerList_->addEvent("showok", 1500, [this] { recordok->hide(); });
  timerList_->addEvent("colorpicker", 15, [this] { showPendingColourPicker(); });
  timerList_->addEvent("cuefileplay", 20, [] {});
  timerList_->addEvent("redrawtimer", 250, [] {});

  // The end of a resize by the user rebuilds the grid for the new size.
  sizeMoveTimer_ = new ClockTimer(clock_, this);
  sizeMoveTimer_->setObjectName("sizeMoveTimer");
  sizeMoveTimer_->setSingleShot(true);
  sizeMoveTimer_->setInterval(300);
  connect(sizeMoveTimer_, &ClockTimer::timeout, this, [this] {
    // While the interface and the show are being opened (the first activation lays the grid out
    // itself), the rebuild waits until they are done.
    if (inStage2_) {
      sizeMoveTimer_->start();
      return;
    }
    if (!S.StartingUp) Redraw();
  });
}

void Tform1::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (!cuelist) return;
  QWidget* area = centralWidget();
  cuelist->resize(cuelist->width(), qMax(100, area->height() - cuelist->y() - 4));
  Cuesize();
  // Only a resize that comes from outside (the user dragging the frame, the window system) waits
  // to rebuild the grid; the window's own sizing at start-up and a programmatic resize do not.
  if (sizeMoveTimer_ && event->spontaneous()) sizeMoveTimer_->start();
}

void Tform1::FormCreate() {
  // Fill the style selector with every built-in style and select the active one.
  if (auto* styles = findChild<QComboBox*>("scComboBox1")) {
    styles->addItems(builtInStyleNames());
    styles->setCurrentText(activeStyleName());
    connect(styles, &QComboBox::textActivated, this, &Tform1::chooseStyle);
  }
  Session.StartingUp = true;
  Session.ShutdownDone = false;
  Session.WarnLostInterface = true;
  Session.DialogStyle = 15;
  helpFile_ = findFileNoCase(programFolder(), "vqlightinghelp.html");

  if (Session.MainIniFile.isEmpty()) Session.MainIniFile = MainIniPath();
  removeStaleTempFile(S.MainIniFile);  // left by a save the console was killed in
  SettingsFile ini(S.MainIniFile);
  if (ini.refusedSize() > 0) {
    // Every setting takes its default and the file is never written; the operator is told once the
    // window runs, where SIGTERM still ends the console while the message is open.
    const QString text = ini.errorString();
    QMetaObject::invokeMethod(
        this, [text] { showNotice(fileTooLargeTitle(), text, DialogIcon::Warning); }, Qt::QueuedConnection);
  }
  // The cue list's own font stands for what the settings' font leaves out.
  Settings.CueListFont = TFont();
  Settings.CueListFont.Name = cuelist->font().family();
  Settings.CueListFont.Size = qMax(1, cuelist->font().pointSize());
  readSettings(ini.values(), Settings);
  // The log lies beside the settings, whatever folder a show is opened from.
  setLogFolder(QFileInfo(S.MainIniFile).absolutePath());

  placeWindow(*this, QRect(S.mainLeft, S.mainTop, S.mainWidth, S.mainHeight), nullptr);
  QString cueFile = S.CueFileName;
  if (arguments_.size() > 1) cueFile = arguments_[1];
  Settings.CueFileName = ResolveCueFileName(cueFile);

  cuelist->setFixedWidth(qMax(50, S.CLwidth));
  Small1->setChecked(S.CLwidth == 350);
  Medium1->setChecked(S.CLwidth == 420);
  Large1->setChecked(S.CLwidth == 490);

  core_.takeSettings();
  const QList<QAction*> interfaceActions = InterfaceItems->actions();
  if (S.DmxDeviceIndex >= 0 && S.DmxDeviceIndex < interfaceActions.size())
    interfaceActions[S.DmxDeviceIndex]->setChecked(true);
  const QList<QAction*> connectionActions = ConnectionItems->actions();
  if (S.DmxConnection >= 0 && S.DmxConnection < connectionActions.size())
    connectionActions[S.DmxConnection]->setChecked(true);
  createArtNetAtStartup();
  if (!connectionActions.isEmpty()) connectionActions[0]->setEnabled(S.InterfaceType != kInterfaceEurolite);

  cuelist->setFont(S.CueListFont.toQFont());
  cueNumberLabel->setFont(cuelist->font());
  cueDescriptionLabel->setFont(cuelist->font());
  QFont smaller = cuelist->font();
  smaller.setPointSize(qMax(1, smaller.pointSize() - 2));
  fadeSecondsLabel->setFont(smaller);

  // The start-up style is already on every widget: setting it again would polish them all again.
  if (S.Style != activeStyleName()) applyStyle(S.Style);
  if (auto* styles = findChild<QComboBox*>("scComboBox1")) styles->setCurrentText(activeStyleName());
  Restore1->setChecked(S.RestoreSounds);
  openOscListener();

  if (S.LogLevel > 0) {
    Notice spec =
        Notice("Logging is Enabled", "Activity logging is enabled and will appear in the Tool window.",
               DialogIcon::Warning)
            .atScreen(QPoint(200, 200));
    showNotice(spec);
  }

  core_.beginRun();
  Session.FirstActivation = true;
  Session.CueChanging = false;

  // The grid and the cue list's columns.
  LoadLights();
  cuelist->horizontalHeader()->setFont(
      QFont(cuelist->font().family(), qMax(1, cuelist->font().pointSize() - 1)));
  cuelist->verticalHeader()->setDefaultSectionSize(
      qMax(24, int(std::nearbyint(QFontMetrics(cuelist->font()).height() * 1.6))));
  cuelist->setColumnWidth(0, GetTextWidth("8888888"));
  cuelist->setColumnWidth(2, GetTextWidth("8888888"));
  cuelist->setColumnWidth(3, DpiScale(30));
  fadeProgressBar->setFixedWidth(cuelist->columnWidth(2));
  fadeSecondsLabel->setGeometry(0, 0, fadeProgressBar->width(), fadeProgressBar->height());
  cueDelaysLabel->setFixedWidth(cuelist->columnWidth(3));
  cueNumberLabel->setFixedWidth(cuelist->columnWidth(0));
  Cuesize();

  Session.Unrecorded = false;
  Session.ScrollerChanged = false;
  Session.CueListByMouse = false;
  Session.ForcedBackup = false;
  Session.PeerConnected = false;
  SetColor();

  // Side files follow the program, or the show when FileSource is off.
  deriveSideFiles();
  Loadcurve();
  GetMidi();
  Session.MidiReady = false;
}

void Tform1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!shownOnce_) {
    shownOnce_ = true;
    FormShow();
  }
}

void Tform1::FormShow() {
  // The second stage runs as the first message after the window is on screen.
  QMetaObject::invokeMethod(
      this, [this] { StartupStage2(); }, Qt::QueuedConnection);
  // The place read at start-up, kept in 16 bits.
  placeWindow(*this, QRect(QPoint(int16_t(S.mainLeft), int16_t(S.mainTop)), size()), nullptr);
  // The keys go to the console from the start, also where no window manager hands out the focus.
  activateWindow();
}

void Tform1::StartupStage2() {
  // Opening the interface and the show wait for devices while letting events run; a request to
  // close that arrives meanwhile is carried out once they are done.
  inStage2_ = true;
  // The first black-out goes out before the window's first paint (released at the first black-out,
  // at the first other window shown, or here at the end).
  paintHold_ = std::make_unique<PaintHold>(*this);
  toolLog(" I am \"" + QHostInfo::localHostName() + "\"");
  toolLog(" IP: " + machineOwnAddress() + " - " + QString::number(remote_->followSpotPort()));
  remote_->startServers();
  openInterfaceAtStartup();
  OpenCueFile();
  paintHold_.reset();
  inStage2_ = false;
  if (closePending_) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void Tform1::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange) {
    if (isActiveWindow()) {
      ApplicationEvents1Activate();
      FormActivate();
      const int edit = std::exchange(editFocusAfterActivation_, -1);
      if (edit >= 0 && edit < int(ChannelEdits.size())) ChannelEdits[size_t(edit)]->setFocus();
    } else {
      ApplicationEvents1Deactivate();
    }
  }
}

void Tform1::FormActivate() {
  if (core_.firstActivation()) {
    Redraw(false);  // the first activation's own work loads the hints once the side files exist
    CueListBackground = S.DarkColor == 2   ? 0
                        : S.DarkColor == 1 ? styleSkinColour(activeStyleName())
                                           : 0xF0F0F0;
    firstActivationWork();
  }
  Session.StartingUp = false;
  startUpEdits_.reset();
  cuelist->setFocus();
}

void Tform1::MyExceptionHandler(const QString& message) {
  try {
    timedBackup();
  } catch (...) {
    // A backup that fails here must not hide the error being handled.
  }
  if (message.contains("PurgeComm")) return;
  if (message.contains("File not")) {
    showNotice("Loading Patch File error",
               "Could not find a Soft Patch file. A default 1 to 1 file will be created.",
               DialogIcon::Warning);
    return;
  }
  if (message.contains("Error: 2") || message.contains("FT_Write")) return;
  if (S.LogLevel > 0) WriteLog(message);
  showNotice(QApplication::applicationName(), message, DialogIcon::Error);
}

void Tform1::SetCaption() {
  setWindowTitle("Stagora Lighting - using " + QFileInfo(S.CueFileName).fileName());
}

quint64 Tform1::CurrentProcessMemory() {
  QFile statm("/proc/self/statm");
  if (!statm.open(QIODevice::ReadOnly)) throw std::runtime_error("Cannot read the process memory figure");
  const QList<QByteArray> fields = statm.readAll().split(' ');
  if (fields.size() < 2) throw std::runtime_error("Cannot read the process memory figure");
  return quint64(fields[1].toULongLong()) * quint64(sysconf(_SC_PAGESIZE));
}

void Tform1::HelpTopics1Click() {
  if (!helpWindow_) {
    helpWindow_ = new HelpWindow(this);
    placeWindow(*helpWindow_, QRect(geometry().center() - helpWindow_->rect().center(), helpWindow_->size()),
                this);
  }
  if (helpWindow_->showContents(helpFile_)) return;
  showNotice("Help",
             "The help file " + QDir::toNativeSeparators(QFileInfo(helpFile_).absoluteFilePath()) +
                 " was not found.",
             DialogIcon::Information);
}

void Tform1::Exit1Click() {
  if (S.LogLevel == -1) WriteLog("Menu Exit");
  close();
}

void Tform1::Restore1Click() { Settings.RestoreSounds = Restore1->isChecked(); }

void Tform1::CheckforUpdate1Click() {
  // No update server is reachable from this console: the check ends as "file not found".
  WebUpdate1Status("The update information could not be retrieved.", 2);
}

void Tform1::WebUpdate1Status(const QString& statusText, int statusCode) {
  if (statusCode != 2) return;
  showNotice("Vq Lighting Update", statusText + "\rUpdate file not found!", DialogIcon::Information);
}

void Tform1::ApplicationEvents1Activate() { focusOK->setVisible(true); }

void Tform1::ApplicationEvents1Deactivate() { focusOK->setVisible(false); }
