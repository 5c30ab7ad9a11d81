/*
 * Turns the cue editor's typed texts into the numbers a cue record stores, and builds the record
 * Save writes. convertCueEditorFields checks every field through parseEditorDecimal and
 * timeCodeFrames and stops at the first bad one. Only when that conversion succeeds does the
 * caller have values for buildEditedCueRecord, which lays them over a copy of the existing record
 * together with the level bytes from cueEditorLevels. Rounding goes through roundedInt32, so every
 * stored number fits 32 bits.
 */
#include "console/engine/cue_editor_fields.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

#include "console/engine/console_state.h"
#include "console/engine/level_math.h"
#include "console/engine/tavro_utils.h"

namespace {

// Clamping before the cast matters because converting an out-of-range double to int32_t is
// undefined behaviour. std::nearbyint rounds in the current mode, by default to nearest with
// halves to even.
int32_t roundedInt32(double v) {
  v = std::nearbyint(v);
  v = std::clamp(v, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max()));
  return int32_t(v);
}

// Trims the part and reads it as an int, then keeps only its int16_t value.
bool parseTimeCodePart(const QString& text, int32_t& value) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  if (!ok) return false;
  value = int16_t(v);
  return true;
}

}  // namespace

bool parseEditorDecimal(const QString& text, double& value, double empty) {
  const QString t = text.trimmed();
  if (t.isEmpty()) {
    value = empty;
    return true;
  }
  // Only ASCII digits and "." are accepted, so a sign, exponent, blank inside or non-ASCII digit
  // fails: "12.5" passes, while "-1", "." (no digit) and "1.2.3" (two dots) are refused.
  int digits = 0, dots = 0;
  for (QChar c : t) {
    if (c.isDigit() && c.unicode() < 128)
      ++digits;
    else if (c == u'.')
      ++dots;
    else
      return false;
  }
  if (digits == 0 || dots > 1) return false;
  bool ok = false;
  value = t.toDouble(&ok);  // QString::toDouble reads "." whatever the locale
  return ok;
}

// For example, 2.5 seconds gives 25 tenths.
int32_t tenthsFromSeconds(double seconds) { return roundedInt32(seconds * 10.0); }

int32_t hundredthsFromNumber(double number) { return roundedInt32(number * 100.0); }

