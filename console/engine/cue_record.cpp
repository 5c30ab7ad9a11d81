/*
 * Encodes and decodes cue file records of both layouts. Decoding keeps the whole record as raw
 * bytes and reads the fields through CueRecordView. Encoding first lays down that raw record (or
 * zeros) and then writes each owned field over it, so bytes no field owns come back as read. Text
 * fields go through putText, which leaves a field alone when it already holds the same text. An
 * old 1152-byte record becomes a new one only through convertOldCueRecord, which drops the raw
 * bytes so the added fields start from zeros.
 */
#include "console/engine/cue_record.h"

#include <algorithm>
#include <cstring>

#include "platform/record_file.h"

namespace {

// The bytes as a record of `size`: shared when they are one already, else cut or padded with zeros.
QByteArray sized(const QByteArray& bytes, int size) {
  // A buffer that is already one record long is returned as it is. Otherwise the bytes are cut or
  // padded: a 1152-byte buffer read as a 1240-byte record keeps its 1152 bytes, and the last 88
  // are zero.
  if (bytes.size() == size) return bytes;
  QByteArray out(size, '\0');
  std::memcpy(out.data(), bytes.constData(), size_t(std::min<qsizetype>(bytes.size(), size)));
  return out;
}

// Starts a record of `size` in `out`: `raw` cut or padded with zeros (all zeros for a new record).
void startRecord(const QByteArray& raw, int size, char* out) {
  const size_t kept = size_t(std::min<qsizetype>(raw.size(), size));
  std::memcpy(out, raw.constData(), kept);
  // The zeroed tail matters for a new record, whose raw is empty: every byte that no field writes
  // is then 0.
  std::memset(out + kept, 0, size_t(size) - kept);
}

// Writes a text field, leaving the bytes after its characters as they were. A field that still
// holds what the record decodes to is not touched at all, so an out-of-range length byte read from
// a file is kept too.
void putText(char* record, int at, int capacity, QByteArrayView text) {
  // The length byte is clamped the same way CueRecordView::text clamps it, so the comparison sees
  // exactly the characters that decoding produced.
  const int held = std::min(int(uint8_t(record[at])), capacity);
  if (QByteArrayView(record + at + 1, held) == text) return;
  const qsizetype length = std::min<qsizetype>(text.size(), capacity);
  // Only the length byte and the new characters are written. Shortening "ABCDE" to "XY" gives
  // length 2 and "XY", and "CDE" stays in the tail. Text longer than the capacity is cut to it.
  record[at] = char(length);
  std::memcpy(record + at + 1, text.data(), size_t(length));
}

void decodeCommon(CueRecordView v, CueRecordCommon& c) {
  c.cueNumber = v.cueNumber();
  c.description = v.description().toByteArray();
  c.levels = v.levels().toByteArray();
  c.textColour = v.textColour();
  c.fadeUpTime = v.fadeUpTime();
  c.fadeDownTime = v.fadeDownTime();
  c.upDelay = v.upDelay();
  c.downDelay = v.downDelay();
  c.startMode = v.startMode();
  c.advanceAfter = v.advanceAfter();
  c.timingMode = v.timingMode();
  c.loopTarget = v.loopTarget();
  c.loopCount = v.loopCount();
  c.loopFileKey = v.loopFileKey();
  c.cueKind = v.cueKind();
  c.channelCountField = v.channelCountField();
  c.reserved = v.reserved();
  c.lock = v.lock();
}

void encodeCommon(const CueRecordCommon& c, char* r) {
  using namespace cue_offset;
  le::put32(r, Number, uint32_t(c.cueNumber));
  putText(r, Description, kCueDescriptionCapacity, c.description);
  // Always 1024 level bytes: a shorter array is padded with zeros.
  const size_t levels = size_t(std::clamp<qsizetype>(c.levels.size(), 0, kCueLevelCount));
  std::memcpy(r + Levels, c.levels.constData(), levels);
  std::memset(r + Levels + levels, 0, kCueLevelCount - levels);
  le::put32(r, TextColour, uint32_t(c.textColour));
  le::put32(r, FadeUp, uint32_t(c.fadeUpTime));
  le::put32(r, FadeDown, uint32_t(c.fadeDownTime));
  le::put32(r, UpDelay, uint32_t(c.upDelay));
  le::put32(r, DownDelay, uint32_t(c.downDelay));
  le::put32(r, StartMode, uint32_t(c.startMode));
  le::put32(r, AdvanceAfter, uint32_t(c.advanceAfter));
  le::put32(r, TimingMode, uint32_t(c.timingMode));
  le::put32(r, LoopTarget, uint32_t(c.loopTarget));
  le::put32(r, LoopCount, uint32_t(c.loopCount));
  le::put32(r, LoopFileKey, uint32_t(c.loopFileKey));
  le::put32(r, CueKind, uint32_t(c.cueKind));
  le::put16(r, ChannelCountField, uint16_t(c.channelCountField));
  le::put16(r, Reserved, uint16_t(c.reserved));
  le::put16(r, Lock, uint16_t(c.lock));
}

}  // namespace

