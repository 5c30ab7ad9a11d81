#pragma once

// A virtual X display of the test's own (Xvfb on the first free display number), optionally with a
// window manager, and the xdotool commands that type and click on it as an operator would.

#include <gtest/gtest.h>

#include <QImage>
#include <QMargins>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <csignal>
#include <iostream>

#include "tests/e2e/console_process.h"

class XDisplay {
 public:
  // Empty when the programs a display needs are missing (scripts/install-deps.sh installs them).
  static QString missingPrograms(bool withWindowManager) {
    QStringList missing;
    QStringList needed{"Xvfb", "xdotool", "xwininfo"};
    if (withWindowManager) needed << "openbox";
    for (const QString& p : needed)
      if (QStandardPaths::findExecutable(p).isEmpty()) missing << p;
    return missing.join(' ');
  }

  ~XDisplay() {
    for (QProcess* p : {&windowManager_, &server_}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->terminate();
      if (!p->waitForFinished(3000)) p->kill();
      p->waitForFinished(1000);
    }
  }

  // Starts the display for a test (with openbox or not), failing the test when a program it needs
  // is missing or the server does not come up. Call as ASSERT_NO_FATAL_FAILURE(x.startForTest(…)).
  // `alsoNeeded`: programs the test itself runs.
  void startForTest(bool withWindowManager, const QStringList& alsoNeeded = {}) {
    QString missing = missingPrograms(withWindowManager);
    for (const QString& program : alsoNeeded)
      if (QStandardPaths::findExecutable(program).isEmpty()) missing += " " + program;
    ASSERT_TRUE(missing.isEmpty()) << "not installed: " << missing.toStdString();
    ASSERT_TRUE(start(withWindowManager));
  }

