// MIDI input: the control map as a table, the input's queue and event, and the system's device list.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>
#include <cstdio>
#include <thread>

#include "console/engine/console_state.h"
#include "console/remote/midi_control.h"
#include "console/remote/midi_input.h"

namespace {

// The main window as the map sees it: cue rows with their numbers, and a record of what was done.
class FakeMidiHost : public MidiHost {
 public:
  explicit FakeMidiHost(ConsoleState& state) : S(state) {}
  // Rows start at 1: row r reads numbers[r-1], and a row outside 1..size gives 0.
  int cueNumber(int row) const override {
    return row >= 1 && row <= int(numbers.size()) ? numbers[size_t(row - 1)] : 0;
  }
  void selectRow(int row) override {
    selected = row;
    calls << "select " + QString::number(row);
  }
  // The call is recorded before it may throw, so a failed selection still appears in calls. Only
  // on success does it move the state's current row.
  void chooseCue(int row, bool presets) override {
    calls << "choose " + QString::number(row) + (presets ? " 1" : " 0");
    if (failSelection) throw std::runtime_error("selection failed");
    selected = row;
    S.Rows.setCurrent(row);
  }
  void btnPlayClick() override { calls << "GO"; }
  void btnBlackClick() override { calls << "black"; }
  void toolLog(const QString& line) override { tool << line; }
  void writeLog(const QString& line) override { log << line; }

  ConsoleState& S;
  std::vector<int> numbers;
  int selected = 0;
  // When set, chooseCue throws after recording its call.
  bool failSelection = false;
  QStringList calls, tool, log;
};

class FakeSubmasters : public MidiSubmasters {
 public:
  // The strip number indexes titles directly, so only 0..7 are valid.
  QString stripTitle(int strip) const override { return titles[size_t(strip)]; }
  void markMidiMembers(int strip) override { calls << "markMidiMembers " + QString::number(strip); }
  // Clamps the fader to 0..100 but records the value that was asked for. So calls shows what the
  // map sent, while faders holds what was kept.
  int setFader(int strip, int value) override {
    faders[size_t(strip)] = std::clamp(value, 0, 100);
    calls << QString("fader %1 = %2").arg(strip).arg(value);
    return faders[size_t(strip)];
  }
  void setCurrentStrip(int strip) override { calls << "current " + QString::number(strip); }

  // Every strip has a title other than Unused; a test renames one to Unused to end an event early.
  std::array<QString, 8> titles{"A", "B", "C", "D", "E", "F", "G", "H"};
  std::array<int, 8> faders{};
  QStringList calls;
};

// A MIDI system of the test: named devices, one of which may refuse to open.
class FakeMidiPort : public MidiPort {
 public:
  QStringList deviceNames() override { return names; }
  // Refuses the index held in refuse and any index outside the name list. On success it keeps the
  // sink, so send can deliver to it.
  bool open(int index, Sink sink) override {
    if (index == refuse || index < 0 || index >= names.size()) return false;
    opened = index;
    sink_ = std::move(sink);
    return true;
  }
  void close() override {
    opened = -1;
    sink_ = nullptr;
  }
  // Delivers the bytes straight to the sink on the calling thread; if nothing is open they are
  // dropped.
  void send(std::initializer_list<uint8_t> bytes) {
    const std::vector<uint8_t> m(bytes);
    if (sink_) sink_(m);
  }
  QStringList names{"Fader Box", "Pads & Knobs"};
  int refuse = -1;
  int opened = -1;

