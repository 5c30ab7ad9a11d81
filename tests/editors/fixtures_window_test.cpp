/*
 * Tests the fixtures window, its fixture type editor and its colour picker against
 * FakeFixturesHost, which stands in for the main window over real files in a temporary program
 * folder: a fixture library, channel tables under "lcsv", a fixture map, a soft patch and an ini
 * file. Most tests drive the window through its public fields and click handlers, then check the
 * effects in four places: the files read back, the host's ConsoleState (fixture starts, patch
 * table, DMX output buffer), the host's level edit texts and the dialogs a DialogRecorder caught.
 * Installing, deleting and saving go through the core's patch and map functions, so the checks
 * cover real file contents. A window must pick a type with setCurrentIndex and then
 * populatefixture before it installs or edits that type; every test does both. Each test builds a
 * fresh host and window through the fixture.
 */
#include "console/editors/fixtures_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "console/editors/colour_picker_window.h"
#include "console/editors/colour_pie.h"
#include "console/editors/colour_wheel.h"
#include "console/editors/fixture_type_editor.h"
#include "console/editors/fixtures_host.h"
#include "console/editors/used_fixtures.h"
#include "console/engine/console_state.h"
#include "console/engine/dmx_out_writer.h"
#include "console/patch/colour_picks.h"
#include "console/patch/gel_palettes.h"
#include "console/patch/soft_patch_file.h"
#include "platform/ini_file.h"
#include "platform/program_folder.h"
#include "tests/support/dialog_recorder.h"
#include "tests/support/imported_fixture_types.h"
#include "tests/support/test_clock.h"
#include "tests/support/unseen_levels.h"

namespace {

// The main window as the fixtures window sees it: a program folder of its own with a library,
// channel tables, a one-to-one patch of 256 channels and a blank map; level edits as texts.
class FakeFixturesHost : public FixturesHost {
 public:
  // Builds the folder in order: two channel tables, a one-type library whose channel numbers point
  // at rows of RGBI.lcsv, a blank map, then a patch that CreatenewP writes from `grid` and
  // Loadgrid reads back into S.Patch. dir is declared first, so its folder exists by the time this
  // body runs.
  FakeFixturesHost() {
    folder = dir.path();
    QDir(folder).mkdir("lcsv");
    // 256 channels matches the 256 level edits below, and it is the reason the same-colour test
    // refuses channel 257.
    S.MaxChannels = 256;
    S.FixtureLibraryFile = folder + "/vqlighting.lfix";
    S.FixtureMapFile = folder + "/show.fmap";
    S.SoftPatchFile = folder + "/show.spch";
    S.MainIniFile = folder + "/vqlighting.ini";
    S.WarmUp = 10;
    // Edits are indexed from 0: edit i is channel i + 1, so the tests use edits[100] for channel
    // 101 and edits[109] for channel 110.
    edits.assign(256, "0");
    FixtureChannelTable t = FixtureChannelTable::blank();
    t.setChannel(1, "0-100", "Intensity");
    t.setChannel(2, "0-255", "Red");
    t.setChannel(3, "0-255", "Green");
    t.setChannel(4, "0-255", "Blue");
    EXPECT_TRUE(writeChannelTable(folder + "/lcsv/RGBI.lcsv", t).ok());
    FixtureChannelTable blank = FixtureChannelTable::blank();
    EXPECT_TRUE(writeChannelTable(folder + "/lcsv/add.lcsv", blank).ok());
    // The record's numbers are positions within the fixture: intensity 1, red 2, green 3, blue 4.
    // Installed at 101, red lands on address 102 and blue on 104.
    FixtureTypeRecord r;
    r.id = 1;
    r.name = "RGBI";
    r.description = "Four channel LED";
    r.channelCount = 4;
    r.intensity = 1;
    r.minIntensity = 5;
    r.red = 2;
    r.green = 3;
    r.blue = 4;
    EXPECT_TRUE(writeFixtureLibrary(S.FixtureLibraryFile, {r}).ok());
    EXPECT_TRUE(CreatenewFile(S.FixtureMapFile, 10).ok());
    PatchContext ctx = patchContext();
    EXPECT_TRUE(CreatenewP(ctx, S.Patch, &grid).ok());
    EXPECT_TRUE(Loadgrid(ctx, S.Patch, grid).ok());
  }

  const ConsoleState& state() override { return S; }
  SessionState& session() override { return S; }
  std::array<int, 8> bumpSceneTable() override { return bumpScenes; }
  // A fresh context on each call, filled from the current state. Its waits and pumps do nothing,
  // so no patch operation blocks. Its ledintens calls back into this host.
  PatchContext patchContext() override {
    PatchContext ctx(S.SoftPatchFile, S.FixtureMapFile);
    ctx.programFolder = folder;
    ctx.MaxChannels = S.MaxChannels;
    ctx.WarmUpLevel = S.WarmUp;
    ctx.waitPumped = [](int) {};
    ctx.pumpEvents = [] {};
    ctx.operatorToAsk = std::make_shared<DialogOperator>();
    ctx.ledintens = [this](int start) { return ledintens(start); };
    return ctx;
  }
  // The core's patch and fixture map operations, over this state and grid.
  PatchFileResult installFixture(PatchContext& ctx, int start, const FixtureTypeRecord& type,
                                 const FixtureChannelTable& table, const QString& note,
                                 const FixtureLibrary& library) override {
    // Wraps the host's patch, grid, fixture map and bump table in an install context for the
    // core's Newfixture, so an install writes the real map and patch files the tests then read.
    FixtureInstallContext ic{ctx, S.Patch, grid, S.Fixtures, bumpSceneTable()};
    return Newfixture(ic, start, type, table, note, library);
  }
  PatchFileResult removeFixture(PatchContext& ctx, int start) override {
    FixtureInstallContext ic{ctx, S.Patch, grid, S.Fixtures, bumpSceneTable()};
    return DelAddress(ic, start);
  }
  PatchFileResult clearFixtureType(int typeId) override {
    return clearTypeFromMap(S.FixtureMapFile, S.Fixtures, S.MaxChannels, typeId);
  }
  ScrollerSaveResult saveScrollerList(const QString& memo, Operator& op) override {
    return ::saveScrollerList(S.FixtureMapFile, S.Fixtures, S.MaxChannels, memo, op);
  }
  // DmxByteWrite indexes from 0 while writeAddress takes an address from 1: index 109 writes
  // address 110, which shows up as DmxOutBuffer[109].
  void writePreviewBytes(const std::vector<DmxByteWrite>& writes) override {
    for (const DmxByteWrite& w : writes)
      dmxout::writeAddress(S, dmxout::Writer::FixtureMix, w.index + 1, w.value);
  }
  void waitPumped(int) override {}
  QString programFolder() override { return folder; }
  QString programPath() override { return folder + "/vqlighting"; }
  int levelEditCount() override { return int(edits.size()); }
  QString levelEditText(int index) override { return edits.at(size_t(index)); }
  // Only ordinary writes are logged in ordinaryEdits. The quiet writes below are not, so the two
  // kinds stay apart.
  void setLevelEditText(int index, const QString& text) override {
    edits.at(size_t(index)) = text;
    ordinaryEdits.push_back({index, text});
  }
  void setLevelEditTextQuietly(int index, const QString& text) override {
    // A quiet write is allowed only while an edits update is open. The expectation fails any quiet
    // write made outside such a scope.
    EXPECT_TRUE(levels.updatingEdits());
    edits.at(size_t(index)) = text;
  }
  ChannelLevels::EditsUpdate updateLevelEdits() override { return levels.updateEdits(); }
  bool updatingLevelEdits() override { return levels.updatingEdits(); }
  // Reads the map and library from disk on each call, and returns -1 if either cannot be read or
  // the type has no intensity channel. Otherwise it returns a 0-based edit index. For the RGBI
  // fixture at 110 that is 110 + 1 - 2 = 109, the edit the preview test fills with "40".
  int ledintens(int start) override {
    FixtureMap records;
    FixtureLibrary library;
    if (!readFixtureMapRecords(S.FixtureMapFile, records) ||
        !readFixtureLibrary(S.FixtureLibraryFile, library))
      return -1;
    // The type comes from the id stored at the start's map entry. A start whose type is missing
    // from the library gives null, and so -1.
    const FixtureTypeRecord* t = findFixtureType(library, records.FixtureTypes[start]);
    return t && t->intensity > 0 ? records.FixtureStart[start] + t->intensity - 2 : -1;
  }
  void sendDMX() override { ++sends; }
  // Logs each request so tests can check its folder, and answers with whatever path the test put
  // in chosenFile.
  QString openFile(const OpenFileRequest& request) override {
    requests.push_back(request);
    return chosenFile;
  }
  void reportError(const QString& message) override { errors << message; }