  bool start(bool withWindowManager) {
    // Xvfb picks a free display itself and writes its number to standard output. It must not reset
    // when its last client leaves: a console started again at that moment would find no display.
    // A server that ends before it has named its display (seen once in a full run, with many
    // displays starting side by side) is started again, and says why it ended.
    QByteArray number;
    for (int attempt = 0; attempt < 5 && !number.contains('\n'); ++attempt) {
      number.clear();
      server_.start("Xvfb",
                    {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"});
      if (!server_.waitForStarted(5000)) return false;
      // A busy machine starting many displays at once can take long: the bound is for a server that
      // never comes up, and it ends sooner when the server has ended.
      if (!ConsoleProcess::waitFor(
              [&] {
                number += server_.readAllStandardOutput();
                return number.contains('\n') || server_.state() == QProcess::NotRunning;
              },
              60000))
        return false;
      if (!number.contains('\n'))
        std::cerr << "Xvfb ended without a display: " << server_.readAllStandardError().toStdString() << '\n';
    }
    if (!number.contains('\n')) return false;
    name_ = ":" + QString::fromLatin1(number.trimmed());
    if (withWindowManager) {
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert("DISPLAY", name_);
      windowManager_.setProcessEnvironment(env);
      windowManager_.start("openbox", {"--sm-disable"});
      if (!windowManager_.waitForStarted(5000)) return false;
      ConsoleProcess::settle(500);
    }
    return true;
  }

  QString name() const { return name_; }
  // The frame the window manager put around `window` (left, top, right, bottom), none without one.
  QMargins frameOf(const QString& window) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", name_);
    p.setProcessEnvironment(env);
    p.start("xprop", {"-id", window, "_NET_FRAME_EXTENTS"});
    p.waitForFinished(5000);
    const QString out = QString::fromLatin1(p.readAllStandardOutput());
    const QStringList numbers = out.section('=', 1).split(',', Qt::SkipEmptyParts);
    if (numbers.size() != 4) return {};
    return {numbers[0].trimmed().toInt(), numbers[2].trimmed().toInt(), numbers[1].trimmed().toInt(),
            numbers[3].trimmed().toInt()};
  }
  // Holds the window manager still (SIGSTOP) or lets it go on (SIGCONT), as a busy machine's window
  // manager that frames a new window only seconds after it was mapped.
  void holdWindowManager(bool hold) {
    if (windowManager_.state() == QProcess::Running)
      ::kill(pid_t(windowManager_.processId()), hold ? SIGSTOP : SIGCONT);
  }

  // Runs xdotool with `arguments` to its end; returns its standard output.
  QString xdotool(const QStringList& arguments, int timeoutMs = 10000) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", name_);
    p.setProcessEnvironment(env);
    p.start("xdotool", arguments);
    if (!p.waitForStarted(5000)) return {};
    ConsoleProcess::waitFor([&] { return p.state() == QProcess::NotRunning; }, timeoutMs);
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
  }
  // A left click at `at` in `window`, then a moment for the console to take it.
  void click(const QString& window, QPoint at) const {
    xdotool(
        {"mousemove", "--window", window, QString::number(at.x()), QString::number(at.y()), "click", "1"});
    ConsoleProcess::settle(150);
  }
  // A key pressed as a person does (80 ms between the keys of a chord), then a moment.
  void press(const QString& key) const {
    xdotool({"key", "--delay", "80", key});
    ConsoleProcess::settle(150);
  }
  // Starts xdotool without waiting for it (the test goes on reading the wire meanwhile).
  void xdotoolAsync(QProcess& p, const QStringList& arguments) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", name_);
    p.setProcessEnvironment(env);
    p.start("xdotool", arguments);
    p.waitForStarted(5000);
  }

  // The visible windows of process `pid` (ids as xdotool gives them).
  QStringList windowsOf(qint64 pid) const {
    return xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)})
        .split('\n', Qt::SkipEmptyParts);
  }
  // The console's windows go to this display, not offscreen.
  void host(ConsoleProcess& console) const {
    console.setEnvironment("QT_QPA_PLATFORM", "xcb");
    console.setEnvironment("DISPLAY", name_);
  }
  // The console's main window (its title names the lighting console) once it is mapped; empty
  // when it never is.
  QString mainWindow(ConsoleProcess& console) const {
    QString window;
    ConsoleProcess::waitFor([&] {
      for (const QString& w : windowsOf(console.process().processId()))
        if (xdotool({"getwindowname", w}).contains("Lighting")) window = w;
      return !window.isEmpty();
    });
    return window;
  }
  // What the screen shows (or the window `window` shows, its frame not included), as the display's
  // own picture; a null image when it could not be taken.
  QImage grab(const QString& window = {}) const {
    QTemporaryDir dir;
    const QString file = dir.filePath("grab.png");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", name_);
    p.setProcessEnvironment(env);
    QStringList arguments{file};
    if (!window.isEmpty()) arguments << window;
    p.start(VQ_SCREEN_GRAB, arguments);
    if (!p.waitForStarted(5000)) return {};
    ConsoleProcess::waitFor([&] { return p.state() == QProcess::NotRunning; }, 20000);
    return QImage(file);
  }
  // A window's client area on the screen. Asked of xwininfo, whose absolute corner is the client's
  // own: xdotool's window geometry counts the window manager's frame offset in a second time.
  QRect geometry(const QString& window) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", name_);
    p.setProcessEnvironment(env);
    p.start("xwininfo", {"-id", window});
    if (!p.waitForStarted(5000)) return {};
    ConsoleProcess::waitFor([&] { return p.state() == QProcess::NotRunning; }, 10000);
    int x = 0, y = 0, w = 0, h = 0;
    for (const QString& line : QString::fromLatin1(p.readAllStandardOutput()).split('\n')) {
      const QString key = line.section(':', 0, 0).trimmed(), value = line.section(':', 1).trimmed();
      if (key == "Absolute upper-left X") x = value.toInt();
      if (key == "Absolute upper-left Y") y = value.toInt();
      if (key == "Width") w = value.toInt();
      if (key == "Height") h = value.toInt();
    }
    return {x, y, w, h};
  }

 private:
  QProcess server_;
  QProcess windowManager_;
  QString name_;
};