 private:
  Sink sink_;
};

struct MapRig {
  MapRig() : host(S), map(S, host) {
    S.MidiReady = true;
    S.Cues.CueCount = 4;
    // The numbers are cue numbers times 100, matching the row list the note table uses (row 2 is
    // cue 5, row 3 is cue 2.5).
    host.numbers = {100, 500, 250, 300};  // out of order: cue 5 is row 2
    map.setSubmasters(&subs);
  }
  bool apply(int status, int data1, int data2) {
    // Packs the three ints into the byte message the map takes; values above 255 wrap.
    return map.apply({uint8_t(status), uint8_t(data1), uint8_t(data2)});
  }
  ConsoleState S;
  FakeMidiHost host;
  FakeSubmasters subs;
  MidiControlMap map;
};

void processEvents() {
  // Runs the event loop five times, so that events posted from another thread are delivered before
  // checking.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

}  // namespace

TEST(MidiFaderScale, BothFormulasExactly) {
  struct Case {
    int value, level, pickup;
  };
  // level = Trunc((value + 1) / 1.27), pickup = Round(value / 1.27).
  const Case cases[] = {{0, 0, 0},    {1, 1, 1},     {2, 2, 2},      {63, 50, 50},
                        {64, 51, 50}, {100, 79, 79}, {126, 100, 99}, {127, 100, 100}};
  // The two formulas part near the middle and at the top. 64 gives 65/1.27 = 51.2, truncated to
  // 51, but 64/1.27 = 50.4, rounded to 50. Likewise 126 gives 100 against 99.
  for (const Case& c : cases) {
    EXPECT_EQ(MidiControlMap::levelFader(c.value), c.level) << c.value;
    EXPECT_EQ(MidiControlMap::pickupFader(c.value), c.pickup) << c.value;
  }
  for (int v = 0; v < 128; ++v) {
    // Long double plus a tiny epsilon keeps exact results whole. For example, v = 126 gives
    // 127*100/127 = 100, which without the epsilon could truncate to 99 through rounding error.
    EXPECT_EQ(MidiControlMap::levelFader(v), int((v + 1) * 100.0L / 127.0L + 1e-12L)) << v;
    EXPECT_EQ(MidiControlMap::pickupFader(v), int(std::nearbyint(v * 100.0 / 127.0))) << v;
  }
}

TEST(MidiControlMap, ControllersAsATable) {
  struct Case {
    const char* what;
    int status, data1, data2;
    int16_t controlBefore;  // MidiControls of the strip the controller names
    QStringList subCalls;
    QStringList hostCalls;
    int16_t controlAfter;
  };
  // Level controllers 3..10 mark an unmarked strip (control 0), set its fader to levelFader and
  // store that level. Pickup controllers 23..30 make the strip current and set the fader to the
  // larger of pickupFader and the stored control; 64 gives 50, which under a stored 70 yields 70,
  // and the store is left unchanged. 123 blacks out on any channel. Every other controller and
  // every other status does nothing.
  const Case cases[] = {
      {"CC 3, 127, channel 1", 0xB0, 3, 127, 0, {"markMidiMembers 0", "fader 0 = 100"}, {}, 100},
      {"CC 3, 127, channel 16", 0xBF, 3, 127, 0, {"markMidiMembers 0", "fader 0 = 100"}, {}, 100},
      {"CC 3, 0", 0xB0, 3, 0, 40, {"fader 0 = 0"}, {}, 0},
      {"CC 3, marked already", 0xB0, 3, 64, 20, {"fader 0 = 51"}, {}, 51},
      {"CC 10 is strip 8", 0xB5, 10, 126, 0, {"markMidiMembers 7", "fader 7 = 100"}, {}, 100},
      {"CC 23, 64 under 70", 0xB0, 23, 64, 70, {"current 0", "fader 0 = 70"}, {}, 70},
      {"CC 23, 64, unmarked", 0xB0, 23, 64, 0, {"current 0", "markMidiMembers 0", "fader 0 = 50"}, {}, 0},
      {"CC 30, 127 over 20", 0xB3, 30, 127, 20, {"current 7", "fader 7 = 100"}, {}, 20},
      {"CC 123", 0xB0, 123, 0, 0, {}, {"black"}, 0},
      {"CC 123, channel 10", 0xB9, 123, 127, 0, {}, {"black"}, 0},
      {"CC 2", 0xB0, 2, 127, 0, {}, {}, 0},
      {"CC 11", 0xB0, 11, 127, 0, {}, {}, 0},
      {"CC 22", 0xB0, 22, 127, 0, {}, {}, 0},
      {"CC 31", 0xB0, 31, 127, 0, {}, {}, 0},
      {"pitch bend", 0xE0, 3, 127, 0, {}, {}, 0},
      {"note off", 0x80, 6, 64, 0, {}, {}, 0},
  };
  for (const Case& c : cases) {
    MapRig rig;
    // The strip number for the controller: 23..30 count from 23 and the rest from 3, so CC 10 and
    // CC 30 both give 7. It is used only when strips says the controller falls in one of those
    // ranges.
    const int strip = c.data1 >= 23 ? c.data1 - 23 : c.data1 - 3;
    const bool strips = (c.data1 >= 3 && c.data1 <= 10) || (c.data1 >= 23 && c.data1 <= 30);
    if (strips) rig.S.MidiControls[size_t(strip)] = c.controlBefore;
    rig.S.Unrecorded = true;
    // apply returns true for every message in the table, whether or not it acted on it.
    EXPECT_TRUE(rig.apply(c.status, c.data1, c.data2)) << c.what;
    EXPECT_EQ(rig.subs.calls, c.subCalls) << c.what;
    EXPECT_EQ(rig.host.calls, c.hostCalls) << c.what;
    if (strips) {
      EXPECT_EQ(rig.S.MidiControls[size_t(strip)], c.controlAfter) << c.what;
    }
    // Every control change clears the unrecorded flag; other messages leave it.
    EXPECT_EQ(rig.S.Unrecorded, (c.status & 0xF0) != 0xB0) << c.what;
  }
}

TEST(MidiControlMap, NotesAndProgramChangesAsATable) {
  struct Case {
    const char* what;
    int status, data1, data2;
    int currentRow;
    QStringList calls;
  };
  // Rows: 1 = cue 1, 2 = cue 5, 3 = cue 2.5, 4 = cue 3 (the last row).
  const Case cases[] = {
      {"note 6 selects cue 5 and plays it", 0x90, 6, 100, 1, {"choose 2 1", "GO"}},
      {"velocity 0 too, any channel", 0x9C, 6, 0, 1, {"choose 2 1", "GO"}},
      // The selected row's index is what a note is compared with, not that row's cue number.
      {"cue 5 selected in row 2: selected and played again", 0x90, 6, 100, 2, {"choose 2 1", "GO"}},
      {"row 3 selected, note 4 (3 = the row's index): nothing", 0x90, 4, 100, 3, {}},
      {"row 5 selected, note 6: nothing", 0x90, 6, 100, 5, {}},
      {"row 2 selected, cue 2 asked for: no cue 2", 0x90, 3, 100, 1, {}},
      {"row 2 selected, note 3 (2 = the row's index): nothing", 0x90, 3, 100, 2, {}},
      {"cue 3 is the last row: no GO", 0x90, 4, 100, 1, {"choose 4 1"}},
      {"no such cue", 0x90, 10, 100, 1, {}},
      {"note 0 is no cue", 0x90, 0, 100, 1, {}},
      {"program 2 selects cue 1 without GO", 0xC0, 2, 0, 3, {"choose 1 0"}},
      {"program 2 even when cue 1 is selected", 0xC4, 2, 0, 1, {"choose 1 0"}},
      {"program 4 selects the last row", 0xC0, 4, 0, 1, {"choose 4 0"}},
      {"program of no cue", 0xC0, 9, 0, 1, {}},
  };
  // A note n asks for cue n-1, and a program p asks for cue p-1. A note is ignored when n-1 equals
  // the current row's index. Otherwise the row holding that cue is chosen with presets and played,
  // unless it is the last row. A program chooses its row without presets or GO, whatever row is
  // current. Trace: note 4 wants cue 3 in row 4. From row 1 it is chosen but not played; from row
  // 3 it is ignored.
  for (const Case& c : cases) {
    MapRig rig;
    rig.S.Rows.setCurrent(c.currentRow);
    rig.S.Unrecorded = true;
    EXPECT_TRUE(rig.apply(c.status, c.data1, c.data2)) << c.what;
    EXPECT_EQ(rig.host.calls, c.calls) << c.what;
    // Notes and programs leave Unrecorded alone, unlike control changes.
    EXPECT_TRUE(rig.S.Unrecorded) << c.what;
  }
}

TEST(MidiControlMap, AFailingSelectionIsLoggedAndTheFirstRowSelected) {
  MapRig rig;
  rig.S.LogLevel = 1;
  rig.host.failSelection = true;
  // Note 6 wants cue 5 in row 2, and chooseCue throws. apply still returns true, logs the failure
  // with 5 (the note minus one) and falls back to selecting row 1.
  EXPECT_TRUE(rig.apply(0x90, 6, 1));
  EXPECT_EQ(rig.host.log, QStringList{"Midi error in row 5"});
  EXPECT_EQ(rig.host.calls, QStringList({"choose 2 1", "select 1"}));
  EXPECT_EQ(rig.host.tool, QStringList{"MIDI: 144.6.1"});
  rig.S.LogLevel = 0;
  rig.host.log.clear();
  // failSelection is still set, so this program change fails too. At log level 0 the failure is
  // not written to the log.
  rig.apply(0xC0, 2, 0);
  EXPECT_TRUE(rig.host.log.isEmpty());
}

TEST(MidiControlMap, TraceLinesOnlyWithLogging) {
  MapRig rig;
  rig.apply(0xB3, 3, 127);
  EXPECT_TRUE(rig.host.tool.isEmpty());
  rig.S.LogLevel = 1;
  rig.apply(0xB3, 3, 127);
  rig.apply(0xF8, 0, 0);
  // The trace prints the status with its low four bits cleared: 0xB3 shows as 176 and 0xF8 as 240,
  // even though the map does nothing with 0xF8.
  EXPECT_EQ(rig.host.tool, QStringList({"MIDI: 176.3.127", "MIDI: 240.0.0"}));
}

TEST(MidiControlMap, WithoutSubmastersFaderControllersMoveNothing) {
  MapRig rig;
  rig.map.setSubmasters(nullptr);
  rig.S.Unrecorded = true;
  // Without submasters, neither level nor pickup controllers store a level, yet both still clear
  // Unrecorded.
  EXPECT_TRUE(rig.apply(0xB0, 3, 127));
  EXPECT_TRUE(rig.apply(0xB0, 23, 127));
  EXPECT_EQ(rig.S.MidiControls[0], 0);
  EXPECT_FALSE(rig.S.Unrecorded);
}

TEST(MidiInputEvent, AnUnusedStripEndsTheEventAndTheRestWaits) {
  MapRig rig;
  rig.subs.titles[1] = "Unused";
  auto port = std::make_unique<FakeMidiPort>();
  FakeMidiPort* fake = port.get();
  // The input owns the port, so fake stays valid only as long as input does.
  TMidiInput input(std::move(port));
  ASSERT_TRUE(input.OpenAndStart(0));
  rig.S.Unrecorded = true;
  fake->send({0xB0, 3, 127});  // strip 1
  fake->send({0xB0, 4, 127});  // strip 2: "Unused"
  fake->send({0xB0, 5, 127});  // strip 3: waits
  fake->send({0xB0, 123, 0});  // black-out: waits
  // The queue is drained in order until a controller reaches a strip titled Unused. That message
  // is used up and the event ends, which leaves two messages for the next call.
  rig.map.MidiInput1MidiInput(input);
  EXPECT_EQ(rig.subs.calls, QStringList({"markMidiMembers 0", "fader 0 = 100"}));
  EXPECT_TRUE(rig.host.calls.isEmpty());
  EXPECT_EQ(input.MessageCount(), 2);
  EXPECT_FALSE(rig.S.Unrecorded) << "cleared by the first controller";
  rig.S.Unrecorded = true;
  // This second event handles the strip 3 controller and the black-out that were left.
  rig.map.MidiInput1MidiInput(input);  // the next event
  EXPECT_EQ(rig.subs.calls.mid(2), QStringList({"markMidiMembers 2", "fader 2 = 100"}));
  EXPECT_EQ(rig.host.calls, QStringList{"black"});
  EXPECT_EQ(input.MessageCount(), 0);
  EXPECT_FALSE(rig.S.Unrecorded);
}

TEST(MidiInputEvent, MessagesBeforeMidiReadyAreDroppedNotReplayed) {
  MapRig rig;
  rig.S.MidiReady = false;
  auto port = std::make_unique<FakeMidiPort>();
  FakeMidiPort* fake = port.get();
  TMidiInput input(std::move(port));
  ASSERT_TRUE(input.OpenAndStart(0));
  fake->send({0x90, 6, 100});
  fake->send({0xB0, 123, 0});
  // While MidiReady is false the event empties the queue without acting on anything.
  rig.map.MidiInput1MidiInput(input);
  EXPECT_EQ(input.MessageCount(), 0);
  rig.S.MidiReady = true;
  // The queue is already empty, so nothing from before is replayed.
  rig.map.MidiInput1MidiInput(input);
  EXPECT_TRUE(rig.host.calls.isEmpty());
  fake->send({0xC0, 2, 0});
  // Only messages sent after MidiReady was set act.
  rig.map.MidiInput1MidiInput(input);
  EXPECT_EQ(rig.host.calls, QStringList({"choose 1 0"}));
}

TEST(MidiInputQueue, MessagesFromAnotherThreadArriveAsOneEventOnThisThread) {
  auto port = std::make_unique<FakeMidiPort>();
  FakeMidiPort* fake = port.get();
  TMidiInput input(std::move(port));
  ASSERT_TRUE(input.OpenAndStart(1));
  EXPECT_EQ(fake->opened, 1);
  int events = 0;
  QObject::connect(&input, &TMidiInput::MidiInput, [&] {
    EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    ++events;
  });
  // send runs the sink on this other thread, so the queue takes messages from a thread that is not
  // the main one.
  std::thread sender([&] {
    fake->send({0xB0, 3, 1});
    fake->send({0xFE});                 // active sensing: not queued
    fake->send({0xF0, 1, 2, 3, 0xF7});  // system exclusive: not queued
    fake->send({0x40, 1});              // no status byte
    fake->send({0xC0, 7});              // two bytes
  });
  sender.join();
  // Only the control change and the two-byte program change were kept. No event has run yet,
  // because it is posted to the main thread's event loop.
  EXPECT_EQ(input.MessageCount(), 2);
  processEvents();
  // The two arrivals produced a single event before the queue was read.
  EXPECT_EQ(events, 1);
  const auto first = input.GetMidiEvent();
  const auto second = input.GetMidiEvent();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->status, 0xB0);
  EXPECT_EQ(first->data2, 1);
  EXPECT_EQ(second->status, 0xC0);
  EXPECT_EQ(second->data1, 7);
  // A missing second data byte reads as 0.
  EXPECT_EQ(second->data2, 0);
  EXPECT_FALSE(input.GetMidiEvent());
  // A new arrival posts a new event.
  fake->send({0x90, 1, 1});
  processEvents();
  EXPECT_EQ(events, 2);
}

