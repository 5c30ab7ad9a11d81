// The fixtures window on a real X display with a window manager, driven by xdotool as an operator
// does: a type of the library is installed, then deleted in its type editor (the real "A word of
// Caution!" question answered Yes with its key), then the type that followed it in the pick list is
// picked and installed. The map and soft patch files on disk get that type and nothing of the
// deleted one, and no question about a missing fixture number comes up.

#include <gtest/gtest.h>

#include <QFile>

#include "console/patch/fixture_channel_table.h"
#include "console/patch/fixture_install.h"
#include "console/patch/fixture_library.h"
#include "tests/e2e/console_on_x.h"
#include "tests/e2e/driven_console.h"
#include "tests/e2e/show_cues.h"
#include "tests/e2e/x_display.h"
#include "tests/support/imported_fixture_types.h"

// Named, not anonymous: the tests are compiled together in unity builds.
namespace deleted_fixture_type_on_x {

constexpr int kChannels = 128;

struct DeletedFixtureTypeOnX : ConsoleOnX {
  // The library the console ships, with two types added after it: 6 (six channels) and 7 (three).
  void addTypes() {
    addImportedFixtureTypes(d.console.path("vqlighting.lfix"), d.console.path(""), "Seven Par");
  }

  void SetUp() override {
    startDisplay();
    if (HasFatalFailure()) return;
    addTypes();
    if (HasFatalFailure()) return;
    d.console.writeFile("show.lcue", showCue(100).encode() + showCue(200).encode());
    startConsole("show.lcue", kChannels);
  }

  // Picks the pick list's item that starts with `id` (the list opens on a click; typing finds the
  // item in it).
  void pick(const QString& fixtures, const QString& id) {
    x.click(fixtures, QPoint(236, 22));
    ConsoleProcess::settle(300);
    x.press(id);
    x.press("Return");
  }
  // Types `start` as the starting DMX address and clicks Save.
  void installAt(const QString& fixtures, int start) {
    x.click(fixtures, QPoint(255, 50));
    x.press("ctrl+a");
    x.xdotool({"type", "--delay", "80", QString::number(start)});
    x.click(fixtures, QPoint(52, 202));
  }
  // The side files follow the program's name.
  FixtureMap mapRecords() {
    FixtureMap records;
    readFixtureMapRecords(d.console.path("vqlighting.fmap"), records);
    return records;
  }
  // The soft patch file's lines, channel k on line k (line 0 is the header).
  QStringList softPatchLines() {
    QFile f(d.console.path("vqlighting.spch"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(f.readAll()).split("\r\n");
  }
  QString waitForWindow(const QString& title) {
    QString w;
    ConsoleProcess::waitFor([&] { return !(w = windowTitled(title)).isEmpty(); });
    return w;
  }
};

TEST_F(DeletedFixtureTypeOnX, ADeletedTypeIsNotInstalledWhenTheTypeAfterItIsPicked) {
  // "Fixtures": the fixtures window.
  x.click(main, QPoint(444, 68));
  const QString fixtures = waitForWindow("Fixtures");
  ASSERT_FALSE(fixtures.isEmpty()) << "the fixtures window did not open";
  ConsoleProcess::settle(500);

  pick(fixtures, "6");
  installAt(fixtures, 100);
  ASSERT_TRUE(ConsoleProcess::waitFor([&] { return mapRecords().FixtureTypes[105] == 6; }))
      << "type 6 was not installed at 100";

  // Edit, Delete, and Yes to the caution.
  x.click(fixtures, QPoint(342, 22));
  const QString editor = waitForWindow("Edit a Fixture");
  ASSERT_FALSE(editor.isEmpty()) << "the type editor did not open";
  ConsoleProcess::settle(500);
  x.click(editor, QPoint(230, 498));
  const QString caution = waitForWindow("A word of Caution!");
  ASSERT_FALSE(caution.isEmpty()) << "Delete asked nothing; dialogs: "
                                  << d.console.dialogs().join(" | ").toStdString();
  ASSERT_TRUE(answer(caution, "alt+y")) << "Yes did not answer the caution";
  ASSERT_TRUE(ConsoleProcess::waitFor([&] { return windowTitled("Edit a Fixture").isEmpty(); }))
      << "the type editor stayed open";
  ASSERT_TRUE(ConsoleProcess::waitFor([&] { return mapRecords().FixtureTypes[105] == 0; }))
      << "the deleted type's instance stayed on the map";

  // The type that followed it: 7, at 20.
  pick(fixtures, "7");
  // A question about the pick (a modal box, which takes the typing and the click meant for the
  // window) is answered as the operator would, and the address typed and saved again.
  const auto installedOrAsked = [&] {
    QString problem;
    ConsoleProcess::waitFor([&] {
      problem = windowTitled("Fixture file problem");
      return !problem.isEmpty() || mapRecords().FixtureStart[20] != 0;
    });
    return problem;
  };
  installAt(fixtures, 20);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const QString problem = installedOrAsked();
    if (problem.isEmpty()) break;
    ADD_FAILURE() << "asked: " << d.console.dialogs().last().toStdString();
    answer(problem, "Return");
    x.xdotool({"windowactivate", "--sync", fixtures});
    installAt(fixtures, 20);
  }
  ASSERT_TRUE(ConsoleProcess::waitFor([&] { return mapRecords().FixtureStart[20] != 0; }))
      << "nothing was installed at 20; dialogs: " << d.console.dialogs().join(" | ").toStdString();
  ConsoleProcess::settle(500);  // both files are written by the one install

  const FixtureMap map = mapRecords();
  for (int a = 20; a <= 22; ++a) {
    EXPECT_EQ(map.FixtureStart[a], 20) << a;
    EXPECT_EQ(map.FixtureTypes[a], 7) << a;
    EXPECT_EQ(map.FixtureAttributes[a], a - 19) << a;  // red, green, blue
  }
  for (int a = 23; a <= 25; ++a) {
    EXPECT_EQ(map.FixtureStart[a], 0) << "three channels, not the deleted type's six: " << a;
    EXPECT_EQ(map.FixtureTypes[a], 0) << a;
  }
  for (int a = 1; a <= kChannels; ++a) EXPECT_NE(map.FixtureTypes[a], 6) << "the deleted type at " << a;

  // The soft patch: channels 20 to 22 named for the type's channels, nothing of the deleted type.
  const QStringList patch = softPatchLines();
  ASSERT_GE(patch.size(), 26);
  const QStringList functions{"Red", "Green", "Blue"};
  for (int ch = 20; ch <= 25; ++ch) {
    const QString line = patch.value(ch);
    EXPECT_EQ(line.section(',', 0, 0).toStdString(), std::to_string(ch)) << line.toStdString();
    EXPECT_EQ(line.section(',', 2, 2).trimmed().toStdString(),
              ch <= 22 ? functions[ch - 20].toStdString() : "")
        << "channel " << ch << ": " << line.toStdString();
  }
  for (const QString& line : patch)
    EXPECT_FALSE(line.contains("Strobe") || line.contains("Macro")) << line.toStdString();
  EXPECT_EQ(d.console.dialogCount("Fixture file problem"), 0)
      << d.console.dialogs().join(" | ").toStdString();
  EXPECT_EQ(d.console.dialogCount("Fixture Address warning"), 0)
      << d.console.dialogs().join(" | ").toStdString();
}

}  // namespace deleted_fixture_type_on_x
