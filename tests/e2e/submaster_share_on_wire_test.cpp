// A submaster on a proportionally patched channel, read frame by frame on the wire of the USB Pro
// widget simulator: channel 2 drives address 2 at 40 % and address 50 at 50 %, so each address
// takes its share of the channel's level whether the submaster raises it or a cue fades past it.
// The channel's number is one of its own addresses: a level looked up by address instead of by
// channel shows.

#include <gtest/gtest.h>

#include <algorithm>

#include "console/engine/cue_record.h"
#include "tests/e2e/driven_console.h"
#include "tests/e2e/show_cues.h"
#include "tests/e2e/wire_frames.h"

// Named, not anonymous: the tests are compiled together in unity builds.
namespace submaster_share_on_wire {

constexpr int kChannels = 64;
constexpr int kFaderChannel = 60;  // patched to the first submaster's address: its level is the fader

// Channel 2 on 2/40 and 50/50; channel 50 drives nothing itself; channel 60 moves submaster 1.
QByteArray patchFile() {
  return softPatchFile({{2, "2/40 50/50"}, {50, ""}, {kFaderChannel, QByteArray::number(kChannels + 1)}});
}

// Submaster 1 holds channel 2 at full.
QByteArray submasterFile() { return ::submasterFile(kChannels, {{2, 255}}); }

// Cue 1 is dark; cue 2 raises submaster 1 to 100 at once; cue 3 keeps it there and fades channel 5
// to full over 1 s (channel 2 stays dark in every cue).
QByteArray showFile() {
  return showCue(100, {}).encode() + showCue(200, {{kFaderChannel, 255}}).encode() +
         showCue(300, {{kFaderChannel, 255}, {5, 255}}, 10).encode();
}

struct SubmasterShare : ::testing::Test, DrivenConsole {
  void TearDown() override { EXPECT_TRUE(console.stop()); }
  // Every frame from `from` on carries at most `limit` on `address` and ends at it.
  void expectAtMost(std::size_t from, int address, int limit) {
    const std::vector<int> levels = wire_frames::levels(widget, from, address);
    ASSERT_FALSE(levels.empty());
    EXPECT_LE(*std::max_element(levels.begin(), levels.end()), limit)
        << "address " << address << ": " << wire_frames::text(levels);
    EXPECT_EQ(levels.back(), limit) << "address " << address << ": " << wire_frames::text(levels);
  }
};

TEST_F(SubmasterShare, EachAddressTakesItsShareOfTheSubmastersLevelAndKeepsItThroughTheNextCue) {
  console.writeFile("vqlighting.spch", patchFile());
  console.writeFile("show.subs", submasterFile());
  console.writeFile("show.lcue", showFile());
  startOn("show.lcue", kChannels);
  if (HasFatalFailure()) return;
  send("goto 1\r\nplay 1\r\n");
  ASSERT_TRUE(waitForReply("done"));
  ASSERT_EQ(wireLevel(2), 0);

  // The submaster raised: address 2 takes 40 % of 255, address 50 half of it.
  std::size_t from = widget.frames().size();
  received.clear();
  send("play 2\r\n");
  ASSERT_TRUE(waitForReply("done"));
  ASSERT_TRUE(ConsoleProcess::waitFor([&] { return wireLevel(50) > 0; }, 5000))
      << "the submaster did not rise";
  ConsoleProcess::settle(500);
  expectAtMost(from, 2, 102);
  expectAtMost(from, 50, 128);

  // The next GO fades another channel; the submaster's shares stand in every frame.
  from = widget.frames().size();
  received.clear();
  send("play 3\r\n");
  ASSERT_TRUE(waitForReply("done"));
  ConsoleProcess::settle(500);
  ASSERT_EQ(wireLevel(5), 255) << "cue 3 did not play";
  const std::vector<int> two = wire_frames::levels(widget, from, 2),
                         fifty = wire_frames::levels(widget, from, 50);
  ASSERT_FALSE(two.empty());
  EXPECT_EQ(two, std::vector<int>(two.size(), 102)) << wire_frames::text(two);
  EXPECT_EQ(fifty, std::vector<int>(fifty.size(), 128)) << wire_frames::text(fifty);
}

}  // namespace submaster_share_on_wire
