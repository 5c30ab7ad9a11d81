#pragma once

#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "console/core/console_core.h"
#include "console/editors/cue_editor.h"
#include "console/editors/cue_list_editing.h"
#include "console/editors/scene_dialog.h"
#include "console/editors/submaster_window.h"
#include "console/engine/bump_engine.h"
#include "console/engine/channel_levels.h"
#include "console/engine/channel_selection.h"
#include "console/engine/console_state.h"
#include "console/engine/cue_backup.h"
#include "console/engine/cue_file.h"
#include "console/engine/cue_selection.h"
#include "console/engine/dimmer_check.h"
#include "console/engine/fixture_intensity.h"
#include "console/engine/key_dispatch.h"
#include "console/engine/key_repeat_filter.h"
#include "console/engine/loops.h"
#include "console/engine/playback.h"
#include "console/engine/show_files.h"
#include "console/output/dmx_interface.h"
#include "console/output/output_host.h"
#include "console/patch/fixture_type_record.h"
#include "console/patch/patch_context.h"
#include "console/patch/soft_patch_file.h"
#include "console/remote/osc_host.h"
#include "console/remote/osc_input.h"
#include "console/remote/osc_input_socket.h"
#include "console/remote/osc_output.h"
#include "console/remote/remote_control.h"
#include "console/remote/remote_host.h"
#include "console/window/channel_cells.h"
#include "platform/clock.h"
#include "platform/operator.h"

class MidiControlMap;
class MidiHost;
class MidiPort;
class MidiSubmasters;
class OperatorWindowWatch;
class PaintHold;
class QAction;
class QActionGroup;
class QFrame;
class QKeyEvent;
class QLabel;
class QMenu;
class QProgressBar;
class QTabWidget;
class QTableView;
class QTimer;
class QToolButton;
class CueListModel;
class TForm4;
class TMagical;
class Taddchannel;
class TSpreadsheet;
class TPatch;
class Ttools;
class TPreferences;
class TForm6;
class Tfixtures;
class FixturesHost;
class TMArtnetDecoder;
class TMidiInput;
class TKeyEntry;
class HelpWindow;
class KeypadHost;
struct InterfaceChange;
class TimerList;
class WebRemoteLauncher;

// The console's main window over its core (console/core), from start-up to shut-down.
class Tform1 : public QMainWindow {
  Q_OBJECT
 public:
  // `arguments` are the program's command-line arguments (the first, when present, names the show).
  // The window makes the core's parts at start-up and works on them; `core` outlives it. Every wait
  // of the window and its parts runs on the core's clock.
  Tform1(ConsoleCore& core, const QStringList& arguments, TForm6* splash, QWidget* parent = nullptr);
  ~Tform1() override;

  const ConsoleState& state() const { return S; }
  Clock& clock() { return clock_; }
  DimmerCheck& dimmerCheck() { return dimmerCheck_; }
  TimerList& timers() { return *timerList_; }
  TForm6* splash() const { return splash_; }

  // Start-up stages.
  void FormCreate();
  void FormShow();
  void StartupStage2();
  void FormActivate();

  // Application-wide error handling: every error that escapes an event handler comes here.
  void MyExceptionHandler(const QString& message);
  void SetCaption();
  static quint64 CurrentProcessMemory();

  // Keyboard: every key meant for this window comes here first (false: the control gets it).
  bool FormKeyDown(const QKeyEvent& event, QWidget* target = nullptr);
  bool FormKeyUp(const QKeyEvent& event);
  // A level step on every selected channel (PgUp, Home, arrows ...).
  void levelStep(int delta);
  void clearSelection();

