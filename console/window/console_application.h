#pragma once

#include <QApplication>
#include <functional>

class Clock;

// The console's application object: errors that escape an event handler are handed to the main
// window's error handler instead of ending the program, and SIGTERM or SIGINT close the main window
// as the Exit menu item does, whatever dialog is open at the time.
class ConsoleApplication : public QApplication {
  Q_OBJECT
 public:
  // `clock`: the clock the console runs on, whose waits end when the console is told to end.
  ConsoleApplication(int& argc, char** argv, Clock& clock);
  ~ConsoleApplication() override;

  // Holds SIGTERM and SIGINT back until the application object takes them over, so that a signal
  // sent while the program loads its libraries and connects to the display still closes the
  // console in order instead of ending it on the spot. The first thing main() does.
  static void holdTerminationSignals();

  bool notify(QObject* receiver, QEvent* event) override;
  void setExceptionHandler(std::function<void(const QString&)> handler) { handler_ = std::move(handler); }
  // A termination asked for before the handler exists is carried out once the event loop runs.
  void setTerminationHandler(std::function<void()> handler);
  // What a signal does first, before any open question is answered (and whatever asked it goes on).
  void setSignalHandler(std::function<void()> handler) { onSignal_ = std::move(handler); }
  // What SIGTERM and SIGINT do: open dialogs close with their Cancel or default answer, later ones
  // are answered by default without a window, and the termination handler runs. Should the program
  // still run kTerminateWithinMs later, its event loop ends.
  void terminate();
  static constexpr int kTerminateWithinMs = 8000;

 private:
  Clock& clock_;
  std::function<void(const QString&)> handler_;
  std::function<void()> onTerminate_;
  std::function<void()> onSignal_;
  bool terminationPending_ = false;
  bool terminating_ = false;
};
