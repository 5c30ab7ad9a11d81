#pragma once

// Cues of the shows whole-program tests write: 64 channels, side files following the program; and
// the side files themselves (soft patch, submasters).

#include <QByteArray>
#include <QString>
#include <map>
#include <utility>
#include <vector>

#include "console/engine/cue_record.h"

// Cue `number` (cue number x 100) with the given levels (channel, DMX value), its fade up and down
// `fadeTenths` of a second each, of the given kind.
inline CueRecord showCue(int number, const std::vector<std::pair<int, int>>& levels = {}, int fadeTenths = 0,
                         int kind = kCueNormalDmx) {
  CueRecord c;
  c.cueNumber = number;
  c.setDescriptionText("cue " + QString::number(number / 100));
  c.channelCountField = 640;
  c.cueKind = kind;
  c.fadeUpTime = c.fadeDownTime = fadeTenths;
  for (const auto& [channel, level] : levels) c.levels[size_t(channel - 1)] = char(level);
  return c;
}

// A soft patch of the 1024 channels: each channel on its own address and without a description, but
// for the dimmer fields and descriptions given by channel (an empty dimmer field drives nothing).
inline QByteArray softPatchFile(const std::map<int, QByteArray>& dimmers,
                                const std::map<int, QByteArray>& descriptions = {}) {
  QByteArray out = "-1\r\n";
  for (int k = 1; k <= 1024; ++k) {
    const auto dimmer = dimmers.find(k);
    const auto description = descriptions.find(k);
    out += QByteArray::number(k) + "," + (dimmer != dimmers.end() ? dimmer->second : QByteArray::number(k)) +
           "," + (description != descriptions.end() ? description->second : QByteArray()) + ",\r\n";
  }
  return out;
}

// A submaster file whose first strip, titled `title`, holds `levels` (channel, DMX value) of the
// show's `channels` channels; every other channel at 0.
inline QByteArray submasterFile(int channels, const std::vector<std::pair<int, int>>& levels,
                                const QByteArray& title = "Wash") {
  QByteArray stored;
  for (int ch = 1; ch <= channels; ++ch) {
    int level = 0;
    for (const auto& [channel, value] : levels)
      if (channel == ch) level = value;
    stored += QByteArray::number(level) + ",";
  }
  return "[Submasters]\r\nsubtitle0=" + title + "\r\n[SubmasterLevels]\r\nSublevels0=" + stored + "\r\n";
}

// A submaster file whose strip `strip` (0 to 7), titled `title`, plays the loop file `path`.
inline QByteArray loopSubmasterFile(int strip, const QByteArray& title, const QString& path) {
  const QByteArray k = QByteArray::number(strip);
  return "[Submasters]\r\nsubtitle" + k + "=" + title + "\r\nSubfile" + k + "=" + path.toUtf8() + "\r\n";
}