  // Selecting channels with the mouse, the wheel on the selected levels, "1 to 1 patch mode".
  void FormMouseDown();
  void FormMouseEnter();
  void wheelTurned(int angle);
  // Hints of the cells from the soft patch and the fixtures, bump tags, colour codes, dimmer check.
  void Loadhints();
  void loadcolors(int chnl, const QString& gcolor);
  void runDimmerCheckOneSecondSteps();
  void menManClick();
  // Selection, channel groups and the keypad.
  // The channel selection over the grid's cells, painting their marks.
  ChannelSelection channelSelection();
  void selectChannel(int index);
  void deselectChannel(int index);
  void groupset(int GP);
  void LoadGroups(const QString& path);
  // The keypad and the groups window are built when first opened (keyEntry(), groupsWindow()).
  void showKeypad();
  void btngroupsClick();
  TKeyEntry& keyEntry();
  TForm4& groupsWindow();
  // Show files: new, load, recent shows, backup of the show set.
  void btnNewClick();
  void btnLoadClick();
  void btnSaveClick();
  void MostRecentFiles1MenuClick(const QString& path);
  // The preferences window (with the sound-to-light window), built when first opened (preferences()).
  void btnPrefsClick();
  TPreferences& preferences();

  // The soft patch window, built when first opened as the preferences are (softPatch()).
  void btnpatchClick();
  TPatch& softPatch();
  // The magic sheet, the bulk channel change dialog and the spreadsheet window. The last two are
  // built when first opened (channelChange(), spreadsheet()).
  void MsheetClick();
  void showSpreadsheet(bool patchView);
  Taddchannel& channelChange();
  TSpreadsheet& spreadsheet();
  // The show lock, About, and the clock with its show timer.
  void WallClock1Click();
  void Starttimer1Click();
  void PauseTimer1Click();
  void ResumeTimer1Click();
  void ShowTimer1Click();
  // Menu handlers.
  void HelpTopics1Click();

  // Shut-down.
  bool FormCloseQuery();
  void FormClose();
  // The console is ending: remote commands still waiting are dropped (the log says how many), and
  // later ones are not taken.
  void dropRemoteCommands();
  // Channel grid.
  void LoadLights();
  // Lays the grid out again; `withHints` false when the caller loads the hints itself right after.
  void Redraw(bool withHints = true);
  void SetColor();
  int GetTextWidth(const QString& text) const;
  // Page of the grid showing channel index i (0-based), and the captions of the pages in use.
  int pageOfChannel(int index) const;
  QStringList pageCaptions() const;
  // The one line edit that moves onto the level edit being typed into.
  QLineEdit* levelEditor() const;

  // Level path: each channel's level and the typing rules live in the levels; the grid paints them.
  ChannelLevels& levels() { return *levels_; }
  int ledintens(int which);
  void playscreen();
  void btnBlackClick();
  // btnLive and F4: toggles live and blind.
  void btnLiveclicked();

  // Trace lines: the inspection tool's log list (LogLevel above 0) and, for level traces above 1,
  // the log file.
  void toolLog(const QString& line);
  // Output: every change of DmxOutBuffer is sent through the DMX interface.
  void sendDMX();
  DmxInterface* dmx() { return dmx_; }
  // The Art-Net link: created at start-up (or by the inspection tool's poll when there is none) on
  // the port S.ArtNetPort, freed at shut-down. createArtNetDecoder throws std::runtime_error when
  // the socket cannot be set up.
  TMArtnetDecoder* artNet() { return core_.artNet(); }
  TMArtnetDecoder& createArtNetDecoder();
  // The inspection tool, built when first opened (inspectionTool()). It then
  // shows what was kept for it meanwhile: the trace lines, the last key and the Art-Net nodes.
  Ttools& inspectionTool();
  void showInspectionTool();
  // Reads the fixture map file into the map held in memory.
  void reloadFixtureMap();

  // The show: opening it, reading its cues, the cue list on screen.
  // Opens the show named in the settings; false when the show that was open stays open.
  bool OpenCueFile();
  // The commands from outside that waited while another show was opened or made are not run.
  void showReplaced();
  // `moved`: where the console's own change of the show's file put each cue (none: the file may
  // have changed outside the console, its cues are found again by their numbers).
  bool ReadCues(const std::optional<CueRowMap>& moved = std::nullopt);
  PatchContext patchContext();
  CueFile& cueFile() { return cueFile_; }
  PatchGrid& patchGrid() { return PatchGrid_; }

