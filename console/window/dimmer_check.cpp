// The dimmer check's menu and what the window shows of it: the grid marks the channel of the same
// number as the address under test, and the check's lines are told in message boxes. The run and
// its stepping are the engine's DimmerCheck.

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "console/window/main_window.h"
#include "platform/message_dialog.h"

void Tform1::createDimmerCheck() {
  for (QAction* menu : menuBar()->actions()) {
    if (menu->text() != "&Options" || !menu->menu()) continue;
    auto* check = new QMenu("Dimmer Check", this);
    check->setObjectName("DimmerCheck1");
    check->addAction("1 Second Advance", this, &Tform1::runDimmerCheckOneSecondSteps);
    check->addAction("5 Second Advance", this, &Tform1::runDimmerCheckFiveSecondSteps);
    check->addAction("Manual Advance", this, &Tform1::menManClick);
    menu->menu()->insertMenu(menWeb, check);
  }
}

DimmerCheck::Events Tform1::dimmerCheckEvents() {
  DimmerCheck::Events events;
  events.send = [this] { sendDMX(); };
  events.testing = [this](int address) { selectChannel(address - 1); };
  events.tested = [this](int address) { deselectChannel(address - 1); };
  events.tell = [](const QString& text) { showNotice("Dimmer Check", text, DialogIcon::Information); };
  return events;
}

void Tform1::runDimmerCheckOneSecondSteps() { dimmerCheck_.run(1); }

void Tform1::runDimmerCheckFiveSecondSteps() { dimmerCheck_.run(5); }

void Tform1::menManClick() { dimmerCheck_.run(0); }

void Tform1::dimCheckStep() { dimmerCheck_.step(); }

void Tform1::dimCheckStop() { dimmerCheck_.stop(); }
