// vq_idle_floor: the least a Qt program with a clock costs at rest on this machine and display: a
// main window holding one label, its text set to the time once a second, and nothing else. It is
// measured beside the console by bench/idle_cpu.sh, so the console's figure can be read against
// what any Qt window with a ticking clock costs on the same machine (the cost of a wake-up, a
// repaint and its round trip to the X server differs many times over from machine to machine).

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  auto* clock = new QLabel(&window);
  clock->setGeometry(1100, 60, 120, 20);
  window.resize(1280, 800);
  window.show();
  QTimer tick;
  tick.setSingleShot(true);
  const auto nextSecond = [] { return 1000 - int(QDateTime::currentMSecsSinceEpoch() % 1000) + 2; };
  QObject::connect(&tick, &QTimer::timeout, [&] {
    clock->setText(QTime::currentTime().toString("hh:mm:ss AP"));
    tick.start(nextSecond());
  });
  tick.start(nextSecond());
  return app.exec();
}
