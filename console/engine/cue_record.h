#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

// The records of a cue file (".lcue"): one fixed-size little-endian record per cue, in list order,
// no header. Text fields are a length byte followed by a fixed number of Windows-1252 characters;
// the bytes after the length carry no meaning but are kept as read.
//
// CueRecordView reads the fields straight from a record's bytes, copying nothing: the show is read
// through it, record by record out of large runs of the file.
//
// Both codecs decode into a struct that keeps the raw record and encode over it, so every byte the
// struct does not own (padding, the reserved field, unused tails of text fields, the unused block at
// the end) survives a read-modify-write unchanged. Text fields are held as their Windows-1252 bytes,
// so a record that is decoded and encoded again is byte-identical.

inline constexpr int kCueRecordSize = 1240;
inline constexpr int kOldCueRecordSize = 1152;
inline constexpr int kCueLevelCount = 1024;
inline constexpr int kCueDescriptionCapacity = 48;
inline constexpr int kCueMessageTextCapacity = 45;
inline constexpr int kCueHostCapacity = 15;

// Byte offsets inside a record. Offsets below 1134 are shared by the old 1152-byte layout.
namespace cue_offset {
inline constexpr int Number = 0;
inline constexpr int Description = 4;  // length byte + 48 characters
inline constexpr int Levels = 53;      // 1024 level bytes, byte k-1 = channel k
inline constexpr int TextColour = 1080;
inline constexpr int FadeUp = 1084;
inline constexpr int FadeDown = 1088;
inline constexpr int UpDelay = 1092;
inline constexpr int DownDelay = 1096;
inline constexpr int StartMode = 1100;
inline constexpr int AdvanceAfter = 1104;
inline constexpr int TimingMode = 1108;
inline constexpr int LoopTarget = 1112;
inline constexpr int LoopCount = 1116;
inline constexpr int LoopFileKey = 1120;
inline constexpr int CueKind = 1124;
inline constexpr int ChannelCountField = 1128;  // int16
inline constexpr int Reserved = 1130;           // int16, kept as read
inline constexpr int Lock = 1132;               // int16
inline constexpr int FormatMark = 1134;         // length byte + 1 character ("X")
inline constexpr int MessageText = 1136;        // length byte + 45 characters
inline constexpr int Host = 1182;               // length byte + 15 characters
inline constexpr int Port = 1200;
inline constexpr int AdvanceDelay = 1204;  // int16
inline constexpr int TimeCode = 1208;
}  // namespace cue_offset

// Cue kinds (the cue kind field).
enum : int32_t {
  kCueNormalDmx = 0,
  kCueIsAFile = 1,
  kCueFollowspotAlert = 2,
  kCueOscCommand = 3,
  kCueCompanionMessage = 4,
};

// The fields of one record, read where they lie in `bytes` (at least the size of the layout it
// reads; the view does not own them). Text fields are the characters their length byte counts,
// clamped to the field's capacity.
class CueRecordView {
 public:
  explicit CueRecordView(QByteArrayView bytes) : b_(bytes) {}

  QByteArrayView bytes() const { return b_; }
  int32_t cueNumber() const { return i32(cue_offset::Number); }
  QByteArrayView description() const { return text(cue_offset::Description, kCueDescriptionCapacity); }
  QByteArrayView levels() const { return b_.sliced(cue_offset::Levels, kCueLevelCount); }
  int32_t textColour() const { return i32(cue_offset::TextColour); }
  int32_t fadeUpTime() const { return i32(cue_offset::FadeUp); }
  int32_t fadeDownTime() const { return i32(cue_offset::FadeDown); }
  int32_t upDelay() const { return i32(cue_offset::UpDelay); }
  int32_t downDelay() const { return i32(cue_offset::DownDelay); }
  int32_t startMode() const { return i32(cue_offset::StartMode); }
  int32_t advanceAfter() const { return i32(cue_offset::AdvanceAfter); }
  int32_t timingMode() const { return i32(cue_offset::TimingMode); }
  int32_t loopTarget() const { return i32(cue_offset::LoopTarget); }
  int32_t loopCount() const { return i32(cue_offset::LoopCount); }
  int32_t loopFileKey() const { return i32(cue_offset::LoopFileKey); }
  int32_t cueKind() const { return i32(cue_offset::CueKind); }
  int16_t channelCountField() const { return i16(cue_offset::ChannelCountField); }
  int16_t reserved() const { return i16(cue_offset::Reserved); }
  int16_t lock() const { return i16(cue_offset::Lock); }
  // Only in a record of the 1240-byte layout:
  QByteArrayView formatMark() const { return text(cue_offset::FormatMark, 1); }
  QByteArrayView messageText() const { return text(cue_offset::MessageText, kCueMessageTextCapacity); }
  QByteArrayView host() const { return text(cue_offset::Host, kCueHostCapacity); }
  int32_t port() const { return i32(cue_offset::Port); }
  int16_t advanceDelay() const { return i16(cue_offset::AdvanceDelay); }
  int32_t timeCode() const { return i32(cue_offset::TimeCode); }

