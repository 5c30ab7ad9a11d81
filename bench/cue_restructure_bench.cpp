// The cue list's edits that rewrite the cue file (insert, delete, paste of a range, moving a cue,
// renumbering) at 5,000 cues and at the cue file's size limit (54,119 cues before an insert). Each
// runs through the file beside the cue file, flushed to disk and renamed, as the console does; the
// folder is VQ_BENCH_DIR when set (a real disk), else a temporary folder.
//
// Run with --benchmark_repetitions=5 for the min, median and max of five runs.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

#include "console/engine/cue_file_restructure.h"
#include "console/engine/show_files.h"

namespace {

struct BenchShow {
  QTemporaryDir dir{qEnvironmentVariableIsSet("VQ_BENCH_DIR")
                        ? qEnvironmentVariable("VQ_BENCH_DIR") + "/cuesXXXXXX"
                        : QDir::tempPath() + "/cuesXXXXXX"};
  QString path = dir.filePath("show.lcue");
  CueFile file;

  explicit BenchShow(int cues) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return;
    QByteArray all;
    all.reserve(qsizetype(cues) * kCueRecordSize);
    for (int i = 0; i < cues; ++i) {
      CueRecord c;
      c.cueNumber = (i + 1) * 100;
      c.setDescriptionText("Cue number " + QString::number(i + 1));
      c.fadeUpTime = 30;
      for (int ch = 0; ch < 512; ++ch) c.levels[ch] = char((i + ch) & 0xFF);
      all += c.encode();
    }
    f.write(all);
    f.close();
    file.open(path);
  }
};

CueRecord newCue(int number) {
  CueRecord c;
  c.cueNumber = number;
  c.setDescriptionText("Inserted");
  return c;
}

// Times `edit`; `undo` (not timed) puts the file back to as many cues as before.
void run(benchmark::State& state, const std::function<void(CueFile&, int)>& edit,
         const std::function<void(CueFile&, int)>& undo) {
  const int cues = int(state.range(0));
  BenchShow show(cues);
  if (!show.file.isOpen()) {
    state.SkipWithError("cannot write the show");
    return;
  }
  for (auto _ : state) {
    edit(show.file, cues);
    state.PauseTiming();
    if (undo) undo(show.file, cues);
    state.ResumeTiming();
  }
}

void BM_InsertOne(benchmark::State& state) {
  run(
      state, [](CueFile& f, int n) { insertCueRecords(f, n / 2, {newCue(n * 50 + 50)}); },
      [](CueFile& f, int n) { deleteCueRecords(f, n / 2, 1); });
}
void BM_DeleteOne(benchmark::State& state) {
  run(
      state, [](CueFile& f, int n) { deleteCueRecords(f, n / 2, 1); },
      [](CueFile& f, int n) { insertCueRecords(f, n / 2, {newCue(n * 50 + 50)}); });
}
void BM_PasteRangeOf24(benchmark::State& state) {
  const std::vector<CueRecord> range(24, newCue(150));
  run(
      state, [&](CueFile& f, int) { insertCueRecords(f, 1, range); },
      [](CueFile& f, int) { deleteCueRecords(f, 1, 24); });
}
void BM_MoveCueUp(benchmark::State& state) {
  run(state, [](CueFile& f, int n) { swapCueRecords(f, n / 2, n / 2 - 1); }, {});
}
void BM_Renumber(benchmark::State& state) {
  run(state, [](CueFile& f, int) { renumberCues(f, 1); }, {});
}

// One more fits: an insert reaches the limit exactly (a range of 24 starts 23 cues lower).
constexpr int kLimitCues = 54119;

double smallest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double largest(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

#define VQ_RESTRUCTURE_BENCH(fn, atLimit)  \
  BENCHMARK(fn)                            \
      ->Arg(5000)                          \
      ->Arg(atLimit)                       \
      ->Iterations(3)                      \
      ->Unit(benchmark::kMillisecond)      \
      ->UseRealTime()                      \
      ->ComputeStatistics("min", smallest) \
      ->ComputeStatistics("max", largest)
VQ_RESTRUCTURE_BENCH(BM_InsertOne, kLimitCues);
VQ_RESTRUCTURE_BENCH(BM_DeleteOne, kLimitCues);
VQ_RESTRUCTURE_BENCH(BM_PasteRangeOf24, kLimitCues - 23);
VQ_RESTRUCTURE_BENCH(BM_MoveCueUp, kLimitCues);
VQ_RESTRUCTURE_BENCH(BM_Renumber, kLimitCues);

}  // namespace
