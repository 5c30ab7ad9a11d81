// Saves a picture of the X display named by DISPLAY, or of one of its windows, as PNG:
//   screen_grab OUTPUT.png [WINDOW-ID]
// The window id is as xdotool gives it (decimal) or hexadecimal with 0x. The picture is what the
// screen shows in the window's place, its frame not included.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 2 || args.size() > 3) {
    std::fputs("usage: screen_grab OUTPUT.png [WINDOW-ID]\n", stderr);
    return 2;
  }
  WId window = 0;
  if (args.size() == 3) {
    bool ok = false;
    window = WId(args[2].toULongLong(&ok, 0));
    if (!ok) {
      std::fprintf(stderr, "screen_grab: not a window id: %s\n", qPrintable(args[2]));
      return 2;
    }
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) {
    std::fputs("screen_grab: no screen\n", stderr);
    return 1;
  }
  const QPixmap picture = screen->grabWindow(window);
  if (picture.isNull() || !picture.save(args[1], "PNG")) {
    std::fprintf(stderr, "screen_grab: cannot save %s\n", qPrintable(args[1]));
    return 1;
  }
  return 0;
}