 private:
  int32_t i32(int at) const {
    const auto* p = reinterpret_cast<const uint8_t*>(b_.data()) + at;
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
  }
  int16_t i16(int at) const {
    const auto* p = reinterpret_cast<const uint8_t*>(b_.data()) + at;
    return int16_t(uint16_t(p[0] | (p[1] << 8)));
  }
  QByteArrayView text(int at, int capacity) const {
    const int length = uint8_t(b_[at]) < capacity ? uint8_t(b_[at]) : capacity;
    return b_.sliced(at + 1, length);
  }

  QByteArrayView b_;
};

// Fields of the first 1134 bytes, common to both layouts.
struct CueRecordCommon {
  int32_t cueNumber = 0;                                 // cue number x 100
  QByteArray description;                                // up to 48 Windows-1252 characters
  QByteArray levels = QByteArray(kCueLevelCount, '\0');  // always 1024 bytes
  int32_t textColour = 0;                                // 0x00BBGGRR
  int32_t fadeUpTime = 0;                                // tenths of a second
  int32_t fadeDownTime = 0;
  int32_t upDelay = 0;
  int32_t downDelay = 0;
  int32_t startMode = 0;     // 0 play key, 1 auto play / follow, 2 time code
  int32_t advanceAfter = 0;  // 1 = advance after the advance delay
  int32_t timingMode = 0;    // 0 single, 1 split, 2 master fade
  int32_t loopTarget = 0;    // cue number x 100, 0 = none
  int32_t loopCount = 0;
  int32_t loopFileKey = 0;  // key in the loop list, 0 = none
  int32_t cueKind = kCueNormalDmx;
  int16_t channelCountField = 0;  // MaxChannels x 10, + 1 when written with FileSource off
  int16_t reserved = 0;
  int16_t lock = 0;  // record 0: 1 = show locked against cue changes

  QString descriptionText() const;
  void setDescriptionText(const QString& text);  // converted to Windows-1252, cut to 48 characters
};

struct CueRecord : CueRecordCommon {
  QByteArray formatMark = "X";  // 1 character; empty in a record of an old file
  QByteArray messageText;       // up to 45 characters
  QByteArray host;              // up to 15 characters
  int32_t port = 0;
  int16_t advanceDelay = 0;  // tenths of a second
  int32_t timeCode = 0;      // frames at 25 per second
  QByteArray raw;            // the record as read (empty: a new record, encoded over zeros)

  // Decodes a 1240-byte record (a shorter buffer is padded with zeros). A buffer of exactly one
  // record is kept as `raw` without a copy.
  static CueRecord decode(const QByteArray& bytes);
  // The 1240 bytes: `raw` (or zeros) with every owned field written over it.
  QByteArray encode() const;
  // The same written to `out` (kCueRecordSize bytes), e.g. in place inside a run of records.
  void encodeTo(char* out) const;

  QString messageTextString() const;
  void setMessageTextString(const QString& text);  // cut to 45 characters
  QString hostString() const;
  void setHostString(const QString& text);  // cut to 15 characters
};

struct OldCueRecord : CueRecordCommon {
  QByteArray raw;

  static OldCueRecord decode(const QByteArray& bytes);
  QByteArray encode() const;  // 1152 bytes
};

// The record of the new layout that an old record converts to: a zero record carrying the cue
// number, description, levels, the twelve integers and the three 16-bit fields, format mark "X",
// empty message text and host, port 0.
CueRecord convertOldCueRecord(const OldCueRecord& old);