  // An unreadable file reads as empty. Tests compare these bytes before and after a refused action
  // to prove nothing was written.
  static QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir dir;
  QString folder;
  std::array<int, 8> bumpScenes{};  // no key plays a scene
  ConsoleState S;
  UnseenLevels unseen;
  // This reference binds to a member of `unseen`, which must stay declared before it; members are
  // built in declaration order.
  ChannelLevels& levels = unseen.levels;
  // The grid is shared by CreatenewP, Loadgrid and every install or delete context, so tests can
  // read row descriptions from it after an install.
  PatchGrid grid;
  std::vector<QString> edits;
  std::vector<std::pair<int, QString>> ordinaryEdits;
  int sends = 0;
  QString chosenFile;
  std::vector<OpenFileRequest> requests;
  QStringList errors;
};

// The point at the middle of slice i (from 0) of n: half the radius out, at the middle angle.
QPoint sliceMiddle(const ColourPie& pie, int i, int n) {
  // Slice i spans i*360/n to (i+1)*360/n degrees from three o'clock, counter-clockwise. The factor
  // turns the middle angle into the radians that std::cos and std::sin take.
  const double a = (i + 0.5) * 360.0 / n * 0.017453292519943295;
  const double r = pie.radius() / 2.0;
  // Screen y grows downward, so the sine is negated. For i = 1 and n = 2 the angle is 270 degrees,
  // cos 0 and sin -1, so the point is half a radius straight below the centre.
  return pie.centre() + QPoint(int(std::lround(r * std::cos(a))), -int(std::lround(r * std::sin(a))));
}

// Zero degrees is where the first slice starts and the last one ends, so this point sits on a
// slice boundary, half a radius out. The tests expect it to match no key.
QPoint borderAtZeroDegrees(const ColourPie& pie) { return pie.centre() + QPoint(pie.radius() / 2, 0); }

void writeText(const QString& path, const QByteArray& text) {
  QFile f(path);
  // The fatal assertion returns from this helper only. The calling test keeps running without the
  // file.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(text);
}

class FixturesWindowTest : public ::testing::Test {
 protected:
  // Each test gets a new window over the fixture's host and clock. execDialog reports Accepted at
  // once, so modal dialogs never block a test.
  void SetUp() override {
    window = std::make_unique<Tfixtures>(host, clock);
    window->execDialog = [](QDialog&) { return int(QDialog::Accepted); };
  }
  // Picks the library's type and installs it at `start`.
  void install(int start) {
    // Row 0 of the pick list is "Add"; row 1 is the library's only type, RGBI.
    window->pickfixture->setCurrentIndex(1);
    window->populatefixture(1);
    // With an address typed in fixlist, Save installs the picked type there. With fixlist empty,
    // the same button does other work (see the scroller and transfer tests).
    window->fixlist->setEditText(QString::number(start));
    window->btnSaveClick();
  }
  // Adds a second type, "Other" (one channel), then opens the editor on the type the window picks at
  // `row` of its list.
  TAddlight& addOtherTypeAndEdit(int row) {
    // Saving "Other" adds a second library record. ReadLights relists the types, so row 1 stays
    // RGBI and row 2 becomes Other. prepareEdit then opens the editor on whichever row was just
    // picked.
    TAddlight& ed = window->editor();
    ed.prepareAdd();
    ed.name->setText("Other");
    FixtureChannelTable t = FixtureChannelTable::blank();
    t.setChannel(1, "0-255", "Red");
    ed.setTable(t);
    ed.fchan->setText("1");
    EXPECT_TRUE(ed.Saveform());
    window->ReadLights();
    window->pickfixture->setCurrentIndex(row);
    window->populatefixture(row);
    ed.prepareEdit();
    return ed;
  }

  FakeFixturesHost host;
  TestClock clock;
  std::unique_ptr<Tfixtures> window;
};

}  // namespace

TEST_F(FixturesWindowTest, PickListInstallInUseAndRemove) {
  DialogRecorder dialogs;
  // The list holds the "Add" row plus one row per type, written as "id - name".
  ASSERT_EQ(window->pickfixture->count(), 2);
  EXPECT_EQ(window->pickfixture->itemText(1), "1 - RGBI");
  window->Fnote->setText("left");
  install(101);
  EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join("\n").toStdString();
  EXPECT_EQ(window->instanceStarts(), QStringList{"101"});
  ASSERT_EQ(window->fixgroup->count(), 1);
  // All four addresses 101 to 104 record 101 as their fixture start.
  EXPECT_EQ(host.S.Fixtures.FixtureStart[104], 101);
  // A patch row's description is the channel function followed by the instance note.
  EXPECT_EQ(host.grid.rowForChannel(102)->description, "Red left");
  // RGBI has red, green and blue but no amber, so the window picks three colours and disables the
  // amber field.
  EXPECT_TRUE(window->threecolor->isChecked());
  EXPECT_FALSE(window->fAmber->isEnabled());

  window->btnchannelsClick();
  EXPECT_EQ(window->usedWindow().lines(), QStringList{"101 - RGBI"});
  window->usedWindow().close();

  // Deleting the selected instance clears its map entries, its row in the instance list, the
  // include group and the patch description.
  window->fixlist->setCurrentIndex(0);
  window->btndeleteClick();
  EXPECT_EQ(host.S.Fixtures.FixtureStart[101], 0);
  EXPECT_TRUE(window->instanceStarts().isEmpty());
  EXPECT_EQ(window->fixgroup->count(), 0);
  EXPECT_EQ(host.grid.rowForChannel(102)->description, "");
}

TEST_F(FixturesWindowTest, ScrollerListIsSavedToMapAndSettings) {
  DialogRecorder dialogs;
  window->refresh();
  // Typing a scroller list marks the form dirty. Save with no fixture address typed then stores
  // the list and clears the mark.
  window->scrollers->setPlainText("30 31");
  EXPECT_TRUE(window->FormDirty);
  window->btnSaveClick();
  EXPECT_FALSE(window->FormDirty);
  // The saved list marks channel 31 in the fixture map with the value 2000.
  EXPECT_EQ(host.S.Fixtures.FixtureStart[31], 2000);
  EXPECT_EQ(IniFile(host.S.MainIniFile).readString("Scrollers", "Last", ""), "30 31");
  EXPECT_TRUE(window->Image1->isVisibleTo(window.get()));
  clock.advance(750);  // the saved mark shows for 750 ms
  EXPECT_FALSE(window->Image1->isVisibleTo(window.get()));
}

