#include "console/editors/window_placement.h"

#include <QAction>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

QMargins marginsOf(const QWidget& w) {
  const QRect frame = w.frameGeometry(), client = w.geometry();
  return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
          frame.bottom() - client.bottom()};
}

bool framed(const QWidget& w) { return w.isVisible() && marginsOf(w) != QMargins(); }

// `r` moved inside `area`; when it is larger, its top left corner stays inside.
QRect clampedInto(QRect r, const QRect& area) {
  r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() - r.width() + 1)));
  r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() - r.height() + 1)));
  return r;
}

QRect availableAt(const QRect& r) {
  QScreen* screen = QGuiApplication::screenAt(r.center());
  if (!screen) screen = QGuiApplication::screenAt(r.topLeft());
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

bool resizable(const QWidget& w) { return w.minimumSize() != w.maximumSize(); }

// Fits the window again once the window manager has framed it: the frame is known only then, some
// time after the window is shown, and the manager may first put a new window where it was asked to
// be before the fitted place reached it. A busy machine's manager can take seconds to frame a window.
// The window is looked at whenever something happens to it (shown, exposed, moved, resized,
// activated), never on a clock: without a window manager nothing ever frames it, and the console
// must not wake for it. Two one-shot timers and an age bound the watch: after two seconds without a
// frame of its own the main window's frame is taken; once the window stands fitted inside its real
// frame for half a second it is left alone; the first event a minute after the placing ends it.
class RefitOnceFramed : public QObject {
 public:
  RefitOnceFramed(QWidget& w, QRect client, const QWidget* mainWindow)
      : QObject(&w), w_(w), client_(client), main_(mainWindow) {
    setObjectName("refitOnceFramed");
    w_.installEventFilter(this);
    watchPlatformWindow();
    oneShot(borrow_, kBorrowFrameMs, [this] {
      borrowFrame_ = true;
      look();
    });
    oneShot(settled_, kSettledMs, [this] { finish(); });
    borrow_.start();
    age_.start();
    lookSoon();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
        watchPlatformWindow();
        [[fallthrough]];
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Hide:
      case QEvent::Expose:
      case QEvent::WindowActivate:
        if (watched == &w_ || watched == window_.data()) lookSoon();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  static constexpr int kBorrowFrameMs = 2000;
  static constexpr int kSettledMs = 500;
  static constexpr int kWatchMs = 60000;

  template <typename F>
  void oneShot(QTimer& timer, int ms, F f) {
    timer.setSingleShot(true);
    timer.setInterval(ms);
    connect(&timer, &QTimer::timeout, this, f);
  }

  // The exposure of the window is an event of its platform window, which exists once it is shown.
  void watchPlatformWindow() {
    QWindow* handle = w_.windowHandle();
    if (!handle || handle == window_) return;
    if (window_) window_->removeEventFilter(this);
    window_ = handle;
    window_->installEventFilter(this);
  }

  void lookSoon() {
    if (!lookPending_) {
      lookPending_ = true;
      QTimer::singleShot(0, this, [this] {
        lookPending_ = false;
        look();
      });
    }
  }

  void finish() {
    if (done_) return;
    done_ = true;
    borrow_.stop();
    settled_.stop();
    w_.removeEventFilter(this);
    if (window_) window_->removeEventFilter(this);
    deleteLater();
  }

  void look() {
    if (done_) return;
    if (age_.hasExpired(kWatchMs)) {
      finish();
      return;
    }
    if (!w_.isVisible()) {
      // Closed again before it was fitted: the next showing places it anew.
      if (seenVisible_) finish();
      return;
    }
    seenVisible_ = true;
    // The window's own frame; after a while without one, the main window's.
    const bool own = framed(w_);
    const QMargins frame = own ? marginsOf(w_) : borrowFrame_ ? windowFrame(w_, main_) : QMargins();
    if (frame.isNull()) return;
    const QRect fitted = fitClientRect(client_, frame, availableAt(client_.marginsAdded(frame)),
                                       menusOnScreen(main_), resizable(w_));
    if (fitted != w_.geometry()) {
      settled_.stop();
      if (refits_ < 3) {
        ++refits_;
        w_.setGeometry(fitted);
      }
      return;
    }
    if (own && !settled_.isActive()) settled_.start();
  }

  QWidget& w_;
  QRect client_;
  QPointer<const QWidget> main_;
  QPointer<QWindow> window_;
  QTimer borrow_, settled_;
  QElapsedTimer age_;
  int refits_ = 0;
  bool borrowFrame_ = false;
  bool lookPending_ = false;
  bool seenVisible_ = false;
  bool done_ = false;
};

}  // namespace

QRect fitClientRect(QRect client, QMargins frame, QRect available, QRect keepClear, bool resizable) {
  if (available.isEmpty()) return client;
  QRect f = client.marginsAdded(frame);
  if (resizable) {
    f.setWidth(std::min(f.width(), available.width()));
    f.setHeight(std::min(f.height(), available.height()));
  }
  f = clampedInto(f, available);
  if (!keepClear.isEmpty() && f.intersects(keepClear)) {
    // The nearest place beside the menus that is still inside the area: below, right, left or above.
    std::array<QRect, 4> beside{f, f, f, f};
    beside[0].moveTop(keepClear.bottom() + 1);
    beside[1].moveLeft(keepClear.right() + 1);
    beside[2].moveRight(keepClear.left() - 1);
    beside[3].moveBottom(keepClear.top() - 1);
    const QRect* best = nullptr;
    int bestDistance = 0;
    for (const QRect& r : beside) {
      if (!available.contains(r)) continue;
      const int distance = std::abs(r.left() - f.left()) + std::abs(r.top() - f.top());
      if (!best || distance < bestDistance) {
        best = &r;
        bestDistance = distance;
      }
    }
    if (best) {
      f = *best;
    } else if (resizable && keepClear.bottom() + 1 < available.bottom()) {
      // Below the menus and shortened to the bottom of the area.
      f.setTop(keepClear.bottom() + 1);
      f.setBottom(std::min(f.bottom(), available.bottom()));
      f = clampedInto(f, available);
    }
  }
  return f.marginsRemoved(frame);
}

QMargins windowFrame(const QWidget& w, const QWidget* other) {
  if (framed(w)) return marginsOf(w);
  if (other && framed(*other->window())) return marginsOf(*other->window());
  return {};
}

QRect menusOnScreen(const QWidget* mainWindow) {
  if (!mainWindow || !mainWindow->isVisible()) return {};
  const QMenuBar* bar = mainWindow->findChild<QMenuBar*>();
  if (!bar || !bar->isVisible()) return {};
  QRect menus;
  for (QAction* a : bar->actions())
    if (a->isVisible()) menus |= bar->actionGeometry(a);
  if (menus.isEmpty()) return {};
  return QRect(bar->mapToGlobal(menus.topLeft()), menus.size());
}

void placeWindow(QWidget& w, QRect client, const QWidget* mainWindow) {
  const QMargins frame = windowFrame(w, mainWindow);
  const QRect fitted = fitClientRect(client, frame, availableAt(client.marginsAdded(frame)),
                                     menusOnScreen(mainWindow), resizable(w));
  w.setGeometry(fitted);
  delete w.findChild<QObject*>("refitOnceFramed", Qt::FindDirectChildrenOnly);
  if (!framed(w)) new RefitOnceFramed(w, client, mainWindow);
}

QRect clientRect(const QWidget& w) { return w.geometry(); }

QRect clientRectClearOf(QRect client, QMargins frame, const QList<QRect>& avoid, QRect area) {
  const auto covered = [&](QRect c) {
    const QRect framed = c.marginsAdded(frame);
    qint64 sum = 0;
    for (const QRect& r : avoid) {
      const QRect both = framed.intersected(r);
      if (!both.isEmpty()) sum += qint64(both.width()) * both.height();
    }
    return sum;
  };
  if (covered(client) == 0) return client;
  const QRect inside = area.marginsRemoved(frame);
  if (inside.width() < client.width() || inside.height() < client.height()) return client;
  // Places on a grid of a few pixels over the area: the least covered, then the nearest.
  constexpr int kStep = 8;
  QRect best = client;
  qint64 bestCovered = covered(client), bestDistance = 0;
  for (int y = inside.top(); y + client.height() <= inside.bottom() + 1; y += kStep)
    for (int x = inside.left(); x + client.width() <= inside.right() + 1; x += kStep) {
      const QRect c(QPoint(x, y), client.size());
      const qint64 cover = covered(c);
      const qint64 dx = x - client.x(), dy = y - client.y(), distance = dx * dx + dy * dy;
      if (cover < bestCovered || (cover == bestCovered && distance < bestDistance)) {
        best = c;
        bestCovered = cover;
        bestDistance = distance;
      }
    }
  return best;
}
