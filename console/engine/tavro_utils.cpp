/*
 * Small helpers shared by the console engine: Delphi-style integer and float parsing that falls
 * back to 0, rounding MulDiv with DPI scaling against a stored screen density, byte splitting and
 * hex dumps, an atomic file copy that throws on failure, and font conversion and its INI storage
 * as one comma-separated string.
 */
#include "console/engine/tavro_utils.h"

#include <QLocale>
#include <stdexcept>

#include "platform/atomic_file.h"
#include "platform/ini_file.h"

QFont TFont::toQFont() const {
  QFont f(Name);
  if (Size > 0) f.setPointSize(Size);
  // Style is a bit set: 1 bold, 2 italic, 4 underline, 8 strike-out. For example, 5 is bold and
  // underlined.
  f.setBold(Style & 1);
  f.setItalic(Style & 2);
  f.setUnderline(Style & 4);
  f.setStrikeOut(Style & 8);
  return f;
}

int MulDiv(int n, int num, int den) {
  // A zero denominator gives -1 instead of dividing.
  if (den == 0) return -1;
  const qint64 p = qint64(n) * num;
  const qint64 ap = p < 0 ? -p : p;
  const qint64 ad = den < 0 ? -qint64(den) : qint64(den);
  // The product is done in 64 bits and rounded half away from zero. For example, MulDiv(3, 1, 2)
  // gives (6+2)/4 = 2, and MulDiv(-3, 1, 2) gives -2.
  const qint64 q = (2 * ap + ad) / (2 * ad);
  return int((p < 0) != (den < 0) ? -q : q);
}

namespace {
int& screenPpi() {
  static int ppi = 96;
  return ppi;
}
}  // namespace

// A zero or negative density falls back to 96.
void setScreenDensity(int ppi) { screenPpi() = ppi > 0 ? ppi : 96; }

// Scales from a 96 ppi base. For example, 10 at 144 ppi gives 15.
int DpiScaleAt(int n, int ppi) { return MulDiv(n, ppi, 96); }
int DpiScale(int n) { return DpiScaleAt(n, screenPpi()); }

int StrToIntSafe(const QString& s) {
  // Leading blanks, a sign, then decimal digits or "$"/"0x" hexadecimal, as the standard conversion
  // of the show files' era accepted; anything else is 0.
  QString t = s;
  int i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  t = t.mid(i);
  if (t.isEmpty()) return 0;
  bool neg = false;
  if (t[0] == '-' || t[0] == '+') {
    neg = t[0] == '-';
    t = t.mid(1);
  }
  bool ok = false;
  qlonglong v;
  if (t.startsWith('$'))
    v = t.mid(1).toLongLong(&ok, 16);
  else if (t.startsWith("0x", Qt::CaseInsensitive))
    v = t.mid(2).toLongLong(&ok, 16);
  else {
    for (QChar c : t)
      if (!c.isDigit() || c.unicode() > '9') return 0;
    v = t.toLongLong(&ok, 10);
  }
  if (!ok) return 0;
  if (neg) v = -v;
  // A value outside int's range gives 0 rather than being cut. For example, "  -$1F" gives -31.
  if (v < INT_MIN || v > INT_MAX) return 0;
  return int(v);
}

int AnsiToIntSafe(const QByteArray& s) { return StrToIntSafe(QString::fromLatin1(s)); }

double StrToFloatSafe(const QString& s) {
  const QString t = s.trimmed();
  if (t.isEmpty()) return 0;
  bool ok = false;
  double d = QLocale::system().toDouble(t, &ok);
  // The system locale is tried first, then the C locale. For example, "1.5" still parses where the
  // decimal mark is a comma.
  if (!ok) d = QLocale::c().toDouble(t, &ok);
  return ok ? d : 0;
}

void CopyFileStream(const QString& source, const QString& destination) {
  // The copy is made whole beside the destination and only then takes its name, so a copy that
  // fails (a full disk) never leaves a short file behind.
  QString error;
  if (!copyFileAtomically(source, destination, &error)) throw std::runtime_error(error.toStdString());
}

arStr SplitStr(const QByteArray& s, char sep) {
  arStr out;
  qsizetype start = 0;
  // Empty input still yields one empty element. A trailing separator adds no empty last element,
  // so "a," gives ["a"] while "a,,b" gives ["a", "", "b"].
  do {
    qsizetype at = s.indexOf(sep, start);
    if (at < 0) at = s.size();
    out.push_back(s.mid(start, at - start));
    start = at + 1;
  } while (start < s.size());
  return out;
}

QByteArray HexDump(const QByteArray& bytes) {
  static const char* digits = "0123456789ABCDEF";
  QByteArray out;
  // Three characters per byte, plus two for each "* " added after every 50th byte.
  out.reserve(bytes.size() * 3 + bytes.size() / 25);
  for (int i = 0; i < bytes.size(); ++i) {
    const auto b = uint8_t(bytes[i]);
    out.append(digits[b >> 4]).append(digits[b & 15]).append(' ');
    if ((i + 1) % 50 == 0) out.append("* ");
  }
  return out;
}

void SaveFont(IniFile& ini, const QString& section, const TFont& font) {
  ini.writeString(section, "Font",
                  QString("%1,%2,%3,%4,%5")
                      .arg(font.Name)
                      .arg(font.Charset)
                      .arg(font.Color)
                      .arg(font.Size)
                      .arg(font.Style));
}

void LoadFont(const IniFile& ini, const QString& section, TFont& font) {
  // The default of four commas yields five empty fields, so every field of `font` stays as it was.
  QString rest = ini.readString(section, "Font", ",,,,");
  // Takes the next field up to "," and trims it; false when there is no "," left.
  auto next = [&rest](QString& field) {
    const int comma = rest.indexOf(',');
    if (comma < 0) return false;
    field = rest.left(comma).trimmed();
    rest = rest.mid(comma + 1);
    return true;
  };
  auto applyInt = [](const QString& field, int& target) {
    bool ok = false;
    const int v = field.toInt(&ok);
    // An empty or non-numeric field keeps the font's current value.
    if (!field.isEmpty() && ok) target = v;
  };
  QString field;
  if (!next(field)) return;
  if (!field.isEmpty()) font.Name = field;
  if (!next(field)) return;
  applyInt(field, font.Charset);
  if (!next(field)) return;
  applyInt(field, font.Color);
  if (!next(field)) return;
  applyInt(field, font.Size);
  // Style is everything after the fourth comma. For example, "Arial,0,255,10,1" makes the font
  // bold.
  applyInt(rest.trimmed(), font.Style);
}
