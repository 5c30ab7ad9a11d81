#pragma once

// Holds a window's painting back while the console makes its first output. The second start-up
// stage waits for the interface's replies and reads the show while letting events run, and the first
// paint of a large main window (the whole channel grid) would run inside those waits, ahead of the
// first black-out. While held, the window is on screen but not painted; it is painted once the hold
// is released: by release(), by the destructor, or as soon as another window (a question, a tool
// window) is shown, so that nothing is ever shown over an unpainted window.

#include <QObject>
#include <QPointer>
#include <QWidget>

class PaintHold : public QObject {
 public:
  explicit PaintHold(QWidget& window);
  ~PaintHold() override;
  PaintHold(const PaintHold&) = delete;
  PaintHold& operator=(const PaintHold&) = delete;

  void release();
  bool held() const { return held_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> window_;
  bool held_ = false;
  // Held back: the window's exposure, an update request.
  bool exposeWaiting_ = false;
  bool updateWaiting_ = false;
};