TEST_F(FixturesWindowTest, PreviewWritesCheckedInstancesAndNoRestoresOnExit) {
  DialogRecorder dialogs;
  // Two fixtures are installed, and only the one at 110 is checked for preview.
  install(101);
  install(110);
  window->setInstanceChecked("110", true);
  host.edits[109] = "40";  // intensity of the fixture at 110, captured when the window opens
  window->FixturesFirstShow = false;
  window->show();
  window->shownow->setChecked(true);
  window->fred->setText("300");  // limited to 255
  window->fgreen->setText("20");
  window->value->setText("50");
  EXPECT_EQ(window->fred->text(), "255");
  // The intensity of the fixture at 110 sits at address 110 (index 109): the value 50 shows as
  // 127. Red goes to 111 and green to 112. Nothing at address 101 changes, because that fixture is
  // unchecked.
  EXPECT_EQ(host.S.DmxOutBuffer[109], 127);
  EXPECT_EQ(host.S.DmxOutBuffer[110], 255);
  EXPECT_EQ(host.S.DmxOutBuffer[111], 20);
  EXPECT_EQ(host.S.DmxOutBuffer[100], 0);  // not checked
  EXPECT_GT(host.sends, 0);
  EXPECT_TRUE(window->CueColourChanged);
  // The swatch packs red in the low byte and green in the next one: 255 | 20 << 8 = 0x14ff. Blue,
  // had it been set, would go above both.
  EXPECT_EQ(window->SwatchColour, 255 | 20 << 8);

  dialogs.answer(DialogResult::No);
  const int sendsBefore = host.sends;
  window->btnexitClick();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].title, "Unsaved cue color changes");
  // Nothing was transferred: the previewed bytes are gone from the output.
  EXPECT_EQ(host.S.DmxOutBuffer[109], 0);
  EXPECT_EQ(host.S.DmxOutBuffer[110], 0);
  EXPECT_GT(host.sends, sendsBefore);
  EXPECT_FALSE(window->shownow->isChecked());
  EXPECT_EQ(host.edits[109], "40");
}

TEST_F(FixturesWindowTest, SaveTransfersTheMixIntoTheLevelEdits) {
  DialogRecorder dialogs;
  install(101);
  window->setInstanceChecked("5 (101)", true);
  window->FixturesFirstShow = false;
  window->show();
  window->value->setText("70");
  window->fred->setText("1");
  window->fblue->setText("");
  // With no address in fixlist, Save transfers the colour fields into the level edits of the
  // checked fixture instead of installing.
  window->fixlist->setCurrentIndex(-1);
  window->fixlist->clearEditText();
  window->btnSaveClick();
  // For the fixture at 101, edit 100 is intensity, edit 101 red and edit 103 blue. The blue field
  // was emptied, so its edit becomes "0".
  EXPECT_EQ(host.edits[100], "70");
  EXPECT_EQ(host.edits[101], "1");
  EXPECT_EQ(host.edits[103], "0");
  EXPECT_FALSE(window->CueColourChanged);
  window->btnexitClick();  // no question: the change was transferred
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(FixturesWindowTest, IncludeGroupFollowsThePatchToFixtureStarts) {
  DialogRecorder dialogs;
  install(101);
  install(120);
  // Channel 101 drives the fixture at 101, the fixture at 120 and a plain address 50.
  host.grid.rowForChannel(101)->dimmer = "101 120 50";
  PatchContext ctx = host.patchContext();
  ASSERT_TRUE(SavePatchfile(ctx, host.S.Patch, host.grid, host.S.Fixtures.FixtureStart, {}).ok());
  ASSERT_EQ(host.S.Patch.PatchTable.text(101), "|101|120|50|");
  window->setInstanceChecked("101", true);
  // With Vqsoft checked, the preview follows the patch. Blue 9 reaches the blue address of each
  // fixture channel 101 drives: 104 (index 103) and 123 (index 122). Address 50 is no fixture
  // start, so it gets nothing.
  window->Vqsoft->setChecked(true);
  window->shownow->setChecked(true);
  window->fblue->setText("9");
  window->value->setText("10");
  EXPECT_EQ(host.S.DmxOutBuffer[103], 9);
  EXPECT_EQ(host.S.DmxOutBuffer[122], 9);
  EXPECT_EQ(host.S.DmxOutBuffer[49], 0);
  // The intensity of the fixture at 120 is address 120 (index 119). A value of 10 shows as 26
  // there, and its edit reads "10".
  EXPECT_EQ(host.S.DmxOutBuffer[119], 26);
  EXPECT_EQ(host.edits[119], "10");  // the intensity edit of the fixture at 120
}

TEST_F(FixturesWindowTest, StepKeysWheelAndGelNumbers) {
  DialogRecorder dialogs;
  install(101);
  window->show();
  window->value->setText("5");
  // ActiveColourField chooses the field that the step keys act on. The test pairs 6 with the value
  // field and 1 with the red field.
  window->ActiveColourField = 6;
  // Home jumps the value field to 100, the top of the intensity range.
  QTest::keyClick(window->value, Qt::Key_Home);
  EXPECT_EQ(window->value->text(), "100");
  window->ActiveColourField = 1;
  window->fred->setText("5");
  // PageDown takes red from 5 down to 0 and stops there. Up then adds one, and any step marks a
  // colour as possibly worth saving.
  QTest::keyClick(window->fred, Qt::Key_PageDown);
  EXPECT_EQ(window->fred->text(), "0");
  QTest::keyClick(window->fred, Qt::Key_Up);
  EXPECT_EQ(window->fred->text(), "1");
  EXPECT_TRUE(window->SaveGelPending);
  QTest::keyClicks(window->fred, "x");  // not a digit: refused
  EXPECT_EQ(window->fred->text(), "1");

  {
    // A one-gel table in the program folder. R02's eight numbers are five levels followed by a
    // display colour of 200, 100, 0.
    QFile f(host.folder + "/vqlighting.rgbaw");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Values]\r\nR02=10|20|30|40|50|200|100|0\r\n");
  }
  window->filternum->setFocus();
  // Letters are upper-cased as typed.
  QTest::keyClicks(window->filternum, "r0");
  EXPECT_EQ(window->filternum->text(), "R0");
  // "q" is refused and "2" accepted. "R02" then names the gel in the table, and the window loads
  // it.
  QTest::keyClicks(window->filternum, "q2");  // q is no gel letter
  EXPECT_EQ(window->filternum->text(), "R02");
  // Three colours: the display colour.
  EXPECT_EQ(window->fred->text(), "200");
  EXPECT_EQ(window->fgreen->text(), "100");
  EXPECT_EQ(window->fblue->text(), "0");
  EXPECT_EQ(window->value->text(), "0");
}

TEST_F(FixturesWindowTest, ExitAsksAboutANewColourAndPanCalculator) {
  DialogRecorder dialogs;
  install(101);
  // A pending new colour makes the exit ask the "Possible color change" question.
  window->SaveGelPending = true;
  dialogs.answer(DialogResult::No);
  window->btnexitClick();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].title, "Possible color change");
  EXPECT_EQ(dialogs.shown[0].text,
            "You changed values to make a new color.\n\rWould you like to save them in any way?");

  // The type's pan range counts in full, beyond what one channel holds.
  window->layout.PanRange = 540;
  window->Light->move(100, 100);
  struct Place {
    int x, y;
    const char* pan;
  };
  for (const Place& p :
       {Place{100, 180, "0"}, Place{20, 100, "135"}, Place{100, 20, "270"}, Place{180, 100, "405"},
        Place{20, 180, "68"}, Place{20, 20, "202"}, Place{180, 180, "472"}}) {
    window->Spot->move(p.x, p.y);
    window->PanCalc();
    EXPECT_EQ(window->panangle->text(), p.pan) << p.x << "," << p.y;
  }

  // Without autoExclusive off, one radio button would stay checked. Unchecking all three leaves no
  // colour count, so the colour button shows "No Color count".
  for (QRadioButton* b : {window->threecolor, window->fourcolor, window->fivecolor})
    b->setAutoExclusive(false);
  window->threecolor->setChecked(false);
  window->fourcolor->setChecked(false);
  window->fivecolor->setChecked(false);
  dialogs.answer(DialogResult::Cancel);
  window->btncolorClick();
  EXPECT_EQ(dialogs.shown.back().title, "No Color count");
}