TEST(MidiInputQueue, TheQueueIsBounded) {
  auto port = std::make_unique<FakeMidiPort>();
  FakeMidiPort* fake = port.get();
  TMidiInput input(std::move(port));
  ASSERT_TRUE(input.OpenAndStart(0));
  // Sends 100 more messages than kMaxQueued without reading any; the count stops at kMaxQueued, so
  // the rest are not kept.
  for (size_t i = 0; i < TMidiInput::kMaxQueued + 100; ++i) fake->send({0xB0, 3, uint8_t(i & 0x7F)});
  EXPECT_EQ(input.MessageCount(), int(TMidiInput::kMaxQueued));
  // Closing goes through to the port, which sets the fake's opened index back to -1.
  input.StopAndClose();
  EXPECT_EQ(fake->opened, -1);
  EXPECT_FALSE(input.isOpen());
}

namespace {
// What is written to the process's stderr (descriptor 2) while `run` runs.
QByteArray stderrOf(const std::function<void()>& run) {
  QTemporaryFile file;
  // Without a temporary file, the text returned cannot match any expected output, so the check
  // fails.
  if (!file.open()) return "cannot capture stderr";
  // Flushing before the swap keeps earlier buffered output out of the file, and flushing after it
  // keeps the run's output out of the real stderr.
  std::fflush(stderr);
  // A duplicate of the real stderr is kept so it can be put back after run.
  const int saved = ::dup(2);
  ::dup2(file.handle(), 2);
  run();
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  file.seek(0);
  return file.readAll();
}
}  // namespace

