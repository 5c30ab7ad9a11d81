// The console at the size of its shows: 1024-channel shows of 100, 1,000, 5,000 cues and of the most
// cues the cue file's size limit admits (54,120 at 64 MiB), each opened by a main window of its own
// (shown, on the offscreen platform unless QT_QPA_PLATFORM names another), with a DMXking USBultra Pro
// on a simulated widget. For each size, in a process of its own started for the run (this program
// again, with the console in its process):
//   - "show opened": from just before the process's exec to the opening's black-out (the second one)
//     having reached the widget: the show read, the cue list filled;
//   - the resident memory then (VmRSS), and the same beside an empty show (no cues) as the floor;
//   - "Delete": Delete on the second cue, answered Yes, to its return;
//   - "Ins After": then Ins After on the second cue and Save in the cue editor, to its return (the
//     delete made the room a show at the size limit needs; "-" where the cue is not saved);
//   - "cue editor opened": then a right-click on the second cue, to the editor shown and painted;
//   - the resident memory after these edits (VmRSS), beside the one after opening.
// Runs of the sizes are interleaved (100, 1000, ..., 100, 1000, ...), so a busy machine weighs on
// them alike; every figure is printed as median, min and max.
//
// Usage: vq_bench_scale [--runs N] [--sizes 100,1000,...]   (default 3 runs; the four sizes above)

#include <unistd.h>

#include <QApplication>
#include <QProcess>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "bench/bench_console.h"
#include "platform/file_limits.h"