// The exit asks about the cue colours only when a level field's level changed: choosing "3 Color"
// (which puts 0 into the amber and white fields) and opening and closing the picker with nothing
// picked changes no level of empty fields, and asks nothing; zeroing a level that was there does.
TEST_F(FixturesWindowTest, ExitAsksAboutCueColoursOnlyWhenALevelChanged) {
  struct Case {
    const char* amber;  // the amber field before "3 Color" is chosen
    bool asked;
  };
  for (const Case& c : {Case{"", false}, Case{"0", false}, Case{"40", true}}) {
    SCOPED_TRACE(c.amber);
    DialogRecorder dialogs;
    // SetUp runs again for each case, so each case gets a new window; the host, with its files and
    // edits, carries over.
    SetUp();
    TColorPick& picker = installColourPicker(*window);
    window->FixturesFirstShow = false;
    window->show();
    {
      // Setting amber inside an open edits update counts as loading a fixture's level, not as a
      // user change. The update ends at the closing brace.
      const ChannelLevels::EditsUpdate loading =
          host.levels.updateEdits();  // as showcolors loads a fixture's levels
      window->fAmber->setText(c.amber);
    }
    // Clicking 3 Color writes "0" into the amber field. Only the case where amber held 40 changes
    // a level, so only that case asks at exit.
    window->threecolor->click();
    EXPECT_EQ(window->fAmber->text(), "0");
    window->btncolor->click();
    ASSERT_TRUE(picker.isVisible());
    picker.btnexit->click();
    EXPECT_FALSE(picker.isVisible());
    dialogs.answer(DialogResult::No);
    window->btnexit->click();
    EXPECT_EQ(dialogs.count("Unsaved cue color changes"), c.asked ? 1 : 0);
    // The unused No answer is dropped, so the next case starts with nothing queued.
    if (!c.asked) dialogs.answers.clear();
  }
}

TEST_F(FixturesWindowTest, TypeEditorAddsValidatesAndDeletes) {
  DialogRecorder dialogs;
  TAddlight& ed = window->editor();
  ed.prepareAdd();
  EXPECT_EQ(ed.windowTitle(), "Add a Fixture");
  ed.name->setText("Wash RGBA");
  FixtureChannelTable t = FixtureChannelTable::blank();
  // Function names come in mixed case. The saved record has red 1 and green 2, so matching ignores
  // case.
  t.setChannel(1, "0-255", "red");
  t.setChannel(2, "0-255", "GREEN");
  t.setChannel(3, "0-255", "Blue");
  t.setChannel(4, "0-255", "Amber");
  t.setChannel(5, "0-100", "Intensity");
  // Row 9 lies past the count of 5 set below. The saved table clears it.
  t.setChannel(9, "0-255", "beyond the count");
  ed.setTable(t);
  ed.fchan->setText("5");

  // Refusals, each with its own dialog; nothing is written.
  const QByteArray before = FakeFixturesHost::readAll(host.S.FixtureLibraryFile);
  // Red DMX 4 does not match the table, where red is row 1, so the save is refused.
  ed.reddmx->setText("4");
  dialogs.answer(DialogResult::Ok);
  EXPECT_FALSE(ed.Saveform());
  EXPECT_EQ(dialogs.shown.back().text, "The entry for Red DMX did not match the table.");
  ed.reddmx->clear();
  // Both a zero count and a count that is not a number are refused with the same title.
  for (const char* count : {"0", "x"}) {
    ed.fchan->setText(count);
    dialogs.answer(DialogResult::Ok);
    EXPECT_FALSE(ed.Saveform()) << count;
    EXPECT_EQ(dialogs.shown.back().title, "Channel count error") << count;
  }
  ed.fchan->setText("5");
  // A name with path parts is refused before any file is made.
  ed.name->setText("../evil");
  dialogs.answer(DialogResult::Ok);
  EXPECT_FALSE(ed.Saveform());
  EXPECT_EQ(dialogs.shown.back().title, "Fixture name problem");
  // The name of an existing type is refused as a duplicate.
  ed.name->setText("RGBI");
  dialogs.answer(DialogResult::Ok);
  EXPECT_FALSE(ed.Saveform());
  EXPECT_EQ(dialogs.shown.back().title, "Duplicate file name");
  EXPECT_EQ(FakeFixturesHost::readAll(host.S.FixtureLibraryFile), before);

  ed.setWindowTitle("Add a Fixture");
  ed.name->setText("Wash RGBA");
  // prepareAdd clears every field, so name, table and count are set again before the save that
  // succeeds.
  ed.prepareAdd();  // clears the fields; fill again
  ed.name->setText("Wash RGBA");
  ed.setTable(t);
  ed.fchan->setText("5");
  ASSERT_TRUE(ed.Saveform());
  FixtureLibrary lib;
  ASSERT_TRUE(readFixtureLibrary(host.S.FixtureLibraryFile, lib));
  ASSERT_EQ(lib.size(), 2u);
  EXPECT_EQ(lib[1].id, 2);  // NextLight 0, id 1 in use
  EXPECT_EQ(lib[1].red, 1);
  EXPECT_EQ(lib[1].green, 2);
  EXPECT_EQ(lib[1].amber, 4);
  EXPECT_EQ(lib[1].intensity, 5);
  EXPECT_EQ(lib[1].channelCount, 5);
  EXPECT_EQ(IniFile(host.S.MainIniFile).readInteger("Settings", "NextLight", 0), 2);
  FixtureChannelTable saved;
  ASSERT_TRUE(readChannelTable(host.folder + "/lcsv/Wash RGBA.lcsv", saved));
  EXPECT_EQ(saved.function(9), "");  // rows beyond the count are cleared

  // Delete the first type with an installed instance: instance, record and map entries go.
  window->ReadLights();
  install(101);
  window->populatefixture(1);
  ed.prepareEdit();
  dialogs.answer(DialogResult::Yes);
  ed.btnDeleteClick();
  ASSERT_TRUE(readFixtureLibrary(host.S.FixtureLibraryFile, lib));
  ASSERT_EQ(lib.size(), 1u);
  EXPECT_EQ(lib[0].name, "Wash RGBA");
  EXPECT_EQ(host.S.Fixtures.FixtureStart[101], 0);
  FixtureMap records;
  ASSERT_TRUE(readFixtureMapRecords(host.S.FixtureMapFile, records));
  // The map loses the deleted type's id, and the pick list is left with "Add" and Wash RGBA.
  EXPECT_EQ(records.FixtureTypes[102], 0);
  EXPECT_EQ(window->pickfixture->count(), 2);
}

