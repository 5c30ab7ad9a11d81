#pragma once

// Reading the frames the USB Pro widget simulator recorded, frame by frame: the level one address
// had in each DMX frame (label 6) from a given frame on, the first frame at which it stood at a
// level, and the changes it went through.

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/usbpro_sim/widget_simulator.h"

namespace wire_frames {

// The level of `address` in every DMX frame from frame `from` on, one entry per frame.
inline std::vector<int> levels(const WidgetSimulator& widget, std::size_t from, int address) {
  std::vector<int> out;
  const auto& frames = widget.frames();
  for (std::size_t i = from; i < frames.size(); ++i)
    if (frames[i].label == 6 && frames[i].payload.size() > address)
      out.push_back(uint8_t(frames[i].payload[address]));
  return out;
}

// The levels `address` took from frame `from` on, each change once.
inline std::vector<int> changes(const WidgetSimulator& widget, std::size_t from, int address) {
  std::vector<int> out;
  for (int level : levels(widget, from, address))
    if (out.empty() || out.back() != level) out.push_back(level);
  return out;
}

// The index (counted in DMX frames from frame `from`) of the first frame that carries `level` on
// `address`; -1 when none does.
inline int firstAt(const WidgetSimulator& widget, std::size_t from, int address, int level) {
  const std::vector<int> all = levels(widget, from, address);
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i] == level) return int(i);
  return -1;
}

// Levels as text for a failure message.
inline std::string text(const std::vector<int>& levels) {
  QStringList out;
  for (int l : levels) out << QString::number(l);
  return out.join(' ').toStdString();
}

}  // namespace wire_frames
