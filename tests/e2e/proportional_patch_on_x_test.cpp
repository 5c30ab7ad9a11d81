// A proportional patch read on the wire of the USB Pro widget simulator: channel 5 drives addresses
// 10, 11 at 50 % and 12. Whatever brings the channel to full (a typed level, a submaster, a bump key,
// a scene on a bump key), each address takes its share of the channel's own level: 255, 128, 255.
// The keys are pressed on a real X display (Xvfb), as an operator does.

#include <gtest/gtest.h>

#include <QProcess>
#include <functional>
#include <ostream>

#include "console/engine/cue_record.h"
#include "console/engine/scene_file.h"
#include "tests/e2e/console_on_x.h"
#include "tests/e2e/show_cues.h"

// Named, not anonymous: the tests are compiled together in unity builds.
namespace proportional_patch_on_x {

constexpr int kChannels = 64;
constexpr int kFaderChannel = 60;  // patched to the first submaster's address: its level is the fader

// Channel 5 on 10, 11/50 and 12, tagged for F5; 10 to 12 drive nothing themselves (an address in a
// later channel's field would take that channel's percentage); channel 60 moves submaster 1.
QByteArray patchFile() {
  return softPatchFile(
      {{5, "10 11/50 12"}, {10, ""}, {11, ""}, {12, ""}, {kFaderChannel, QByteArray::number(kChannels + 1)}},
      {{5, "Wash NBUMP5"}});
}

// Submaster 1 holds channel 5 at full.
QByteArray submasterFile() { return ::submasterFile(kChannels, {{5, 255}}); }

// Record 1 is the scene of F9 (key 4): channel 5 at 100 percent. Record 0 never plays from a key.
QByteArray sceneFile() {
  return makeScene("dark", {}, -1).encode() + makeScene("look", {0, 0, 0, 0, 100}, 4).encode();
}

struct Path {
  const char* name;
  // Brings channel 5 to full and leaves it there while the wire is read.
  std::function<void(DrivenConsole& d, XDisplay& x, QProcess& key)> drive;
};

void PrintTo(const Path& path, std::ostream* os) { *os << path.name; }

// Without a window manager.
struct ProportionalPatch : ConsoleOnX, ::testing::WithParamInterface<Path> {
  QProcess key;  // a key held while the wire is read

  void SetUp() override {
    dialogDelayMs = 0;
    startWith({{"show.lcue", showCue(100, {}).encode() + showCue(200, {{kFaderChannel, 255}}).encode()},
               {"show.subs", submasterFile()},
               {"vqlighting.spch", patchFile()},
               {"vqlighting.scne", sceneFile()}},
              "show.lcue", kChannels, false);
    if (HasFatalFailure()) return;
    x.xdotool({"windowfocus", "--sync", main});
  }
  void TearDown() override {
    if (key.state() != QProcess::NotRunning) key.waitForFinished(10000);
    ConsoleOnX::TearDown();
  }
};

TEST_P(ProportionalPatch, EachAddressTakesItsShareOfTheChannelsOwnLevel) {
  ASSERT_EQ(d.wireLevel(10), 0);
  GetParam().drive(d, x, key);
  // Read while the channel is at full (a key is still held then).
  ASSERT_TRUE(d.waitForLevel(10, 255));
  ConsoleProcess::settle(300);  // nothing later takes a share of a share
  EXPECT_EQ(d.wireLevel(10), 255);
  EXPECT_EQ(d.wireLevel(11), 128);
  EXPECT_EQ(d.wireLevel(12), 255);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ProportionalPatch,
    ::testing::Values(Path{"TypedLevel",
                           [](DrivenConsole& d, XDisplay&, QProcess&) { d.send("set 5@100\r\n"); }},
                      // Cue 2 raises submaster 1's fader to 100.
                      Path{"Submaster", [](DrivenConsole& d, XDisplay&, QProcess&) { d.send("play 2\r\n"); }},
                      Path{"Bump",
                           [](DrivenConsole&, XDisplay& x, QProcess& key) {
                             x.xdotoolAsync(key, {"keydown", "F5", "sleep", "5", "keyup", "F5"});
                           }},
                      Path{"SceneBump",
                           [](DrivenConsole&, XDisplay& x, QProcess& key) {
                             x.xdotoolAsync(key, {"keydown", "F9", "sleep", "5", "keyup", "F9"});
                           }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace proportional_patch_on_x