// For example, "1:2:3:4" gives 1 x 90000 + 2 x 1500 + 3 x 25 + 4 = 93079 frames. "1:2:3:4:5"
// fails, because its last part "4:5" is not a number.
bool timeCodeFrames(const QString& text, int32_t& frames) {
  // The last part is whatever follows the third colon.
  const QStringList first = text.split(u':');
  if (first.size() < 4) return false;
  int32_t hh = 0, mm = 0, ss = 0, ff = 0;
  const QString rest = first.mid(3).join(u':');
  if (!parseTimeCodePart(first[0], hh) || !parseTimeCodePart(first[1], mm) ||
      !parseTimeCodePart(first[2], ss) || !parseTimeCodePart(rest, ff))
    return false;
  // The sum is taken in 64 bits and clamped, so large or negative parts cannot overflow the
  // result.
  const int64_t total = int64_t(hh) * 90000 + int64_t(mm) * 1500 + int64_t(ss) * 25 + ff;
  frames = int32_t(
      std::clamp<int64_t>(total, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  return true;
}

QString TCtoStr(int32_t frames) {
  // Negative frames show as "0:0:0:0". For example, 4000 frames gives "0:2:40:0".
  const int32_t f = std::max<int32_t>(frames, 0);
  return QString::number(f / 90000) + ":" + QString::number((f % 90000) / 1500) + ":" +
         QString::number((f % 1500) / 25) + ":" + QString::number(f % 25);
}

QString secondsText(double seconds) {
  // std::round takes halves away from zero, so 2.46 gives 24.6 tenths, which rounds to 25 and
  // shows as "2.5". 3.04 gives "3.0" and is then chopped to "3".
  const double tenths = std::round(seconds * 10.0);
  QString s = QString::number(tenths / 10.0, 'f', 1);
  if (s.endsWith(".0")) s.chop(2);
  // A small negative such as -0.04 rounds to negative zero and may print as "-0" after the chop,
  // so it is shown as "0".
  if (s == "-0") s = "0";
  return s;
}

CueEditorConversion convertCueEditorFields(const CueEditorFields& f) {
  CueEditorConversion r;
  // Once one field has failed, later calls do nothing, so badField and badText always name the
  // first failing field in the order below.
  auto decimal = [&r](const QString& field, const QString& text, double& v) {
    if (!r.badField.isEmpty()) return;
    if (!parseEditorDecimal(text, v)) {
      r.badField = field;
      r.badText = text;
    }
  };
  double number = 0, advance = 0, loop = 0;
  decimal("cuenum", f.number, number);
  decimal("advdelay", f.advanceDelay, advance);
  decimal("loopcue", f.loopTarget, loop);
  double upWait = 0, upFade = 0, downWait = 0, downFade = 0;
  // Only the fields of the chosen timing mode are read. The hidden modes' texts are never checked.
  switch (f.timingMode) {
    case 1:
      decimal("sbwaittime", f.brighterWait, upWait);
      decimal("sbfadetime", f.brighterFade, upFade);
      decimal("sdwaittime", f.dimmerWait, downWait);
      decimal("sdfadetime", f.dimmerFade, downFade);
      break;
    case 2:
      decimal("mfadewait", f.masterWait, upWait);
      decimal("mfadetime", f.masterFade, upFade);
      break;
    default:
      decimal("waittime", f.wait, upWait);
      decimal("cuetime", f.fade, upFade);
      break;
  }
  int32_t frames = 0;
  // The time code is parsed only for a time-code start, so a bad time-code text elsewhere does not
  // stop a save.
  if (r.badField.isEmpty() && f.startMode == 2 && !timeCodeFrames(f.timeCode, frames)) {
    r.badField = "Timetime";
    r.badText = f.timeCode;
  }
  if (!r.badField.isEmpty()) return r;

  CueEditorValues& v = r.values;
  v.number = hundredthsFromNumber(number);
  v.fadeUp = tenthsFromSeconds(upFade);
  v.upDelay = tenthsFromSeconds(upWait);
  // Outside split timing the dimmer times copy the brighter ones, so all four stored times stay
  // consistent.
  if (f.timingMode == 1) {
    v.fadeDown = tenthsFromSeconds(downFade);
    v.downDelay = tenthsFromSeconds(downWait);
  } else {
    v.fadeDown = v.fadeUp;
    v.downDelay = v.upDelay;
  }
  // The delay is clamped to 0..32767 tenths: 5000 seconds gives 50000 tenths, stored as 32767.
  v.advanceDelay =
      int16_t(std::clamp<int32_t>(tenthsFromSeconds(advance), 0, std::numeric_limits<int16_t>::max()));
  v.loopTarget = hundredthsFromNumber(loop);
  // A loop count is kept only for a looping cue with a non-blank count; otherwise it is 0.
  v.loopCount =
      !f.loopCount.trimmed().isEmpty() && v.loopTarget != 0 ? StrToIntSafe(f.loopCount.trimmed()) : 0;
  v.timeCode = frames;
  r.ok = true;
  return r;
}

QByteArray cueEditorLevels(const EngineState& state, const std::function<QString(int)>& editText) {
  // Byte ch-1 holds channel ch, and RawChannels is indexed by the 1-based channel number.
  const int n = std::clamp(state.MaxChannels, 0, kCueLevelCount);
  QByteArray levels(n, '\0');
  for (int ch = 1; ch <= n; ++ch)
    levels[ch - 1] = char(levelFromNumber(StrToIntSafe(editText(ch).trimmed()), state.RawChannels[ch]));
  return levels;
}

CueRecord buildEditedCueRecord(const CueRecord& base, const CueEditorFields& f, const CueEditorValues& v,
                               const QByteArray& levels, int maxChannels, bool fileSource) {
  // Starting from a copy keeps every field the editor does not own, such as message texts for
  // kinds other than the two below.
  CueRecord r = base;
  r.cueNumber = v.number;
  r.setDescriptionText(f.description.trimmed());
  r.startMode = 0;
  if (f.startMode == 1) {
    r.startMode = 1;
    // A follow cue is shown indented by two blanks; saving it again does not indent it further.
    const QString d = f.description.startsWith("  ") ? f.description : "  " + f.description;
    r.setDescriptionText(d);
  } else if (f.startMode == 2) {
    r.startMode = 2;
    r.timeCode = v.timeCode;
  }
  r.advanceDelay = v.advanceDelay;
  r.advanceAfter = f.advanceAfter ? 1 : 0;
  r.timingMode = std::clamp(f.timingMode, 0, 2);
  r.fadeUpTime = v.fadeUp;
  r.upDelay = v.upDelay;
  r.fadeDownTime = v.fadeDown;
  r.downDelay = v.downDelay;
  r.loopTarget = v.loopTarget;
  // A loop target forces a follow start even when time code was chosen, though the time code set
  // above stays in the record.
  if (r.loopTarget != 0) r.startMode = 1;
  r.loopCount = v.loopCount;
  r.loopFileKey = f.loopFileKey;
  // Levels are padded to full length first. Only the first levels.size() bytes are replaced, and
  // later channels keep the base record's bytes.
  if (r.levels.size() < kCueLevelCount) r.levels.append(QByteArray(kCueLevelCount - r.levels.size(), '\0'));
  for (int i = 0; i < levels.size() && i < kCueLevelCount; ++i) r.levels[i] = levels[i];
  r.cueKind = f.kind;
  r.textColour = f.kind == kCueFollowspotAlert ? f.followSpotColour : f.textColour;
  // The last digit is 0 for file source and 1 otherwise: 512 channels gives 5120 or 5121.
  // OpenCueFile reads this parity and the leading digits back.
  r.channelCountField = int16_t(maxChannels * 10 + (fileSource ? 0 : 1));
  r.formatMark = "X";
  if (f.kind == kCueOscCommand) {
    r.setMessageTextString(f.command);
    r.setHostString(f.address);
    r.port = StrToIntSafe(f.port.trimmed());
  } else if (f.kind == kCueCompanionMessage) {
    r.setMessageTextString(f.command);
  }
  return r;
}