  // Cue selection: the cursor goes to `row` and that row's cue is selected (`play` 1: a load, the
  // LED fixtures get their colours). The row is always named; it is never read back from the list.
  void CueListClicked(int row, int play);
  void LoadCue(int row) { CueListClicked(row, 1); }
  // Makes `row` (1-based) the cue list's current row without selecting the cue.
  void selectRow(int row);
  int currentRow() const;
  // The show's cues are on the list (nothing is chosen before).
  bool cueListFilled() const;
  static void splitOscCueText(const QString& text, QString& address, QString& argument);

  // Playback: the window carries out what the playback object decides.
  Playback& playback() { return *playback_; }
  void btnPlayClick();
  void SendCue();
  void CueDone();
  void keyend();
  void GoBack();
  void mreset();
  void btnadvanceClick();
  // The unrecorded-changes prompt and recording live levels into a cue row.
  void SaveDirty();
  void btnRecordClick();
  // Cue list editing and the cue editor dialog.
  CueListEditing& cueListEditing() { return *editing_; }
  // The cue editor, built the first time cue list editing (or a test) asks for it.
  TEditCue& cueEditor();
  // The timed cue-file backup (a copy on every fifth request); its state is the core's.
  void timedBackup();
  // The closing's backup: a copy now, whose failure does not keep the console from closing.
  void closingBackup();
  // The remote text commands, their servers and links.
  RemoteControl* remote() { return remote_; }
  // "Start Web Remote" (menWeb): the pipe server and the web remote program follow its check.
  WebRemoteLauncher& webRemote() { return *webRemote_; }
  OscInput* osc() { return osc_; }
  bool recordInto(int row, bool setLock);
  // Submasters, scenes and bumps. The strips are the core's; their window is built when first
  // opened (submasters()), and `submasterWindow_` is null until then.
  TForm3& submasters();
  // The scene dialog, built when first opened (`sceneWindow_` is null until then).
  TForm7& scenes();
  // The show's scenes read again: into the dialog when it is built, else for the bump keys alone.
  void readSceneList();
  BumpEngine& bumps();
  // Bump key F5..F12 (key 0..7) pressed or released; `keyHeld`: a key is down and not yet
  // released (this key's auto-repeat or another key still held).
  void bumpKeyDown(int key, bool keyHeld);
  void bumpKeyUp(int key);
  // The submaster file read with the cues; shows "Submasters needed" when the show needs the window.
  void submastersRead(const SubmasterFileSetup& setup);
  void showSceneDialog(const SceneDialogRequest& request);
  // The fixtures window ("Setup fixtures"), made when first needed.
  Tfixtures& fixturesWindow();

  // A row of the cue tables that exists (1..CueFileRecords of the rows read).
  bool validRow(int row) const;
  int numberCellColour(int row) const;
  // Marks a row's number cell and paints it: played, fading and loop steps in their colours, a plain
  // cell in `plainColour`.
  void markRow(int row, CueMark mark, int plainColour);

  // MIDI input: the "MIDI Input" menu, the device by name, the control map.
  void MidiInput1MidiInput();
  TMidiInput& midiInput() { return *midiInput_; }
  // Puts another MIDI system in place (tests: a fake one) and lists its devices again.
  void setMidiPort(std::unique_ptr<MidiPort> port);
  // The submaster window connects its faders here; without it, fader controllers move nothing.
  void setMidiSubmasters(MidiSubmasters* submasters);
  // Playback state of the main window.
  // The loops: loop cues, the loop cue files of "Cue is a File" cues and a submaster's loop file.
  Loops& loops() { return *loops_; }
  void btnstoploopClick();

