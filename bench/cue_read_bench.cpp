// Reading a show of 1000 cues into the cue tables, as every edit of the cue list does.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "console/engine/cue_reader.h"
#include "platform/operator.h"

namespace {

// Writes a show of 1000 records once, outside the timed loop, then times only readCueFile over
// that same file on every iteration.
void BM_ReadCues1000(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("big.lcue");
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
      state.SkipWithError("cannot write the show");
      return;
    }
    // Fades vary from cue to cue: cue 0 gets a fade up of 10 and a fade down of 20; every third
    // cue (i = 0, 3, 6…) gets timing mode 1.
    for (int i = 0; i < 1000; ++i) {
      CueRecord c;
      c.cueNumber = (i + 1) * 100;
      c.setDescriptionText("Cue number " + QString::number(i + 1));
      c.fadeUpTime = 10 + i % 50;
      c.fadeDownTime = 20 + i % 30;
      c.timingMode = i % 3 == 0 ? 1 : 0;
      for (int ch = 0; ch < 256; ++ch) c.levels[ch] = char((i + ch) & 0xFF);
      f.write(c.encode());
    }
  }
  // The working directory is saved before the reads and restored after them, so whatever directory
  // the reads leave current does not outlast the benchmark.
  const QString saved = QDir::currentPath();
  CueFile file;
  CueTables tables;
  CuePlaybackRows rows;
  CueReadSettings settings;
  CueReadHost host;
  DialogOperator questions;  // a clean file asks nothing
  for (auto _ : state) {
    readCueFile(path, file, tables, rows, settings, host, questions);
    benchmark::DoNotOptimize(tables.CueTable[CueColumn::FadeUpTicks].data());
  }
  QDir::setCurrent(saved);
  // Counts 1000 cues per iteration, so the reported rate is cues read per second.
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ReadCues1000)->Unit(benchmark::kMillisecond);

}  // namespace
