// A typed colour code: the engine applies it to the selected fixtures (fixture_colour_code.h); the
// window tells the operator why it was refused, or sends what it set.

#include "console/engine/fixture_colour_code.h"
#include "console/window/main_window.h"
#include "platform/message_dialog.h"
#include "platform/program_folder.h"

void Tform1::loadcolors(int chnl, const QString& gcolor) {
  Q_UNUSED(chnl);
  const ColourCodeOutcome outcome = applyFixtureColourCode(S, *levels_, programFolder(), gcolor);
  if (outcome.kind == ColourCodeOutcome::Kind::Refused)
    showNotice(outcome.title, outcome.text, DialogIcon::Error);
  else if (outcome.kind == ColourCodeOutcome::Kind::Applied)
    sendDMX();
}