 signals:
  // The window has closed for good: the program ends.
  void shutDown();

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The window's own handlers and steps, reached only from its parts.
  void cellMouse(const CellMouseEvent& event);
  void MouseCheck(int tag, Qt::MouseButton button, Qt::KeyboardModifiers shift);
  void picklight(int tag, bool fromEdit);
  void MouseDone(int tag, Qt::MouseButton button);
  void MouseOver(int tag, QPoint global, int x);
  void locklight1(int tag);
  void FormMouseWheel(bool up);
  void MpatchClick();
  // The pointer (at `global`) is on the panel of channel index i, both edges included.
  bool IsMouseOverControl(int index, QPoint global) const;
  void fixhint(int Which);
  void fixhint(int Which, const std::vector<FixtureTypeRecord>& library);
  void runDimmerCheckFiveSecondSteps();
  // Space and Esc in a manual dimmer check.
  void dimCheckStep();
  void dimCheckStop();
  // The scene each bump key F5..F12 plays (0: none), as the soft patch's bump-tag check needs it.
  std::array<int, 8> bumpSceneKeys() const;
  void menlockClick();
  void menAboutClick();
  void Clock1SecondChange();
  // The page tabs end before the clock or show timer that stands over their row.
  void keepTabsClearOfClock();
  void Exit1Click();
  void Restore1Click();
  void CheckforUpdate1Click();
  void WebUpdate1Status(const QString& statusText, int statusCode);
  void ApplicationEvents1Activate();
  void ApplicationEvents1Deactivate();
  void stopEngineTimers();
  void writeSettingsBack();
  // The settings file's path (the program's path with ".ini").
  static QString MainIniPath();
  // The show named by [CueFile] Last or the command line, as a full path.
  static QString ResolveCueFileName(const QString& name);
  void FreeDimmers();
  void Cuesize();
  void Blackbackground();
  void paintClock(int background);
  void SaveColor(LevelEdit* edit);
  void Restorecolor(LevelEdit* edit);
  void Small1Click();
  void Medium1Click();
  void Large1Click();
  // The grid's report of a cell's text changed by typing into it.
  void ChangeDmx(LevelEdit* sender);
  void makeChannelLevels();
  void Loadcurve();
  // The LED channels, from the fixture map file: an installed fixture's channel whose warm-up entry
  // is not negative (its intensity channel) follows the LED curve when the setting is on; a channel
  // whose entry is negative keeps its flag. Run again by Loadhints, whenever the map has been read.
  void loadLedChannels();
  // Every patched address of a channel that is not raw goes to its warm-up level.
  void applyWarmUpLevels(bool showInEdits);
  // The live/blind button shows S.LiveChosen.
  void showLiveMode();
  void traceLevel(const QString& line);
  // Puts another DMX interface in place (tests: a fake port or driver).
  void openInterfaceAtStartup();
  // The interface, connection and port menu items: store the choice and restart.
  void interfaceItemClicked(int index);
  void connectionItemClicked(int index);
  void PortClick(const QString& port);
  void freeArtNetDecoder();
  void fillCueList();
  void deriveSideFiles();
  // What the cue player reports, painted: a cue started, a fade armed, a tick, a cue done.
  void showStarting(int row);
  void showStart(const CuePlayer::Start& started, int row);
  void fadeArmed();
  void fadeTicked(const CuePlayer::Ticked& ticked);
  void showCueDone(const Playback::Done& done);
  // The cue player selected the cue of `row`: its row is painted and its level edits shown.
  void showSelected(const CuePlayer::Selected& sel, int row, bool presets);
  void advanceDelayEnded();
  void displayTimerTimer();
  void DisplayValues();
  // Every channel's edit shows the channel's level on stage (shown, not an operator's change).
  void showLevelsOnStage();
  void menWebClick();
  // OSC: the listener on OSCListen and the commands and levels it carries.
  void openOscListener();
  bool closeOscListener();  // false when the listener is still receiving afterwards
  // Starts the follow-spot prompter of the program folder unless its window exists; none there:
  // nothing happens.
  void startPrompter();
  // The style box: the chosen style restyles every window and is kept in the settings.
  void chooseStyle(const QString& name);
  // The style saved in the settings, put on before the window's widgets are made.
  void applySavedStyle();
  QByteArray recordLiveLevels(const QByteArray& recorded);
  // The submaster faders follow S.SubFaders after a writer other than the window set it.
  void syncSubmasterFaders();
  // A show was opened: the bump keys forget the previous show and the scene list is read again.
  void showOpenedScenes();
  void SetupFixtures1Click();
  // The one-shot event "colorpicker": the fixtures window opened for a channel shows its picker.
  void showPendingColourPicker();
  int cueColumn(int column, int row) const;
  // The operator's auto-advance choice, which btnAdvance's hint shows ("ON").
  bool autoAdvanceHint() const;
  void GetMidi();
  void MidiClick(int index, const QString& name);
  void NoMidiClick();
  void OpenDevs();
  void closeMidi();