// The program's own MIDI system looks for the machine's sequencer: without one there are no devices,
// nothing opens, the module is not loaded and the reason is said once.
TEST(MidiSystem, WithoutAnAlsaSequencerThereAreNoDevicesAndTheReasonIsSaidOnce) {
  // The test runs only where /dev/snd/seq is absent, since a machine with a sequencer would list
  // real devices.
  if (QFileInfo::exists("/dev/snd/seq")) GTEST_SKIP() << "this machine has an ALSA sequencer";
  QStringList names{"unset"};
  bool opened = true;
  const QByteArray written = stderrOf([&] {
    std::unique_ptr<MidiPort> system = makeSystemMidiPort();
    names = system->deviceNames();
    opened = system->open(0, [](std::span<const uint8_t>) {});
    system->close();
  });
  EXPECT_EQ(names, QStringList());
  EXPECT_FALSE(opened);
  EXPECT_EQ(written, "MIDI input is off: no ALSA sequencer on this machine\n");
  // With RTLD_NOLOAD, dlopen only finds a library that is already loaded, so null means the MIDI
  // library was never brought in.
  EXPECT_EQ(dlopen("librtmidi.so.6", RTLD_NOW | RTLD_NOLOAD), nullptr);
}

// The MIDI system's module is loaded only where a sequencer is found, and everything that keeps
// MIDI off is said in one line, however often the devices are listed.
TEST(MidiSystem, TheModuleIsLoadedOnlyWithASequencerAndEachFailureIsOneLine) {
  if (QFileInfo::exists("/dev/snd/seq")) GTEST_SKIP() << "this machine has an ALSA sequencer";
  const QString module = QStringLiteral(VQ_BIN_DIR "/vqlmidi.so");
  ASSERT_TRUE(QFileInfo::exists(module));
  QTemporaryFile node;  // stands in for a sequencer's device node: the module itself then finds none
  ASSERT_TRUE(node.open());
  auto loaded = [&module] {
    // With RTLD_NOLOAD, dlopen returns a handle only if the module is already in the process.
    void* handle = dlopen(QFile::encodeName(module).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);  // drops only the reference RTLD_NOLOAD took
    return handle != nullptr;
  };
  const struct {
    const char* what;
    QString sequencer;
    QString module;
    QByteArray line;
    bool moduleLoaded;
  } cases[] = {
      {"no sequencer", "/nonexistent/snd/seq", module,
       "MIDI input is off: no ALSA sequencer on this machine\n", false},
      {"no module", node.fileName(), "/nonexistent/vqlmidi.so",
       "MIDI input is off: the MIDI module /nonexistent/vqlmidi.so cannot be loaded: ", false},
      // Last: once loaded, the module stays for the life of the process.
      {"the module finds no sequencer", node.fileName(), module,
       "MIDI input is off: no ALSA sequencer on this machine\n", true},
  };
  // The console's own code does not link the MIDI libraries.
  ASSERT_EQ(dlopen("librtmidi.so.6", RTLD_NOW | RTLD_NOLOAD), nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray written = stderrOf([&c] {
      std::unique_ptr<MidiPort> system = makeSystemMidiPort(c.sequencer, c.module);
      EXPECT_TRUE(system->deviceNames().isEmpty());
      EXPECT_TRUE(system->deviceNames().isEmpty());  // listed again (the "None" item): no second line
      EXPECT_FALSE(system->open(0, [](std::span<const uint8_t>) {}));
      system->close();
    });
    // Only the start of the line is compared, because for the missing module the loader's own
    // error text follows it. The newline count shows a single line however many calls were made.
    EXPECT_TRUE(written.startsWith(c.line)) << written.constData();
    EXPECT_EQ(written.count('\n'), 1) << written.constData();
    // Because the module stays loaded once it is loaded, the cases in which it must be absent come
    // first.
    EXPECT_EQ(loaded(), c.moduleLoaded);
  }
}