QString CueRecordCommon::descriptionText() const { return fromWindows1252(description); }

void CueRecordCommon::setDescriptionText(const QString& text) {
  description = toWindows1252(text).left(kCueDescriptionCapacity);
}

CueRecord CueRecord::decode(const QByteArray& bytes) {
  CueRecord c;
  c.raw = sized(bytes, kCueRecordSize);
  const CueRecordView v(c.raw);
  decodeCommon(v, c);
  c.formatMark = v.formatMark().toByteArray();
  c.messageText = v.messageText().toByteArray();
  c.host = v.host().toByteArray();
  c.port = v.port();
  c.advanceDelay = v.advanceDelay();
  c.timeCode = v.timeCode();
  return c;
}

QByteArray CueRecord::encode() const {
  // Left uninitialized because encodeTo fills all kCueRecordSize bytes, first from raw or zeros.
  QByteArray r(kCueRecordSize, Qt::Uninitialized);
  encodeTo(r.data());
  return r;
}

void CueRecord::encodeTo(char* r) const {
  using namespace cue_offset;
  // This must come before the field writes. It copies raw over the whole record, and putText
  // compares each field against what this step leaves.
  startRecord(raw, kCueRecordSize, r);
  encodeCommon(*this, r);
  putText(r, FormatMark, 1, formatMark);
  putText(r, MessageText, kCueMessageTextCapacity, messageText);
  putText(r, Host, kCueHostCapacity, host);
  le::put32(r, Port, uint32_t(port));
  le::put16(r, AdvanceDelay, uint16_t(advanceDelay));
  le::put32(r, TimeCode, uint32_t(timeCode));
}

QString CueRecord::messageTextString() const { return fromWindows1252(messageText); }

void CueRecord::setMessageTextString(const QString& text) {
  messageText = toWindows1252(text).left(kCueMessageTextCapacity);
}

QString CueRecord::hostString() const { return fromWindows1252(host); }

void CueRecord::setHostString(const QString& text) { host = toWindows1252(text).left(kCueHostCapacity); }

OldCueRecord OldCueRecord::decode(const QByteArray& bytes) {
  OldCueRecord c;
  // The view is used only for the common offsets, all below 1134, so a 1152-byte buffer is enough.
  c.raw = sized(bytes, kOldCueRecordSize);
  decodeCommon(CueRecordView(c.raw), c);
  return c;
}

QByteArray OldCueRecord::encode() const {
  QByteArray r(kOldCueRecordSize, Qt::Uninitialized);
  startRecord(raw, kOldCueRecordSize, r.data());
  encodeCommon(*this, r.data());
  return r;
}

CueRecord convertOldCueRecord(const OldCueRecord& old) {
  CueRecord c;
  // Copies only the common fields. The old record's raw bytes are sliced off.
  static_cast<CueRecordCommon&>(c) = old;
  c.description = old.description.left(kCueDescriptionCapacity);
  c.formatMark = "X";
  c.messageText.clear();
  c.host.clear();
  c.port = 0;
  c.advanceDelay = 0;
  c.timeCode = 0;
  // With raw empty, encode() starts from all zeros, so the 1240-byte record holds only the fields
  // set here and the common ones.
  c.raw.clear();
  return c;
}
