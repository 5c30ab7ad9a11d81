/*
 * Reads output-buffer bytes for the live preview; indexes outside the buffer give 0.
 */
#include "console/editors/fixture_preview_output.h"

#include "console/engine/console_state.h"

uint8_t previewByteAt(const ConsoleState& state, int index) {
  return index >= 0 && index < int(state.DmxOutBuffer.size()) ? state.DmxOutBuffer[size_t(index)] : 0;
}
