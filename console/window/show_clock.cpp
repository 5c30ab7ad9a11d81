// The clock in the main window's header and the show timer sharing its place, with their menu.

#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QTime>

#include "console/engine/key_dispatch.h"
#include "console/window/main_window.h"

namespace {

// The clock's tick repaints its label alone, and cheaply: it ticks every second for as long as the
// console runs, so at rest its repaint is nearly all the work the console does. A label that is
// not opaque is repainted with everything beneath it (here the page tabs of the grid, each second);
// one that declares itself opaque is repainted by itself, so it must then paint its whole
// background. The labels hold plain text in one line, without a frame, and their style sheet only
// colours them (its colours are also in the palette): such a label is painted here as its own
// paint would do it, background then text, without asking the style sheet for its frame and
// background at every tick. The labels' sizes are fixed where they are placed, so a new text asks
// for no new layout either.
class OpaqueBackground : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    auto* label = static_cast<QLabel*>(watched);
    QPainter p(label);
    const QPalette& palette = label->palette();
    p.fillRect(label->rect(), palette.brush(label->backgroundRole()));
    const int margin = label->margin();
    const QRect text = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    label->style()->drawItemText(
        &p, text,
        int(QStyle::visualAlignment(Qt::LeftToRight, label->alignment())) | Qt::TextForceLeftToRight, palette,
        label->isEnabled(), label->text(), label->foregroundRole());
    return true;
  }
};

}  // namespace

void Tform1::createShowClock() {
  auto* opaqueBackground = new OpaqueBackground(this);
  opaqueBackground->setObjectName("clockBackground");
  auto* mentimer = new QMenu(this);
  mentimer->setObjectName("mentimer");
  mentimer->addAction("Wall Clock", this, &Tform1::WallClock1Click);
  mentimer->addAction("Start Timer", this, &Tform1::Starttimer1Click);
  mentimer->addAction("Pause Timer", this, &Tform1::PauseTimer1Click);
  mentimer->addAction("Resume Timer", this, &Tform1::ResumeTimer1Click);
  mentimer->addAction("Show Timer", this, &Tform1::ShowTimer1Click);
  for (QLabel* l : {timeOfDayLabel, showTimerLabel}) {
    l->setAttribute(Qt::WA_OpaquePaintEvent);
    l->installEventFilter(opaqueBackground);
    l->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(l, &QLabel::customContextMenuRequested, this,
            [mentimer, l](const QPoint& at) { mentimer->popup(l->mapToGlobal(at)); });
  }
  // Both stand in the header row beside the grid's page tabs, which are laid over the same row:
  // above them, the right mouse button reaches the labels and opens their menu.
  timeOfDayLabel->raise();
  showTimerLabel->raise();
  showTimerLabel->hide();
  // Each tick is aimed just past the next wall-clock second, so the seconds shown change with the
  // seconds of the clock on the wall and never skip or repeat. A virtual clock has no wall to follow:
  // it ticks every second of its own time.
  clockTimer_ = new ClockTimer(clock_, this);
  clockTimer_->setObjectName("Clock1Timer");
  clockTimer_->setSingleShot(true);
  // The milliseconds into the second are the same in every time zone: they are taken from the
  // universal time, which needs no look at the local zone (as the shown local time does, each tick).
  const auto nextSecond = [this] {
    return clock_.isVirtual() ? 1000 : 1000 - int(QDateTime::currentMSecsSinceEpoch() % 1000) + 2;
  };
  connect(clockTimer_, &ClockTimer::timeout, this, [this, nextSecond] {
    Clock1SecondChange();
    clockTimer_->start(nextSecond());
  });
  timeOfDayLabel->setText(QLocale::c().toString(QTime::currentTime(), "hh:mm:ss AP"));
  clockTimer_->start(nextSecond());
}

void Tform1::Clock1SecondChange() {
  timeOfDayLabel->setText(QLocale::c().toString(QTime::currentTime(), "hh:mm:ss AP"));
  if (showTimer_.secondPassed()) showTimerLabel->setText(showTimerText(showTimer_.seconds()));
}

void Tform1::WallClock1Click() {
  showTimerLabel->hide();
  timeOfDayLabel->show();
  placeHeaderControls();
}

void Tform1::Starttimer1Click() {
  showTimer_.start();
  timeOfDayLabel->hide();
  showTimerLabel->show();
  placeHeaderControls();
}

void Tform1::PauseTimer1Click() { showTimer_.pause(); }

void Tform1::ResumeTimer1Click() { showTimer_.resume(); }

void Tform1::ShowTimer1Click() {
  showTimerLabel->show();
  timeOfDayLabel->hide();
  placeHeaderControls();
}
