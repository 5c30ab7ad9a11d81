#include <QTimer>
#include <cstdio>

#include "console/core/console_core.h"
#include "console/window/console_application.h"
#include "console/window/main_window.h"
#include "console/window/splash_window.h"
#include "console/window/styles.h"
#include "platform/clock.h"
#include "platform/session_bus.h"
#include "platform/single_instance.h"

int main(int argc, char** argv) {
  ConsoleApplication::holdTerminationSignals();
  // A second console ends at once, before any window or dialog, saying why on standard error.
  SingleInstance instance;
  if (!instance.acquire()) {
    std::fputs("vqlighting: the console is already running; this start ends here.\n", stderr);
    return 0;
  }

  keepFromStartingSessionBus();
  SystemClock clock;  // the one clock of the console: every timer and wait runs on it
  ConsoleApplication app(argc, argv, clock);
  QApplication::setApplicationName("vqlighting");
  QApplication::setApplicationVersion(VQ_VERSION);

  TForm6 splash;
  splash.show();
  applyStyle("Slate Classico");
  // The program's title is not set as Qt's application display name: the window system would add
  // it to every window's caption, and each window's caption is its own.

  ConsoleCore core(clock);
  Tform1 form1(core, app.arguments(), &splash);
  app.setExceptionHandler([&form1](const QString& message) { form1.MyExceptionHandler(message); });
  app.setTerminationHandler([&form1] { form1.close(); });
  // Commands from outside that wait (behind a question, an editor, a file chooser) do not run once
  // the console is told to end, whatever window holds them.
  app.setSignalHandler([&form1] { form1.dropRemoteCommands(); });
  // The program ends when the main window has closed, whatever other windows are still open. Its
  // event loop is left as such: quitting the application would first ask every open window to
  // close and give up when one refuses (the cue editor closes through its own Exit only), leaving
  // the console running without its main window and with its lock held.
  QApplication::setQuitOnLastWindowClosed(false);
  QObject::connect(
      &form1, &Tform1::shutDown, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);

  form1.show();
  return app.exec();
}
