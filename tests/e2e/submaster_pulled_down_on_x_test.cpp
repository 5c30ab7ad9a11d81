// A submaster pulled to 0 from the keyboard in its value box, on a real X display under openbox,
// read on the wire of the USB Pro widget simulator: a fader at 0 contributes nothing, so the next
// dark cue puts its channel out and keeps it out.

#include <gtest/gtest.h>

#include <QPoint>
#include <ostream>

#include "console/engine/cue_record.h"
#include "tests/e2e/console_on_x.h"
#include "tests/e2e/show_cues.h"
#include "tests/e2e/wire_frames.h"

// Named, not anonymous: the tests are compiled together in unity builds.
namespace submaster_pulled_down_on_x {

constexpr int kChannels = 64;
constexpr int kChannel = 20;
constexpr int kStored = 200;  // submaster 1's level for the channel

struct Pull {
  const char* name;
  QStringList keys;  // given to the value box holding 100
};
void PrintTo(const Pull& p, std::ostream* os) { *os << p.name; }

struct SubmasterPulledDown : ConsoleOnX, ::testing::WithParamInterface<Pull> {
  QString subs;

  void SetUp() override {
    // Cue 1 dark, cue 2 the channel at full; both at once. Submaster 1 holds the channel.
    startWith({{"show.lcue", showCue(100, {}).encode() + showCue(200, {{kChannel, 255}}).encode()},
               {"show.subs", submasterFile(kChannels, {{kChannel, kStored}})}},
              "show.lcue", kChannels);
    if (HasFatalFailure()) return;
    // The show opens with its submaster window; the Subs button shows it otherwise.
    if (!ConsoleProcess::waitFor([&] { return !(subs = windowTitled("Subs")).isEmpty(); }, 3000)) {
      x.click(main, {390, 68});
      ConsoleProcess::waitFor([&] { return !(subs = windowTitled("Subs")).isEmpty(); });
    }
    ASSERT_FALSE(subs.isEmpty()) << "no submaster window";
    ConsoleProcess::settle(500);
  }
  // Clicks strip 1's value box, which takes the keys.
  void intoValueBox() {
    x.xdotool({"windowactivate", "--sync", subs});
    x.click(subs, {50, 36});
  }
};

TEST_P(SubmasterPulledDown, AFaderAtZeroContributesNothingThroughADarkCue) {
  d.received.clear();
  d.send("goto 1\r\nplay 1\r\n");
  ASSERT_TRUE(d.waitForReply("done"));
  // Home in the value box: the submaster at 100 brings the channel to its stored level.
  intoValueBox();
  x.press("Home");
  ASSERT_TRUE(d.waitForLevel(kChannel, kStored)) << "the submaster did not rise";
  // Cue 2 puts the channel at full over the submaster.
  d.received.clear();
  d.send("play 2\r\n");
  ASSERT_TRUE(d.waitForReply("done"));
  ASSERT_EQ(d.wireLevel(kChannel), 255);

  // Pulled to 0 from the keyboard: the cue still holds the channel at full.
  intoValueBox();
  for (const QString& key : GetParam().keys) x.press(key);
  ConsoleProcess::settle(300);
  EXPECT_EQ(d.wireLevel(kChannel), 255);

  // The dark cue: the channel goes out, in every frame from the first dark one on.
  const std::size_t from = d.widget.frames().size();
  d.received.clear();
  d.send("play 1\r\n");
  ASSERT_TRUE(d.waitForReply("done"));
  ConsoleProcess::settle(1000);
  const std::vector<int> levels = wire_frames::levels(d.widget, from, kChannel);
  EXPECT_EQ(d.wireLevel(kChannel), 0) << wire_frames::text(levels);
  const int dark = wire_frames::firstAt(d.widget, from, kChannel, 0);
  ASSERT_GE(dark, 0) << wire_frames::text(levels);
  for (std::size_t i = std::size_t(dark); i < levels.size(); ++i)
    ASSERT_EQ(levels[i], 0) << wire_frames::text(levels);
}

INSTANTIATE_TEST_SUITE_P(Keys, SubmasterPulledDown,
                         ::testing::Values(Pull{"End", {"End"}}, Pull{"TypedZero", {"ctrl+a", "0"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace submaster_pulled_down_on_x