TEST_F(FixturesWindowTest, TypeEditorImportsJsonModesAndLoadsTables) {
  DialogRecorder dialogs;
  TAddlight& ed = window->editor();
  ed.prepareAdd();
  QDir(host.folder).mkdir("fixtures");
  const QString json = host.folder + "/fixtures/Spot 4.JSON";
  {
    QFile f(json);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One mode, "Basic", with four channels; the first is Dimmer.
    f.write(R"({"modes":[{"name":"Basic","channels":["Dimmer","Red","Green","Blue"]}]})");
  }
  host.chosenFile = json;
  // The file chooser starts in the fixtures folder. The type name is the file name without its
  // extension, even an upper-case one.
  ed.btnlibClick();
  EXPECT_EQ(ed.name->text(), "Spot 4");
  EXPECT_EQ(ed.desc->count(), 1);
  EXPECT_EQ(host.requests.back().initialFolder, host.folder + "/fixtures");
  // Choosing the mode fills the count and the table, and a Dimmer channel becomes Intensity with
  // range 0-100.
  ed.descCloseUp("Basic");
  EXPECT_EQ(ed.fchan->text(), "4");
  EXPECT_EQ(ed.table().function(1), "Intensity");
  EXPECT_EQ(ed.table().range(1), "0-100");

  host.chosenFile = host.folder + "/lcsv/RGBI.lcsv";
  // Loading an existing channel table fills the editor from it and from its library record,
  // including the description.
  ed.btnLoadClick();
  EXPECT_EQ(ed.windowTitle(), "Add existing Fixture");
  EXPECT_EQ(ed.name->text(), "RGBI");
  EXPECT_EQ(ed.desc->currentText(), "Four channel LED");
  EXPECT_EQ(ed.fchan->text(), "4");
}

TEST_F(FixturesWindowTest, ATypeMayHaveMoreChannelsThanTheTableHasRows) {
  DialogRecorder dialogs;
  TAddlight& ed = window->editor();
  ed.prepareAdd();
  QDir(host.folder).mkdir("fixtures");
  const QString json = host.folder + "/fixtures/Mover 30.json";
  {
    QStringList channels;
    // Channel 1 is Dimmer, so it becomes the intensity. Channels 2 to 30 are named "Chan 2" to
    // "Chan 30".
    for (int i = 1; i <= 30; ++i) channels << (i == 1 ? "\"Dimmer\"" : QString("\"Chan %1\"").arg(i));
    QFile f(json);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QString(R"({"modes":[{"name":"Extended","channels":[%1]}]})").arg(channels.join(',')).toUtf8());
  }
  host.chosenFile = json;
  ed.btnlibClick();
  ed.descCloseUp("Extended");
  EXPECT_EQ(ed.fchan->text(), "30");
  EXPECT_EQ(ed.table().function(24), "Chan 24");  // the table shows its 24 rows
  // On failure the message shows the last dialog's text, if there was one.
  ASSERT_TRUE(ed.Saveform()) << (dialogs.shown.empty() ? "" : dialogs.shown.back().text.toStdString());
  FixtureLibrary lib;
  ASSERT_TRUE(readFixtureLibrary(host.S.FixtureLibraryFile, lib));
  ASSERT_EQ(lib.size(), 2u);
  EXPECT_EQ(lib[1].name, "Mover 30");
  EXPECT_EQ(lib[1].channelCount, 30);
  EXPECT_EQ(lib[1].intensity, 1);

  // Installed, it takes its thirty addresses.
  window->ReadLights();
  window->pickfixture->setCurrentIndex(2);
  window->populatefixture(2);
  window->fixlist->setEditText("101");
  window->btnSaveClick();
  FixtureMap records;
  ASSERT_TRUE(readFixtureMapRecords(host.S.FixtureMapFile, records));
  // Addresses 124 to 130 lie past the table's 24 rows but still belong to the fixture. Address 131
  // is the first one outside it.
  for (int a : {101, 124, 125, 130}) EXPECT_EQ(records.FixtureStart[a], 101) << a;
  EXPECT_EQ(records.FixtureStart[131], 0);
  EXPECT_EQ(dialogs.count("Fixture Address problem"), 0);
}

// A library of three types as an import leaves it: RGBI (id 1), a six-channel type (id 6) and an RGB
// par (id 7), each with its channel table.
void writeThreeTypeLibrary(FakeFixturesHost& host) {
  addImportedFixtureTypes(host.S.FixtureLibraryFile, host.folder, "RGB Par");
}

TEST_F(FixturesWindowTest, ADeletedTypeLeavesThePickListAndTheTypeShownAfterItIsInstalled) {
  DialogRecorder dialogs;
  writeThreeTypeLibrary(host);
  window->ReadLights();
  // The fatal assertion returns from the lambda only. A missing item (-1) or the "Add" row (0)
  // fails the test without stopping it.
  const auto pick = [&](const QString& item) {
    const int row = window->pickfixture->findText(item);
    ASSERT_GT(row, 0) << item.toStdString();
    window->pickfixture->setCurrentIndex(row);
    window->populatefixture(row);
  };
  const auto installAt = [&](int start) {
    window->fixlist->setEditText(QString::number(start));
    window->btnSaveClick();
  };
  pick("6 - Imported Six");
  installAt(100);
  ASSERT_EQ(host.S.Fixtures.FixtureStart[105], 100);

  TAddlight& ed = window->editor();
  ed.prepareEdit();
  dialogs.answer(DialogResult::Yes);
  // Answering Yes goes ahead with the delete, after one caution dialog.
  ed.btnDeleteClick();
  EXPECT_EQ(dialogs.count("A word of Caution!"), 1);

  // The pick list and the ids behind it are the library's, row for row.
  QStringList items;
  for (int i = 0; i < window->pickfixture->count(); ++i) items << window->pickfixture->itemText(i);
  EXPECT_EQ(items, (QStringList{"Add", "1 - RGBI", "7 - RGB Par"}));
  // FixtureTypeIds follows the pick list rows after "Add": ids 1 and 7 for rows 1 and 2. The
  // deleted id 6 is gone from both, and nothing is picked.
  EXPECT_EQ(window->FixtureTypeIds, (std::vector<int>{1, 7}));
  EXPECT_EQ(window->pickfixture->currentIndex(), -1);
  EXPECT_EQ(window->instanceStarts(), QStringList{});

  pick("7 - RGB Par");
  installAt(20);
  EXPECT_EQ(dialogs.count("Fixture file problem"), 0);
  FixtureMap records;
  ASSERT_TRUE(readFixtureMapRecords(host.S.FixtureMapFile, records));
  for (int a = 20; a <= 22; ++a) {
    EXPECT_EQ(records.FixtureStart[a], 20) << a;
    EXPECT_EQ(records.FixtureTypes[a], 7) << a;
    // Attributes number the positions within the fixture, 1 to 3, so address a has attribute a -
    // 19.
    EXPECT_EQ(records.FixtureAttributes[a], a - 19) << a;  // red, green, blue
  }
  EXPECT_EQ(records.FixtureStart[23], 0) << "three channels, not the deleted type's six";
  for (int a = 100; a <= 105; ++a) EXPECT_EQ(records.FixtureTypes[a], 0) << a;
  EXPECT_EQ(window->instanceStarts(), QStringList{"20"});
  // Fnote is empty here, so the description is the function name alone.
  EXPECT_EQ(host.grid.rowForChannel(21)->description, "Green");
}

