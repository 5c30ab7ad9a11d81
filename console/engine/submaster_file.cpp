/*
 * Edits the submaster INI through IniFile: the set functions change settings in memory, and each
 * save loads the existing file, applies one change and writes the whole text back with
 * writeFileAtomically. A load that fails returns false before anything is written.
 */
#include "console/engine/submaster_file.h"

#include <QFileInfo>

#include "platform/atomic_file.h"
#include "platform/ini_file.h"

namespace {
// A missing file is not an error: the edit starts from empty settings and the save creates the
// file.
bool loadExisting(IniFile& ini, const QString& path, QString* error) {
  if (!QFileInfo::exists(path)) return true;
  if (ini.load(path)) return true;
  if (error) *error = ini.errorString();
  return false;
}
}  // namespace

void setSubmasterLevels(IniFile& ini, int strip, const QString& levels) {
  ini.writeString("SubmasterLevels", "Sublevels" + QString::number(strip), levels);
}

void setSubmasterStrip(IniFile& ini, int strip, const SubmasterStripFields& fields, bool freed) {
  const QString n = QString::number(strip);
  // A freed strip gets the defaults whatever `fields` holds; the hint and the loop file are stored
  // trimmed, the title as given.
  ini.writeString("Submasters", "subtitle" + n, freed ? QString("Unused") : fields.title);
  ini.writeString("Submasters", "subcue" + n, freed ? QString() : fields.hint.trimmed());
  ini.writeBool("Submasters", "additive" + n, freed ? true : fields.additive);
  ini.writeString("Submasters", "Subfile" + n, freed ? QString() : fields.loopFile.trimmed());
  if (freed) ini.writeString("SubmasterLevels", "Sublevels" + n, QString());
}

QString submasterLoopFile(const IniFile& ini, int strip) {
  return ini.readString("Submasters", "Subfile" + QString::number(strip), QString());
}

QByteArray submasterFileBytes(const IniFile& ini) {
  QByteArray data = ini.text().toUtf8();
  // The byte-order mark goes in front only when ini.writeBom() says so.
  if (ini.writeBom()) data.prepend("\xEF\xBB\xBF");
  return data;
}

bool saveSubmasterLevels(const QString& path, int strip, const QString& levels, QString* error) {
  IniFile ini;
  if (!loadExisting(ini, path, error)) return false;
  setSubmasterLevels(ini, strip, levels);
  return writeFileAtomically(path, submasterFileBytes(ini), error);
}

bool saveSubmasterStrip(const QString& path, int strip, const SubmasterStripFields& fields, bool freed,
                        QString* error) {
  IniFile ini;
  if (!loadExisting(ini, path, error)) return false;
  setSubmasterStrip(ini, strip, fields, freed);
  return writeFileAtomically(path, submasterFileBytes(ini), error);
}

QString submasterLoopFile(const QString& path, int strip) {
  // Without the file the strip has no loop file, and no IniFile is built on the missing path.
  if (!QFileInfo::exists(path)) return QString();
  return submasterLoopFile(IniFile(path), strip);
}