namespace {

constexpr int kChannels = 1024;
const int kLimitCues = int(file_limit::kCueFile / kCueRecordSize);

long vmRssKb() {
  QFile f("/proc/self/status");
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

// One size in this process: prints "opened_ms rss_kb insert_ms delete_ms editor_ms edited_rss_kb"
// (-1 where not measured).
int child(int cues, const QString& showPath, int64_t execAt) {
  bench::QuietDialogs dialogs;
  std::atomic<int64_t> blackoutAt{0};
  std::atomic<int> levelFrames{0};
  bench::ThreadedWidget widget([&](const WidgetSimulator::Frame& frame, int64_t t) {
    // The opening's black-out (the second) at 1024 channels: one frame per universe each.
    if ((frame.label == 100 || frame.label == 101) && ++levelFrames == 4) blackoutAt = t;
  });
  // The show the parent wrote for this run takes the place of the console's own (empty) show file.
  bench::InProcessConsole console(widget.devicePath(), kChannels, {});
  if (!showPath.isEmpty() &&
      !(QFile::remove(console.path("show.lcue")) && QFile::rename(showPath, console.path("show.lcue"))))
    return 1;
  if (!console.ok()) return 1;
  const bool started = console.start(true);
  if (cues > 0 && !started) {
    std::fprintf(stderr, "the console did not start with its show and interface\n");
    return 1;
  }
  const int64_t deadline = bench::nowNs() + 5'000'000'000;
  while (cues > 0 && !blackoutAt && bench::nowNs() < deadline)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  const double openedMs = blackoutAt ? double(blackoutAt - execAt) / 1e6 : -1;
  const long rss = vmRssKb();

  double insertMs = -1, deleteMs = -1, editorMs = -1;
  long editedRss = -1;
  if (cues >= 3) {
    // Delete first, so that a show at the file's size limit has the room for the insert after it.
    Tform1& form = console.form();
    form.selectRow(2);
    form.CueListClicked(2, 0);
    QCoreApplication::processEvents();
    int64_t t = bench::nowNs();
    form.cueListEditing().btnDeleteClick();
    deleteMs = double(bench::nowNs() - t) / 1e6;
    if (console.S().Cues.CueCount != cues - 1) deleteMs = -1;
    form.selectRow(2);
    form.CueListClicked(2, 0);
    QCoreApplication::processEvents();
    t = bench::nowNs();
    form.cueListEditing().btnInsertAClick();
    form.cueEditor().cuedesc->setText("Inserted by the benchmark");
    const bool saved = form.cueEditor().editsaveClick();
    insertMs = double(bench::nowNs() - t) / 1e6;
    if (!saved || console.S().Cues.CueCount != cues) insertMs = -1;
    form.cueEditor().hide();
    QCoreApplication::processEvents();

    form.selectRow(2);
    form.CueListClicked(2, 0);
    QCoreApplication::processEvents();
    t = bench::nowNs();
    form.cueListEditing().cuelistMouseUp(Qt::RightButton, 2, Qt::NoModifier);
    QCoreApplication::processEvents();  // its first paint
    editorMs = double(bench::nowNs() - t) / 1e6;
    if (!form.cueEditor().isVisible()) editorMs = -1;
    form.cueEditor().hide();
    QCoreApplication::processEvents();
    editedRss = vmRssKb();
  }
  std::printf("%.1f %ld %.1f %.1f %.1f %ld\n", openedMs, rss, insertMs, deleteMs, editorMs, editedRss);
  return 0;
}

struct Figures {
  std::vector<double> opened, rssMb, insert, remove, editor, editedRssMb;
};

void row(const char* what, const char* unit, std::vector<double> v) {
  v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return x < 0; }), v.end());
  if (v.empty()) {
    std::printf("    %-22s %9s\n", what, "-");
    return;
  }
  std::sort(v.begin(), v.end());
  const double median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  std::printf("    %-22s %9.1f %9.1f %9.1f  %-3s (n=%zu)\n", what, median, v.front(), v.back(), unit,
              v.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--child") == 0) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return child(std::atoi(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoll(argv[4]));
  }
  QCoreApplication app(argc, argv);
  int runs = 3;
  std::vector<int> sizes = {100, 1000, 5000, kLimitCues};
  const QStringList args = app.arguments().mid(1);
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == "--runs" && i + 1 < args.size()) {
      runs = std::max(1, args[++i].toInt());
    } else if (args[i] == "--sizes" && i + 1 < args.size()) {
      sizes.clear();
      for (const QString& s : args[++i].split(',', Qt::SkipEmptyParts)) sizes.push_back(s.toInt());
    } else {
      std::fprintf(stderr, "usage: vq_bench_scale [--runs N] [--sizes 100,1000,...]\n");
      return 2;
    }
  }
  std::vector<int> all = {0};  // the empty show: the floor the memory per cue is taken from
  all.insert(all.end(), sizes.begin(), sizes.end());
  // Each size's show is written once; every run gets a fresh copy (its edits change it).
  QTemporaryDir shows;
  for (int cues : all) {
    RecordFile file(kCueRecordSize);
    bool ok = file.create(shows.filePath(QString("show%1.lcue").arg(cues)));
    for (int i = 0; ok && i < cues; ++i)
      ok = file.write(qint64(i), bench::benchCue(i, kChannels, 30, kChannels * 10 + 1).encode());
    if (!ok || !file.flush()) {
      std::fprintf(stderr, "cannot write the show of %d cues\n", cues);
      return 1;
    }
  }
  std::map<int, Figures> figures;
  for (int r = 0; r < runs; ++r)
    for (int cues : all) {
      const QString run = shows.filePath("run.lcue");
      QFile::remove(run);
      if (!QFile::copy(shows.filePath(QString("show%1.lcue").arg(cues)), run)) return 1;
      QProcess p;
      p.setProcessChannelMode(QProcess::SeparateChannels);
      const int64_t execAt = bench::nowNs();
      p.start(QCoreApplication::applicationFilePath(),
              {"--child", QString::number(cues), run, QString::number(execAt)});
      if (!p.waitForFinished(300000) || p.exitCode() != 0) {
        std::fprintf(stderr, "%d cues: run failed: %s\n", cues, p.readAllStandardError().constData());
        continue;
      }
      const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split('\n').last().split(' ');
      if (f.size() != 6) continue;
      Figures& fig = figures[cues];
      fig.opened.push_back(f[0].toDouble());
      fig.rssMb.push_back(f[1].toDouble() / 1024.0);
      fig.insert.push_back(f[2].toDouble());
      fig.remove.push_back(f[3].toDouble());
      fig.editor.push_back(f[4].toDouble());
      fig.editedRssMb.push_back(f[5].toDouble() < 0 ? -1 : f[5].toDouble() / 1024.0);
    }

  std::printf("1024 channels, %d runs per size, interleaved; median, min, max\n", runs);
  std::vector<double> floor = figures[0].rssMb;
  std::sort(floor.begin(), floor.end());
  const double floorMb = floor.empty() ? 0 : floor[floor.size() / 2];
  std::printf("  empty show: VmRSS %.1f MiB (median)\n", floorMb);
  for (int cues : sizes) {
    const Figures& fig = figures[cues];
    std::printf("  %d cues (%.2f MB file)\n", cues, double(cues) * kCueRecordSize / 1e6);
    row("show opened", "ms", fig.opened);
    row("VmRSS then", "MiB", fig.rssMb);
    std::vector<double> perCue;
    for (double mb : fig.rssMb) perCue.push_back((mb - floorMb) * 1024.0 / cues);
    row("beyond empty, per cue", "KiB", perCue);
    row("Ins After (row 2)", "ms", fig.insert);
    row("Delete (row 2)", "ms", fig.remove);
    row("cue editor opened", "ms", fig.editor);
    row("VmRSS after the edits", "MiB", fig.editedRssMb);
  }
  return 0;
}