TEST_F(FixturesWindowTest, ATypeWhoseRecordIsGoneIsNotInstalled) {
  DialogRecorder dialogs;
  writeThreeTypeLibrary(host);
  window->ReadLights();
  window->pickfixture->setCurrentIndex(2);  // 6 - Imported Six
  window->populatefixture(2);
  // The library loses the type behind the window's back; the list still shows it.
  FixtureLibrary lib;
  ASSERT_TRUE(readFixtureLibrary(host.S.FixtureLibraryFile, lib));
  // Index 1 of the three-type library is the type with id 6.
  lib.erase(lib.begin() + 1);
  ASSERT_TRUE(writeFixtureLibrary(host.S.FixtureLibraryFile, lib).ok());
  window->pickfixture->setCurrentIndex(3);  // 7 - RGB Par, now the same type the record names
  window->populatefixture(3);
  // Moving back to row 2 and loading it finds no record and shows the "Fixture file problem"
  // dialog. The answer queued before answers it.
  window->pickfixture->setCurrentIndex(2);
  dialogs.answer(DialogResult::Ok);
  window->populatefixture(2);
  ASSERT_EQ(dialogs.count("Fixture file problem"), 1);
  EXPECT_EQ(dialogs.shown.back().text, "There is no record of fixture \n\r6 - Imported Six");

  // Save with an address typed: the failed pick installs nothing, neither the type before it.
  const QByteArray before = FakeFixturesHost::readAll(host.S.FixtureMapFile);
  window->fixlist->setEditText("30");
  dialogs.answer(DialogResult::Ok);  // the pick is loaded again and fails again
  window->btnSaveClick();
  // The map file is byte for byte the same: neither the failed type nor the RGB Par loaded before
  // it was installed.
  EXPECT_EQ(FakeFixturesHost::readAll(host.S.FixtureMapFile), before);
  EXPECT_EQ(host.S.Fixtures.FixtureStart[30], 0);
}

TEST_F(FixturesWindowTest, InstancesAreListedFromTheMapFileAfterARestart) {
  DialogRecorder dialogs;
  install(101);
  // Only the in-memory map is cleared; the map file still holds the install.
  host.S.Fixtures = FixtureMap{};  // a new session: only starts and warm-up levels are read at activation
  // The new window finds the instance by reading the map file.
  auto again = std::make_unique<Tfixtures>(host, clock);
  again->pickfixture->setCurrentIndex(1);
  again->populatefixture(1);
  EXPECT_EQ(again->instanceStarts(), QStringList{"101"});
}

TEST_F(FixturesWindowTest, EditingCannotTakeAnotherTypesName) {
  DialogRecorder dialogs;
  TAddlight& ed = addOtherTypeAndEdit(2);
  // The names differ only in case, and that is still a duplicate. RGBI's own table is left as it
  // was.
  ed.name->setText("rgbi");
  dialogs.answer(DialogResult::Ok);
  EXPECT_FALSE(ed.Saveform());
  EXPECT_EQ(dialogs.shown.back().title, "Duplicate file name");
  FixtureChannelTable rgbi;
  ASSERT_TRUE(readChannelTable(host.folder + "/lcsv/RGBI.lcsv", rgbi));
  EXPECT_EQ(rgbi.function(4), "Blue");
}

TEST_F(FixturesWindowTest, EditingSavesTheTypeTheEditorWasOpenedOn) {
  DialogRecorder dialogs;
  TAddlight& ed = addOtherTypeAndEdit(1);
  // The fixtures window picks the other type while the editor is open.
  window->pickfixture->setCurrentIndex(2);
  window->populatefixture(2);
  ed.name->setText("Renamed");
  ASSERT_TRUE(ed.Saveform());
  FixtureLibrary lib;
  ASSERT_TRUE(readFixtureLibrary(host.S.FixtureLibraryFile, lib));
  ASSERT_EQ(lib.size(), 2u);
  EXPECT_EQ(lib[0].id, 1);
  EXPECT_EQ(lib[0].name, "Renamed");
  EXPECT_EQ(lib[1].name, "Other");
}

TEST_F(FixturesWindowTest, ClosingKeepsIncludeGroupAndLeavesNoPreview) {
  DialogRecorder dialogs;
  install(101);
  window->setInstanceChecked("101", true);
  window->FixturesFirstShow = false;
  window->show();
  // Preview runs with the patch off, so red goes straight to address 102 (index 101) and replaces
  // the 33 set by hand. Checking Vqsoft again is stored as HonorPatch when the window closes.
  window->Vqsoft->setChecked(false);
  window->shownow->setChecked(true);
  host.S.DmxOutBuffer[101] = 33;
  window->fred->setText("99");
  EXPECT_EQ(host.S.DmxOutBuffer[101], 99);
  window->Vqsoft->setChecked(true);
  // Closing without the exit button still puts back the byte that was there before the preview,
  // and keeps the include setting.
  window->reject();  // Escape or the title bar
  EXPECT_EQ(host.S.DmxOutBuffer[101], 33);
  EXPECT_TRUE(IniFile(host.S.MainIniFile).readBool("Settings", "HonorPatch", false));
}

TEST_F(FixturesWindowTest, ColourPickerPaletteAndTrackBar) {
  DialogRecorder dialogs;
  // The palette colour table is copied into the host folder under the name this test gives it.
  ASSERT_TRUE(QFile::copy(gelfiles::path(programFolder(), gelfiles::kPaletteColourTable),
                          host.folder + "/Vqlighting5.gels"));
  TColorPick& picker = installColourPicker(*window);
  EXPECT_EQ(picker.parent(), window.get());
  window->pickfixture->setCurrentIndex(1);
  window->populatefixture(1);
  // Five colours open the picker on its palette page. The palette pie is shown and the hexagon
  // hidden.
  window->fivecolor->setChecked(true);
  window->btncolorClick();
  ASSERT_TRUE(picker.isVisible());
  EXPECT_EQ(picker.colortabs->currentIndex(), TColorPick::PalettePage);
  EXPECT_TRUE(picker.Image1->isVisible());
  EXPECT_FALSE(picker.HexaColorPicker1->isVisible());

  const QPoint seventh = sliceMiddle(*picker.Image1, 6, kPalettePieSlices);
  picker.paletteHover(seventh);
  EXPECT_EQ(picker.gelcode->text(), "Orange");
  // The palette click loads levels into the fields, clears the pending new colour and the typed
  // gel number, and sets the swatch with blue in the high byte: 0x0091ff.
  window->SaveGelPending = true;
  picker.paletteClick(seventh);
  EXPECT_EQ(window->fred->text(), "62");
  EXPECT_EQ(window->fgreen->text(), "1");
  EXPECT_EQ(window->fblue->text(), "0");
  EXPECT_EQ(window->SwatchColour, 0x0091ff);  // red 255, green 145, blue 0
  EXPECT_FALSE(window->SaveGelPending);
  EXPECT_EQ(window->filternum->text(), "");
  // The wheel shows the picked colour at the saturation of the intensity.
  ASSERT_TRUE(picker.HSVColorPicker1->selectedColour().has_value());
  EXPECT_EQ(*picker.HSVColorPicker1->selectedColour(), 0xff9100u);
  // The wheel takes its saturation from the intensity: round(value x 2.55).
  EXPECT_EQ(picker.HSVColorPicker1->selectedSaturation(),
            int(std::lrint(window->value->text().toInt() * 2.55)));

  // A border reads as no colour: "Unknown", levels 0.
  picker.paletteHover(borderAtZeroDegrees(*picker.Image1));
  EXPECT_EQ(picker.gelcode->text(), "Unknown");
  picker.paletteClick(borderAtZeroDegrees(*picker.Image1));
  EXPECT_EQ(window->fred->text(), "0");

  // Moving the track bar writes the intensity field. Later clicks use that value: 5 x 2.55 =
  // 12.75, rounded to 13.
  picker.scTrackBar1->setValue(5);
  EXPECT_EQ(window->value->text(), "5");
  picker.paletteClick(seventh);
  EXPECT_EQ(picker.HSVColorPicker1->selectedSaturation(), 13) << "Round(5 x 2.55)";
  window->value->setText("50");
  EXPECT_EQ(picker.HSVColorPicker1->selectedSaturation(), 127) << "the intensity field moves the wheel";
  EXPECT_EQ(*picker.HSVColorPicker1->selectedColour(), 0xff9100u);
  window->value->setText("5");
  // PageDown from 5 stops at 0 and Home goes to 100. PageUp at 100 stays at 100, the bar's top.
  QTest::keyClick(picker.scTrackBar1, Qt::Key_PageDown);
  EXPECT_EQ(picker.scTrackBar1->value(), 0);
  EXPECT_EQ(window->value->text(), "0");
  QTest::keyClick(picker.scTrackBar1, Qt::Key_Home);
  EXPECT_EQ(window->value->text(), "100");
  QTest::keyClick(picker.scTrackBar1, Qt::Key_PageUp);
  EXPECT_EQ(picker.scTrackBar1->value(), 100);

  // No designer: the "User" page says so.
  dialogs.answer(DialogResult::Ok);
  // With no user name set, opening the "User" page shows "Designer not selected".
  picker.colortabs->setCurrentIndex(TColorPick::UserPage);
  EXPECT_EQ(dialogs.count("Designer not selected"), 1);
  picker.exitClick();
  EXPECT_FALSE(picker.isVisible());
}

