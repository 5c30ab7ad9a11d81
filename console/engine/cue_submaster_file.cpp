/*
 * Finds and reads the submaster file that goes with a cue file. The path-based reader checks that
 * the file is a file and loads it, then hands the loaded settings to the second reader. That
 * reader fills the eight strips and works out channel memberships from each strip's level list.
 */
#include "console/engine/cue_submaster_file.h"

#include <QFileInfo>

#include "console/engine/cue_file.h"
#include "platform/program_folder.h"

QString submasterFileNameFor(const QString& cueFileName, bool useRepPlot, const QString& programFolder) {
  if (useRepPlot) return findFileNoCase(programFolder, "rep_plot.subs");
  return changeFileExt(cueFileName, ".subs");
}

SubmasterFileSetup readSubmasterFileSetup(const QString& fileName, int maxChannels, int warmUpLevel) {
  IniFile ini;
  if (QFileInfo(fileName).isFile() && ini.load(fileName))
    return readSubmasterFileSetup(ini, maxChannels, warmUpLevel);
  SubmasterFileSetup setup;
  setup.fileName = fileName;
  // members keeps one entry per channel plus the unused entry 0 even when the file is not read. A
  // negative maxChannels gives just that one entry.
  setup.members.assign(size_t(qMax(maxChannels, 0)) + 1, {});
  setup.error = ini.errorString();
  return setup;
}

SubmasterFileSetup readSubmasterFileSetup(const IniFile& ini, int maxChannels, int warmUpLevel) {
  SubmasterFileSetup setup;
  setup.fileName = ini.path();
  setup.exists = true;
  setup.members.assign(size_t(qMax(maxChannels, 0)) + 1, {});
  for (int k = 0; k < kSubmasterStrips; ++k) {
    SubmasterStripSetup& s = setup.strips[k];
    const QString n = QString::number(k);
    s.title = ini.readString("Submasters", "subtitle" + n, "Unused");
    s.hint = ini.readString("Submasters", "subcue" + n, QString());
    s.additive = ini.readBool("Submasters", "additive" + n, true);
    s.loopFile = ini.readString("Submasters", "Subfile" + n, QString());
    s.hasLoopFile = !s.loopFile.isEmpty();
    s.levels = ini.readString("SubMasterlevels", "sublevels" + n, QString());
    setup.anyLoopFile = setup.anyLoopFile || s.hasLoopFile;
    // A list of exactly "0" leaves every membership of this strip false.
    if (s.levels == "0") continue;
    const QStringList entries = s.levels.split(',');
    for (int ch = 1; ch <= maxChannels; ++ch) {
      // With the list "0, 50,10" and warm-up 10, only channel 2 is a member. Channel 3 is not
      // above 10, and channel 4 has no entry and reads 0, as a non-numeric entry would.
      const int level = ch - 1 < entries.size() ? entries[ch - 1].trimmed().toInt() : 0;
      setup.members[ch][k] = s.additive && level > warmUpLevel;
    }
  }
  return setup;
}