  // The window's pumped waits, on its clock.
  void waitPumped(int ms) { clock_.waitPumped(ms); }
  void delayPumped(int ms) { clock_.delayPumped(ms); }
  void buildMenus();
  void buildWindow();
  void createKeyboard();
  void createShowClock();
  void createGroupsAndKeypad();
  void createSoftPatch();
  void createShowFiles();
  void createPreferences();
  void createCompanionItems();
  void rebuildRecentMenu();
  void addRecentShow(const QString& path);
  void createFixturesTool();
  void createMagicSheet();
  void createLoops();
  void createMouseSelection();
  void createDimmerCheck();
  void createInspectionTool();
  void arrangeMenusAndToolBar();
  // The hooks the window's parts install are all wired while the window is made: one left unset is
  // a wiring fault, thrown at once rather than leaving a key or a cue doing nothing.
  void checkHooksWired() const;
  // What each part of the console adds to the main window where it is wired; the menus and the bar
  // are put in order once everything is there.
  QToolButton* addToolButton(const char* name, const QString& text, const QString& hint);
  QMenu* mainMenu(const QString& title) const;
  QAction* addMenuItem(const QString& title, const QString& caption);
  class KeypadHostAdapter;
  std::unique_ptr<KeypadHost> keypadHost_;
  KeyContext keyContext(QWidget* target) const;
  void runKeyAction(const KeyAction& action);
  quint64 keyQueueEmptiedAt_ = 0;
  // A key let go for real (not one of a held key's repeats).
  bool keyReleased(int key, KeyModifiers mods, quint64 timestamp);
  KeyRepeatFilter* keyRepeats_ = nullptr;  // the core's; none where the toolkit marks repeats itself
  ClockTimer* clockTimer_ = nullptr;
  void layoutCells(bool onScreen);
  class ShowHost;
  class OutputHostAdapter;
  class RemoteHostAdapter;
  class OscHostAdapter;
  class CueHostAdapter;
  class BackupHostAdapter;
  class SubmasterHostAdapter;
  void createSubmastersAndScenes();
  // A bump press's scene error goes to the error handler.
  void showBumpPress(const BumpEngine::Press& press);
  class FixturesHostAdapter;
  void createCueEditing();
  void closeLog(const QString& line);
  void closeOutsideWindow(const QString& caption, const QString& warning);
  void createOsc();
  void timecodeCueSelected(int row);
  void timecodeCueStarted();
  void createRemote();
  void holdRemoteWhileOperatorWindowsOpen();
  void createOutput();
  void createArtNetAtStartup();
  class MidiHostAdapter;
  void createMidi();
  void buildMidiMenu(QMenu* options);
  void applyMenuChange(const InterfaceChange& change);
  void firstActivationWork();
  void setSplashStatus(int count);
  void placeHeaderControls();
  void paintRow(int row, int background, int text, bool numberCell);

  ConsoleCore& core_;
  const ConsoleState& S;
  ConsoleSettings& Settings;
  SessionState& Session;
  Clock& clock_;
  // Whom the parts below the window put their questions to: the message dialogs.
  DialogOperator& operator_;
  // The core's engine objects, made by the window's start-up (null before).
  Playback* playback_;
  CuePlayer* player_ = nullptr;
  // The dimmer check's run and stepping; the window marks, sends and tells what it reports.
  DimmerCheck& dimmerCheck_ = core_.createDimmerCheck(dimmerCheckEvents());
  DimmerCheck::Events dimmerCheckEvents();

