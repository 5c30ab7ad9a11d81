// The hints of the channel cells, as the engine's channel hints found them from the fixture map, the
// soft patch and the fixture library, and the problems it met, shown in the order they were met.

#include "console/engine/channel_hints.h"
#include "console/patch/fixture_library.h"
#include "console/window/main_window.h"
#include "platform/message_dialog.h"
#include "platform/program_folder.h"

namespace {

// The position of a type id in the library (the pick list without its "Add" entry), -1 for none.
int libraryPosition(const FixtureLibrary& library, int type) {
  for (size_t k = 0; k < library.size(); ++k)
    if (library[k].id == type) return int(k);
  return -1;
}

}  // namespace

void Tform1::fixhint(int Which) {
  FixtureLibrary library;
  readFixtureLibrary(S.FixtureLibraryFile, library);
  fixhint(Which, library);
}

void Tform1::fixhint(int Which, const FixtureLibrary& library) {
  const int ch = Which + 1;
  if (Which < 0 || Which >= int(ChannelEdits.size()) || ch > kMaxChannelLimit) return;
  const int s = S.Patch.ChannelFixture[size_t(ch)];
  if (s < 1 || s > kMaxChannelLimit) return;
  const int p = libraryPosition(library, S.Fixtures.FixtureTypes[size_t(s)]);
  if (p < 0) {
    showNotice("Fixture file problem", "We are missing a description for " + QString::number(s) + ".",
               DialogIcon::Warning);
    return;
  }
  const QString name = library[size_t(p)].name;
  if (name.isEmpty()) {
    if (FixhintWarning)
      showNotice("Fixture file problem",
                 "We are missing a listing for fixture #" + QString::number(p + 2) + ".",
                 DialogIcon::Warning);
    FixhintWarning = false;
    return;
  }
  const QString hint = name + " at " + QString::number(s);
  ChannelEdits[size_t(Which)]->setToolTip(hint);
  ChannelPanels[size_t(Which)]->setToolTip(hint);
}

void Tform1::Loadhints() {
  const ChannelHints hints = core_.loadChannelHints(int(ChannelEdits.size()), programFolder());
  if (!hints.mapExists) return;
  const int count = int(hints.channels.size());
  for (int i = 0; i < count; ++i) {
    ChannelEdits[size_t(i)]->setToolTip(QString());
    ChannelPanels[size_t(i)]->setToolTip(QString());
  }
  if (!hints.mapRead) return;
  for (int i = 0; i < count; ++i) {
    const ChannelHint& hint = hints.channels[size_t(i)];
    if (hint.namesFixture) {
      fixhint(i, hints.library);
      continue;
    }
    if (hint.labelColour) ChannelLabels[size_t(i)]->setFontColor(*hint.labelColour);
    ChannelEdits[size_t(i)]->setToolTip(hint.editTip);
    ChannelPanels[size_t(i)]->setToolTip(hint.panelTip);
    for (const auto& [problem, text] : hint.problems) {
      switch (problem) {
        case ChannelHint::Problem::FixtureList:
          showNotice("Fixture list problem ", text, DialogIcon::Error);
          break;
        case ChannelHint::Problem::FixtureFile:
          showNotice("Fixture file problem", text, DialogIcon::Error);
          break;
        case ChannelHint::Problem::BumpTime:
          showNotice("Softpatch syntax problem", "One of the timed bumps is not described correctly.",
                     DialogIcon::Warning);
          break;
      }
    }
  }
  // The map just read decides which channels follow the LED curve.
  loadLedChannels();
}