TEST_F(FixturesWindowTest, ColourPickerGelAndDesignerPiesAndTheSave) {
  DialogRecorder dialogs;
  // Two gels of five levels and a display colour each. R02 displays as red, R67 as 0, 145, 255.
  writeText(host.folder + "/VqLighting.rgbaw",
            "[Values]\nR02=10|20|30|40|50|255|0|0\nR67=1|2|3|0|0|0|145|255\n");
  writeText(host.folder + "/Users.pal",
            "[users]\nAnn=A\n[Ann]\nA0=1|2|3|4|5|0|0|255\nA1=9|8|7|6|5|0|255|0\n");
  // The user name labels the designer page, and the letter prefixes that user's palette keys.
  host.S.UserName = "Ann";
  host.S.UserLetter = "A";
  TColorPick& picker = installColourPicker(*window);
  window->pickfixture->setCurrentIndex(1);
  window->populatefixture(1);
  window->fourcolor->setChecked(true);
  picker.showPicker();
  EXPECT_EQ(picker.colortabs->tabText(TColorPick::UserPage), "Ann");
  EXPECT_EQ(picker.spSkinButton1->text(), "Save to Ann");

  picker.colortabs->setCurrentIndex(TColorPick::GelPage);
  // The gel pie holds one slice per key, in file order.
  EXPECT_EQ(picker.pie.keys, QStringList({"R02", "R67"}));
  // Slice 1 of 2 has its middle below the centre and is R67.
  picker.pieHover(sliceMiddle(*picker.Image2, 1, 2));
  EXPECT_EQ(picker.gelcode->text(), "R67");
  picker.gelClick(sliceMiddle(*picker.Image2, 1, 2));
  EXPECT_EQ(window->filternum->text(), "R67");
  // With four colours the fields take the gel's first levels, 1, 2 and 3. LastGelLevels keeps all
  // five.
  EXPECT_EQ(window->fred->text(), "1");
  EXPECT_EQ(window->fblue->text(), "3");
  EXPECT_EQ(picker.LastGelLevels, "1|2|3|0|0|");
  // The display colour 0, 145, 255 packs as blue << 16 | green << 8 | red = 0xff9100.
  EXPECT_EQ(window->SwatchColour, 0xff9100);
  // With three colours the fields take R02's display colour, 255, 0, 0, not its levels.
  window->threecolor->setChecked(true);
  picker.gelClick(sliceMiddle(*picker.Image2, 0, 2));
  EXPECT_EQ(window->fred->text(), "255");
  EXPECT_EQ(window->fgreen->text(), "0");
  EXPECT_EQ(picker.LastGelLevels, "10|20|30|40|50|");
  // A point on the boundary matches no key: the fields keep their levels, but the gel number is
  // cleared.
  picker.gelClick(borderAtZeroDegrees(*picker.Image2));  // nothing matches: nothing loaded
  EXPECT_EQ(window->fred->text(), "255");
  EXPECT_EQ(window->filternum->text(), "");

  window->fourcolor->setChecked(true);
  picker.colortabs->setCurrentIndex(TColorPick::UserPage);
  EXPECT_EQ(picker.pie.keys, QStringList({"A0", "A1"}));
  // Picking a designer colour fills the gel number and levels and clears GelTyped.
  picker.designerClick(sliceMiddle(*picker.Image3, 1, 2));
  EXPECT_EQ(window->filternum->text(), "A1");
  EXPECT_EQ(window->fred->text(), "9");
  EXPECT_FALSE(window->GelTyped);
  // The palette entry was copied into the designer's gel file for the selected type.
  EXPECT_EQ(IniFile(host.folder + "/Ann.gels").readString("A1", "1", ""), "9|8|7|6|5|0|255|0");

  dialogs.answer(DialogResult::Yes);
  // Releasing the right button over a slice asks to delete its key. Yes removes it from Users.pal
  // and from the pie.
  picker.designerRightRelease(sliceMiddle(*picker.Image3, 0, 2));
  ASSERT_EQ(dialogs.count("Delete a Color"), 1);
  EXPECT_EQ(dialogs.shown.back().text, "Do you want to delete A0?");
  EXPECT_FALSE(IniFile(host.folder + "/Users.pal").valueExists("Ann", "A0"));
  EXPECT_EQ(picker.pie.keys, QStringList({"A1"}));
  picker.designerRightRelease(borderAtZeroDegrees(*picker.Image3));  // no key: nothing asked
  EXPECT_EQ(dialogs.count("Delete a Color"), 1);

  // Save to user switches to the options page and disables the save button while the options are
  // shown.
  picker.saveToUserClick();
  EXPECT_EQ(picker.colortabs->currentIndex(), TColorPick::OptionsPage);
  EXPECT_FALSE(picker.spSkinButton1->isEnabled());
  EXPECT_EQ(picker.opt1->text(), "Add as a Gel color to Ann's Palette");
  window->fred->setText("100");
  window->fgreen->setText("50");
  window->fblue->setText("25");
  picker.opt1->setChecked(true);
  // The new key A2 follows A1. Its entry starts with the field levels and ends with the display
  // colour, here both 100, 50, 25.
  picker.btnCSaveClick();
  const QString saved = IniFile(host.folder + "/Users.pal").readString("Ann", "A2", "");
  EXPECT_TRUE(saved.startsWith("100|50|25|")) << saved.toStdString();
  EXPECT_TRUE(saved.endsWith("|100|50|25")) << saved.toStdString();
  EXPECT_EQ(picker.colortabs->currentIndex(), TColorPick::UserPage);
  EXPECT_EQ(picker.pie.keys, QStringList({"A1", "A2"}));

  // The same colour again: "Duplicate palette", nothing written, the picker stays on its options.
  picker.saveToUserClick();
  picker.opt1->setChecked(true);
  const QByteArray before = FakeFixturesHost::readAll(host.folder + "/Users.pal");
  dialogs.answer(DialogResult::Cancel);
  picker.btnCSaveClick();
  EXPECT_EQ(dialogs.count("Duplicate palette"), 1);
  EXPECT_EQ(FakeFixturesHost::readAll(host.folder + "/Users.pal"), before);
  EXPECT_EQ(picker.colortabs->currentIndex(), TColorPick::OptionsPage);
}