  class LevelCells;
  std::unique_ptr<ChannelLevels::View> levelCells_;  // the grid as the levels' view
  bool showingLevel_ = false;                        // a cell is being given the levels' text
  ChannelLevels* levels_ = nullptr;                  // the core's
  // The program's own writes of the edits that span more than one handler: start-up's (ended by
  // the first activation) and the closing's (held until the end).
  std::optional<ChannelLevels::EditsUpdate> startUpEdits_;
  std::optional<ChannelLevels::EditsUpdate> closingEdits_;
  Loops* loops_ = nullptr;
  Selection* selection_;
  FixtureIntensity fixtureIntensity_;
  QStringList arguments_;
  TForm6* splash_;
  TimerList* timerList_;  // the core's
  QString helpFile_;
  HelpWindow* helpWindow_ = nullptr;  // made at the first call for help
  bool shownOnce_ = false;
  ChannelGrid* grid_ = nullptr;
  std::unique_ptr<OutputHost> outputHost_;
  DmxInterface* dmx_ = nullptr;
  TMidiInput* midiInput_ = nullptr;  // the core's
  std::unique_ptr<MidiHost> midiHost_;
  MidiControlMap* midiMap_ = nullptr;  // the core's
  QActionGroup* midiDeviceItems_ = nullptr;
  std::unique_ptr<RemoteHost> remoteHost_;
  RemoteControl* remote_ = nullptr;
  WebRemoteLauncher* webRemote_ = nullptr;  // the core's
  std::unique_ptr<OscHost> oscHost_;
  OscInput* osc_ = nullptr;  // the core's, with the two below
  OscListener* oscListener_ = nullptr;
  OscCueOutput* oscOut_ = nullptr;
  std::unique_ptr<CueEditorHost> cueHost_;
  std::unique_ptr<TEditCue> EditCue_;
  std::unique_ptr<CueListEditing> editing_;
  std::unique_ptr<OperatorWindowWatch> operatorWindows_;
  std::unique_ptr<SubmasterHost> subHost_;
  SceneHost* sceneHost_ = nullptr;  // the same object as `subHost_`
  std::unique_ptr<MidiSubmasters> midiStrips_;
  std::unique_ptr<TForm3> submasterWindow_;
  std::unique_ptr<TForm7> sceneWindow_;
  BumpEngine* bumps_ = nullptr;
  ClockTimer* sizeMoveTimer_ = nullptr;
  qint64 CueStartTime_ = 0;  // on the window's clock
  bool inStage2_ = false;
  bool closePending_ = false;
  // A level edit given the focus while another window was active (a magic-sheet pick): the window is
  // activated, and the edit takes the focus back once the activation has handed it to the cue list.
  int editFocusAfterActivation_ = -1;
  // The window's painting waits while the second stage makes the first black-out (paint_hold.h).
  std::unique_ptr<PaintHold> paintHold_;
  bool remoteDropped_ = false;
  CueFile cueFile_;
  PatchGrid& PatchGrid_ = core_.patchGrid();  // the core's
  FixtureMapFile mapFile_;
  std::unique_ptr<FixturesHost> fixturesHost_;
  std::unique_ptr<Tfixtures> fixtures_;

  // Tests reach the window's widgets and hooks through this one seam (tests/support).
  friend class MainWindowProbe;

