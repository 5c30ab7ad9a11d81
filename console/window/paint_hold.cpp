#include "console/window/paint_hold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QExposeEvent>
#include <QWindow>

PaintHold::PaintHold(QWidget& window) : window_(&window) {
  // The window system's requests to paint the window (its exposure, the update requests) wait;
  // every other event goes on. Updates are not switched off on the widget: a dialog made while they
  // were off would keep them off for good.
  held_ = true;
  QCoreApplication::instance()->installEventFilter(this);
}

PaintHold::~PaintHold() { release(); }

void PaintHold::release() {
  if (!held_) return;
  held_ = false;
  QCoreApplication::instance()->removeEventFilter(this);
  // What was held back is asked for again, for the whole window: it is painted at the next turn
  // of the event loop, with whatever it shows by then. (An update request held back leaves Qt
  // waiting for it: only delivering one lets the window ask for the next.)
  QWindow* handle = window_ ? window_->windowHandle() : nullptr;
  if (!handle) return;
  if (exposeWaiting_) QCoreApplication::postEvent(handle, new QExposeEvent(QRect(QPoint(), handle->size())));
  if (updateWaiting_) QCoreApplication::postEvent(handle, new QEvent(QEvent::UpdateRequest));
}

bool PaintHold::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::Expose || type == QEvent::UpdateRequest) {
    if (window_ && watched == window_->windowHandle()) {
      (type == QEvent::Expose ? exposeWaiting_ : updateWaiting_) = true;
      return true;
    }
    return false;
  }
  if (type == QEvent::Show && watched != window_ && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->isWindow())
    release();
  return false;
}