TEST_F(FixturesWindowTest, ColourPickerSameColourAsChannel) {
  DialogRecorder dialogs;
  TColorPick& picker = installColourPicker(*window);
  install(101);
  install(110);
  ASSERT_EQ(host.S.Fixtures.FixtureStart[103], 101);
  picker.showPicker();

  // Digits only, and Backspace takes nothing away.
  QTest::keyClicks(picker.samecolor, "1a0x1");
  EXPECT_EQ(picker.samecolor->text(), "101");
  QTest::keyClick(picker.samecolor, Qt::Key_Backspace);
  EXPECT_EQ(picker.samecolor->text(), "101");

  // Nothing checked: start over.
  dialogs.answer(DialogResult::Cancel);
  // With no instance checked, the copy is refused before the channel is looked at.
  picker.samecolor->setText("101");
  picker.SaveSameAs();
  EXPECT_EQ(dialogs.count("No selected Channels"), 1);

  window->pickfixture->setCurrentIndex(1);
  window->populatefixture(1);
  window->setInstanceChecked("110", true);
  // Channel 200 is marked with kMoverScrollerChannel. Channel 150 is started with type 99, which
  // the library does not hold.
  host.S.Fixtures.FixtureStart[200] = kMoverScrollerChannel;
  host.S.Fixtures.FixtureStart[150] = 150;
  host.S.Fixtures.FixtureTypes[150] = 99;
  struct Refused {
    const char* channel;
    const char* title;
  } refused[] = {{"50", "Not an LED"},
                 {"200", "Not an LED"},
                 {"2000", "Not an LED"},
                 {"257", "Not an LED"},
                 {"150", "Unknown fixture type"}};
  // Each refusal shows one dialog with its own title. Channels without an LED start, and those
  // past the 256, all get "Not an LED".
  for (const Refused& r : refused) {
    dialogs.answer(DialogResult::Cancel);
    picker.samecolor->setText(r.channel);
    picker.SaveSameAs();
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().title, r.title) << r.channel;
  }
  // shown[0] is the "No selected Channels" dialog, so shown[1] is the refusal of channel 50.
  EXPECT_EQ(dialogs.shown[1].text, "Channel 50 is not registered as an LED instrument. ");
  EXPECT_TRUE(window->shownow->isChecked());

  // An address inside the fixture at 101: its levels go to the checked fixture at 110.
  host.edits[100] = "60";
  host.edits[101] = "200";
  host.edits[102] = "100";
  host.edits[103] = "50";
  dialogs.answerDefaults = true;
  picker.samecolor->setText("103");
  picker.SaveSameAs();
  EXPECT_FALSE(window->FixtureFromChannel);  // cleared again by the exit
  EXPECT_EQ(window->fred->text(), "200");
  EXPECT_EQ(host.edits[109], "60");
  EXPECT_EQ(host.edits[110], "200");
  EXPECT_EQ(host.edits[111], "100");
  EXPECT_EQ(host.edits[112], "50");
}

TEST_F(FixturesWindowTest, ColourPickerWheel) {
  DialogRecorder dialogs;
  TColorPick& picker = installColourPicker(*window);
  window->pickfixture->setCurrentIndex(1);
  window->populatefixture(1);
  window->threecolor->setChecked(true);
  picker.showPicker();
  picker.colortabs->setCurrentIndex(TColorPick::WheelPage);
  ColourWheel& wheel = *picker.HSVColorPicker1;
  ASSERT_GT(wheel.radius(), 50);

  // Each value equals the largest component minus the smallest: 255 - 0, 255 - 1 and 255 - 255.
  EXPECT_EQ(ColourWheel::saturationOf(0xff0000), 255);
  EXPECT_EQ(ColourWheel::saturationOf(0xff0101), 254);
  EXPECT_EQ(ColourWheel::saturationOf(0xffffff), 0);
  // At the rim towards three o'clock: pure red, full saturation, intensity 100.
  const QPoint rim = wheel.centre() + QPoint(wheel.radius(), 0);
  ASSERT_EQ(wheel.colourAt(rim), 0xff0000u);
  picker.wheelPick(rim);
  EXPECT_EQ(window->fred->text(), "255");
  EXPECT_EQ(window->fgreen->text(), "0");
  EXPECT_EQ(window->value->text(), "100");
  EXPECT_EQ(window->SwatchColour, 0x0000ff);
  // The centre is white, saturation 0: intensity 0.
  picker.wheelPick(wheel.centre());
  EXPECT_EQ(window->fblue->text(), "255");
  EXPECT_EQ(window->value->text(), "0");
  // Outside the wheel there is no colour: nothing changes.
  EXPECT_FALSE(wheel.colourAt(QPoint(0, 0)));
  picker.wheelPick(QPoint(0, 0));
  EXPECT_EQ(window->fblue->text(), "255");

  // Moving without a button held picks nothing; with one held it picks.
  auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent e(type, at, wheel.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  held, Qt::NoModifier);
    QApplication::sendEvent(&wheel, &e);
  };
  // A move with no button held leaves the intensity at 0. After a press, a move to the rim picks
  // red at 100. After the release, a move back to the centre changes nothing.
  send(QEvent::MouseMove, rim, Qt::NoButton);
  EXPECT_EQ(window->value->text(), "0");
  send(QEvent::MouseButtonPress, wheel.centre(), Qt::LeftButton);
  send(QEvent::MouseMove, rim, Qt::LeftButton);
  EXPECT_EQ(window->value->text(), "100");
  send(QEvent::MouseButtonRelease, rim, Qt::NoButton);
  send(QEvent::MouseMove, wheel.centre(), Qt::NoButton);
  EXPECT_EQ(window->value->text(), "100");
}

TEST_F(FixturesWindowTest, ColourPickerHexagonForThreeAndFourColours) {
  DialogRecorder dialogs;
  TColorPick& picker = installColourPicker(*window);
  window->pickfixture->setCurrentIndex(1);
  window->populatefixture(1);
  window->fourcolor->setChecked(true);
  window->value->setText("40");
  // Four colours open the picker on the hexagon, with the palette pie hidden.
  window->btncolorClick();
  ASSERT_TRUE(picker.HexaColorPicker1->isVisible());
  EXPECT_FALSE(picker.Image1->isVisible());
  ColourWheel& hexagon = *picker.HexaColorPicker1;
  // A corner of the flat-topped hexagon at three o'clock is pure red.
  const QPoint corner = hexagon.centre() + QPoint(hexagon.radius(), 0);
  ASSERT_EQ(hexagon.colourAt(corner), 0xff0000u);
  // In a flat-topped hexagon, the bottom edge lies about 0.87 of the corner radius below the
  // centre, so a point a full radius straight down falls outside.
  EXPECT_FALSE(hexagon.colourAt(hexagon.centre() + QPoint(0, hexagon.radius())));  // outside
  // A press applies the colour at once; the intensity stays.
  QMouseEvent press(QEvent::MouseButtonPress, corner, hexagon.mapToGlobal(corner), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&hexagon, &press);
  // A press starts a drag and applies the colour at once, while the intensity field keeps 40.
  EXPECT_TRUE(picker.PickerDragging);
  EXPECT_EQ(window->fred->text(), "255");
  EXPECT_EQ(window->fgreen->text(), "0");
  EXPECT_EQ(window->value->text(), "40");
  EXPECT_EQ(window->SwatchColour, 0x0000ff);
  // The RGBI type has no white or amber: their fields keep "0" (the luminance goes only where a
  // field is enabled).
  EXPECT_EQ(window->fWhite->text(), "0");
  // The luminance of pure red comes out at 54, which these disabled white and amber fields do not
  // receive.
  EXPECT_EQ(luminance(255, 0, 0), 54);
}