  // ---- The window's widgets ----
  QTabWidget* dimpages = nullptr;
  QTableView* cuelist = nullptr;
  CueListModel* cueListModel = nullptr;  // what `cuelist` shows: the cue tables
  std::vector<ChannelPanel*> ChannelPanels;
  std::vector<ChannelLabel*> ChannelLabels;
  std::vector<LevelEdit*> ChannelEdits;
  std::vector<ChannelMark*> ChannelMarks;
  QLabel* cueNumberLabel = nullptr;
  QLabel* cueDescriptionLabel = nullptr;
  QProgressBar* fadeProgressBar = nullptr;
  QLabel* fadeSecondsLabel = nullptr;
  QLabel* cueDelaysLabel = nullptr;
  QLabel* timeOfDayLabel = nullptr;
  QLabel* showTimerLabel = nullptr;
  QLabel* bumpkey = nullptr;
  QLabel* netconn = nullptr;
  QLabel* vqlremote = nullptr;
  QLabel* fsconn = nullptr;
  QToolButton* btnPlay = nullptr;
  QToolButton* btnBlack = nullptr;
  QToolButton* btnLive = nullptr;
  QToolButton* btnAdvance = nullptr;
  QToolButton* focusOK = nullptr;
  QToolButton* btnStopLoop = nullptr;
  QLabel* recordok = nullptr;
  // The display of a fading cue's time and the show timer the clock shows: the core's.
  FadeDisplay& displayTimer = core_.fadeDisplay();
  ShowTimer& showTimer_ = core_.showTimer();
  // Menus and their items.
  QAction* Mpatch = nullptr;
  QMenu* RecentMenu = nullptr;
  QAction* menlock = nullptr;
  QAction* menWeb = nullptr;
  QMenu* MIDIInput1 = nullptr;
  QAction* NoMidi1 = nullptr;
  QList<QAction*> MidiDeviceItems;
  QAction* Restore1 = nullptr;
  QAction* Small1 = nullptr;
  QAction* Medium1 = nullptr;
  QAction* Large1 = nullptr;
  QMenu* SelectDMXinterface1 = nullptr;
  QMenu* SelectConnectiontype1 = nullptr;
  QActionGroup* InterfaceItems = nullptr;
  QActionGroup* ConnectionItems = nullptr;
  // The windows built when first opened (null until then).
  TKeyEntry* KeyEntry = nullptr;
  TForm4* groupWindow_ = nullptr;  // the groups window
  TPreferences* Preferences = nullptr;
  TPatch* Patch = nullptr;
  TMagical* Magical = nullptr;
  Taddchannel* addchannel = nullptr;
  TSpreadsheet* Spreadsheet = nullptr;
  Ttools* tools = nullptr;
  QRect spreadsheetPlace_;  // where the spreadsheet opens, as the settings held it at start-up

  // ---- What the window's parts hook into it (set where each part is wired) ----
  // What the keys reach in the windows that own bumps, groups, the magic sheet and the keypad.
  std::function<void(int key)> bumpPressed_;
  std::function<void(int key)> bumpReleased_;
  std::function<void(int scene)> bumpScenePressed_;
  std::function<void(int group)> groupSelected_;
  std::function<void()> showMagicSheet_;
  std::function<void()> showKeypad_;
  std::function<void()> focusKeypad_;
  std::function<void()> closeKeypad_;
  std::function<void()> showBulkChange_;
  std::function<void()> showInspectionTool_;
  // The magic sheet's save-and-confirm answer (the magic sheet installs it): false keeps the console open.
  std::function<bool()> magicSheetVeto_;
  // A remote client's save request after its cue edit (the remote side), and a new cue (the editing).
  std::function<bool()> remoteSaveRequest_;
  std::function<void()> addCue_;
  // What the other subsystems hook into playback: the OSC cue socket and sender, the companion
  // program's connection, the follow-spot cue sender and the replies to remote clients.
  std::function<bool(const QString& host, quint16 port)> oscCuePreparer_;
  std::function<void(int row)> oscCueSender_;
  std::function<void(const QString& text)> peerSender_;
  std::function<void(int row)> followSpotSender_;
  std::function<void(const QString& reply)> replySender_;

  // ---- The window's own state ----
  KeyState Keys;
  struct MouseSelection {
    bool LeftButtonDown = false;
    bool DragSelecting = false;
    bool DragFilled = false;
    int ClickedChannel = 0;
    int LastPicked = 0;
    bool SkipNextMouseDown = false;
    int WheelDelta = 0;  // wheel turns not yet adding up to a notch
  } Mouse;
  bool FixhintWarning = true;
  // The inspection tool's trace lines, device list (filled by discovery) and what it shows.
  QStringList ToolLogLines;
  qsizetype ToolLogChars = 0;  // characters held in ToolLogLines
  QStringList DeviceList;
  int SelectedDevice = -1;
  int LastKey = 0;  // the key last pressed in the main window, for the tool
  QString ToolSendCaption;
  // The OSC cue of the selected row, and whether the cue editor took a remote client's edit.
  QString OSCCueAddress;
  QString OSCCueArgument;
  bool RemoteEdited = false;
  // Colours of the cue list look.
  int SkinColour = 0x3A3330;
  int CueListBackground = 0xF0F0F0;
  int CueTextColour = 0;
  int SavedEditColor = 0;
  // The dimmer check advances by hand: Space steps it, Esc stops it.
  const bool& DimCheckManual = dimmerCheck_.manual();
};
